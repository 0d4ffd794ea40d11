#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/foundation/LogLine.h"

namespace {

// Runs body in a child whose standard output is a pipe, and answers everything it wrote. The
// child leaves with _exit so nothing is flushed behind logLine's back.
std::string captureChildOutput(const std::function<void()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "<pipe failed>";
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    // A pipe makes stdout fully buffered, as it is when the application runs under a supervisor.
    setvbuf(stdout, nullptr, _IOFBF, 4096);
    body();
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

TEST(LogLine, WritesEachMessageAsOneLine) {
  struct Case {
    const char* name;
    QString message;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", QString(), "\n"},
      {"plain", "[ZQ-Mac][Test] hello", "[ZQ-Mac][Test] hello\n"},
      {"embedded line feeds", "a\nb\n", "a\nb\n\n"},
      {"non-ASCII", QString::fromUtf8("[ZQ-Mac] ✅ café"), "[ZQ-Mac] ✅ café\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(captureChildOutput([&] { zq::logLine(c.message); }), c.expected) << c.name;
  }
}

TEST(LogLine, KeepsOrderAfterBufferedOutput) {
  const std::string out = captureChildOutput([] {
    std::printf("buffered before\n");
    zq::logLine("[ZQ-Mac] line");
    std::printf("buffered after\n");
    std::fflush(stdout);
  });
  EXPECT_EQ(out, "buffered before\n[ZQ-Mac] line\nbuffered after\n");
}

TEST(LogLine, DropsMessageWithoutUtf8Form) {
  const QString loneSurrogate = QString(QChar(0xD800)) + "x";
  EXPECT_EQ(captureChildOutput([&] { zq::logLine(loneSurrogate); }), "");
}

}  // namespace
