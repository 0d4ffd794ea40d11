/*
 * Points fd 1 at a temporary file through dup2 and keeps a duplicate of the real fd. text()
 * restores it first, then reads the file once and caches the result.
 */
#include "tests/support/StdoutCapture.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zq::testsupport {

StdoutCapture::StdoutCapture() {
  file_.open();
  // Flushing both buffers first keeps earlier output out of the file.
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
  if (!captured_) {
    file_.seek(0);
    text_ = QString::fromUtf8(file_.readAll());
    captured_ = true;
  }
  return text_;
}

}  // namespace zq::testsupport
