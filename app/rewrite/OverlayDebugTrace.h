#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

namespace zq {

// The developer trace of the review window's placement: one compact JSON record per line,
// appended to a file named at build time (ZQ_OVERLAY_TRACE_FILE); without a file nothing is
// written. Failures are ignored: the trace never disturbs its caller.
class OverlayDebugTrace {
 public:
  static const QString kSessionId;       // fixed six hexadecimal digits
  static const QString kSourceRevision;  // names the code that writes the records
  static const QString kRunId;

  // The file the build names, or empty.
  static QString buildTraceFile();

  static void append(const QString& file, const QString& hypothesisId, const QString& location, const QString& message,
                     const QVariantMap& data, const QDateTime& now);
};

}  // namespace zq
