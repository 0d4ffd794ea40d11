#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryFile>

namespace zq::testsupport {

// Sends everything written to standard output (fd 1) into a file while it lives; text() gives it.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  // Restores standard output (at the first call) and answers everything captured.
  QString text();
  // The same, as lines without empty ones.
  QStringList lines() { return text().split('\n', Qt::SkipEmptyParts); }

 private:
  void restore();
  QTemporaryFile file_;
  int saved_ = -1;
  bool captured_ = false;
  QString text_;
};

}  // namespace zq::testsupport
