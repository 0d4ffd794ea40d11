#include "platform/foundation/LogLine.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>

namespace zq {
namespace {

void writeAll(const std::string& bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nothing sensible to report a failed log write to
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void logLine(std::string_view utf8Message) {
  std::string line;
  line.reserve(utf8Message.size() + 1);
  line.append(utf8Message);
  line.push_back('\n');
  // Flush first: anything still buffered in the stdio stream was printed before this line.
  std::fflush(stdout);
  writeAll(line);
}

// A lone surrogate has no UTF-8 form; such a message is dropped rather than written mangled.
static bool isWellFormed(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate()) {
      if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()) return false;
      ++i;
    } else if (c.isLowSurrogate()) {
      return false;
    }
  }
  return true;
}

void logLine(const QString& message) {
  if (!isWellFormed(message)) return;
  const QByteArray utf8 = message.toUtf8();
  logLine(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void printLine(const QString& message) {
  const QByteArray utf8 = message.toUtf8();
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
  std::fputc('\n', stdout);
}

}  // namespace zq
