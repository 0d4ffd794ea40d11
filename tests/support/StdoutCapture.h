#pragma once

#include <QString>
#include <QTemporaryFile>

namespace zq::testsupport {

// Sends everything written to standard output (fd 1) into a file while it lives; text() gives it.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  QString text();

 private:
  void restore();
  QTemporaryFile file_;
  int saved_ = -1;
};

}  // namespace zq::testsupport
