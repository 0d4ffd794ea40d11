#include "tests/app/backend/StdoutCapture.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zq::testsupport {

StdoutCapture::StdoutCapture() {
  file_.open();
  std::cout.flush();
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  dup2(file_.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() { restore(); }

void StdoutCapture::restore() {
  if (saved_ < 0) return;
  std::cout.flush();
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  saved_ = -1;
}

QString StdoutCapture::text() {
  restore();
  file_.seek(0);
  return QString::fromUtf8(file_.readAll());
}

}  // namespace zq::testsupport
