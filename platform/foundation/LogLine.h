#pragma once

#include <QString>
#include <string_view>

namespace zq {

// Writes one line (message + "\n") to standard output. Text printed earlier through the buffered
// stdout stream is flushed first so lines keep their order; the line itself goes out in a single
// write(2) so lines from different threads never interleave. Safe from any thread; never throws.
void logLine(const QString& message);
void logLine(std::string_view utf8Message);
inline void logLine(const char* utf8Message) { logLine(std::string_view(utf8Message)); }

// The ordinary buffered print (stdout stream plus newline), used by the few lines that are not
// written through logLine.
void printLine(const QString& message);

}  // namespace zq
