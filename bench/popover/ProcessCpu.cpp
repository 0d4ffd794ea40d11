/*
 * Measures a process's CPU load from /proc. cpuTime reads the whole process's user and system time
 * from its stat file, and switchesOf totals the two context-switch counters of one status file.
 * sampleProcess combines both into one CpuSample, summing the switches over every thread listed
 * under task. corePercent turns two samples taken a known wall time apart into a share of one
 * core.
 */
#include "bench/popover/ProcessCpu.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>

namespace zq::bench {

namespace {

// A file that cannot be opened, such as that of a process that has exited, gives nothing rather
// than empty contents.
std::optional<QByteArray> readProcFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// utime and stime of /proc/PID/stat, the 14th and 15th fields; the second field (the command
// name in parentheses) may hold spaces, so the count starts after its closing parenthesis.
std::optional<std::chrono::nanoseconds> cpuTime(qint64 pid) {
  const std::optional<QByteArray> stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat) return std::nullopt;
  // The last ')' is used because the command name may itself contain ')'.
  const qsizetype close = stat->lastIndexOf(')');
  if (close < 0) return std::nullopt;
  // Skipping ") " leaves the state as the first field, so indices 11 and 12 are utime and stime.
  const QList<QByteArray> fields = stat->mid(close + 2).split(' ');
  constexpr int kUtimeAfterName = 11;  // field 14, counted from field 3 (the state)
  constexpr int kStimeAfterName = 12;
  // A line that is cut short gives nothing rather than a partial time.
  if (fields.size() <= kStimeAfterName) return std::nullopt;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const uint64_t ticks = fields[kUtimeAfterName].toULongLong() + fields[kStimeAfterName].toULongLong();
  // With 100 ticks per second each tick is 10,000,000 ns, so 250 ticks give 2.5 s.
  return std::chrono::nanoseconds(int64_t(ticks * (1'000'000'000 / uint64_t(ticksPerSecond))));
}

uint64_t switchesOf(const QByteArray& status) {
  uint64_t total = 0;
  for (const QByteArray& line : status.split('\n')) {
    if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
      total += line.mid(line.indexOf(':') + 1).trimmed().toULongLong();
  }
  return total;
}

}  // namespace

std::optional<CpuSample> sampleProcess(qint64 pid) {
  const std::optional<std::chrono::nanoseconds> cpu = cpuTime(pid);
  if (!cpu) return std::nullopt;
  CpuSample sample;
  sample.cpu = *cpu;
  const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
  // A thread that ends between the listing and the read has no status file and adds nothing.
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (const auto status = readProcFile(tasks + QLatin1Char('/') + task + QStringLiteral("/status")))
      sample.contextSwitches += switchesOf(*status);
  }
  return sample;
}

// For example, 50 ms of CPU over 100 ms of wall time gives 50; threads on several cores can push
// it past 100. A zero or negative wall time gives 0 rather than dividing by it.
double corePercent(const CpuSample& before, const CpuSample& after, std::chrono::nanoseconds wall) {
  if (wall.count() <= 0) return 0;
  return 100.0 * double((after.cpu - before.cpu).count()) / double(wall.count());
}

}  // namespace zq::bench
