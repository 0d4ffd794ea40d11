/*
 * Appends placement trace records as JSON lines. append builds one compact object from the fixed
 * session, revision and run ids, the caller's hypothesis, location, message and data, a timestamp
 * and a new id, then adds it with a newline to the named file, opening the file once per record.
 */
#include "app/rewrite/OverlayDebugTrace.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#ifndef ZQ_OVERLAY_TRACE_FILE
// Without a build definition the file name is empty, and append returns at once.
#define ZQ_OVERLAY_TRACE_FILE ""
#endif

namespace zq {

const QString OverlayDebugTrace::kSessionId = QStringLiteral("5f2a9c");
const QString OverlayDebugTrace::kSourceRevision = QStringLiteral("overlay-placement-1");
const QString OverlayDebugTrace::kRunId = QStringLiteral("review-placement");

QString OverlayDebugTrace::buildTraceFile() { return QString::fromUtf8(ZQ_OVERLAY_TRACE_FILE); }

void OverlayDebugTrace::append(const QString& file, const QString& hypothesisId, const QString& location,
                               const QString& message, const QVariantMap& data, const QDateTime& now) {
  // An empty name means nothing is built and nothing is written.
  if (file.isEmpty()) return;
  // The timestamp is in milliseconds since the epoch, and the id is a fresh upper-case UUID
  // without braces, so records with identical data still differ.
  QJsonObject record{{"sessionId", kSessionId},
                     {"sourceRevision", kSourceRevision},
                     {"runId", kRunId},
                     {"hypothesisId", hypothesisId},
                     {"location", location},
                     {"message", message},
                     {"data", QJsonObject::fromVariantMap(data)},
                     {"timestamp", now.toMSecsSinceEpoch()},
                     {"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()}};
  QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact);
  line.append('\n');
  QFile out(file);
  // A file that cannot be opened drops the record without a word.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  out.write(line);
}

}  // namespace zq
