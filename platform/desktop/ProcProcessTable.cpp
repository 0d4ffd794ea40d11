#include "platform/desktop/ProcProcessTable.h"

#include <sys/syscall.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>

namespace zq::platform {
namespace {

// Small files under /proc; nothing there is larger than this for what we read.
constexpr qint64 kMaxProcFileBytes = 64 * 1024;

QByteArray readProcFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.read(kMaxProcFileBytes);
}

// The real user id from the "Uid:" line of /proc/<pid>/status.
std::optional<uint> realUid(const QByteArray& status) {
  for (const QByteArray& line : status.split('\n')) {
    if (!line.startsWith("Uid:")) continue;
    const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
    bool ok = false;
    const uint uid = fields.value(0).toUInt(&ok);
    if (ok) return uid;
  }
  return std::nullopt;
}

int pidfdOpen(qint64 pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
  errno = ENOSYS;
  return -1;
#endif
}

int pidfdSendSignal(int fd, int sig) {
#ifdef SYS_pidfd_send_signal
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

ProcProcessTable::ProcProcessTable(QString procRoot) : root_(std::move(procRoot)) {}

qint64 ProcProcessTable::ownPid() const { return ::getpid(); }

std::optional<ProcessInfo> ProcProcessTable::read(qint64 pid) const {
  const QString dir = root_ + QLatin1Char('/') + QString::number(pid);
  const QByteArray stat = readProcFile(dir + QStringLiteral("/stat"));
  // "pid (comm) state ppid ...": the name may hold spaces and parentheses, so it ends at the
  // last ')'.
  const qsizetype open = stat.indexOf('(');
  const qsizetype close = stat.lastIndexOf(')');
  if (open < 0 || close < open) return std::nullopt;
  const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
  // fields[0] is the state (field 3 of the line), fields[19] the start time (field 22).
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return std::nullopt;
  const auto uid = realUid(readProcFile(dir + QStringLiteral("/status")));
  if (!uid || *uid != ::getuid()) return std::nullopt;
  ProcessInfo info;
  info.pid = pid;
  info.name = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
  bool ok = false;
  info.startTime = fields[19].toULongLong(&ok);
  if (!ok) return std::nullopt;
  info.executable = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
  return info;
}

QList<ProcessInfo> ProcProcessTable::userProcesses() {
  QList<ProcessInfo> processes;
  const QStringList entries = QDir(root_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (!numeric) continue;
    if (auto info = read(pid)) processes << *info;
  }
  return processes;
}

std::optional<ProcessInfo> ProcProcessTable::process(qint64 pid) { return read(pid); }

bool ProcProcessTable::signal(const ProcessInfo& process, Signal which) {
  const int sig = which == Signal::Terminate ? SIGTERM : SIGKILL;
  // The pidfd pins the process it was opened for; checking the start time after opening it
  // proves that this is the process we noted, and nothing can take its pid while we hold it.
  const int fd = pidfdOpen(process.pid);
  const auto now = read(process.pid);
  const bool same = now && now->startTime == process.startTime;
  if (fd < 0) {
    // Kernels without pidfds: the start-time check right before kill() is the best there is.
    return same && ::kill(static_cast<pid_t>(process.pid), sig) == 0;
  }
  const bool sent = same && pidfdSendSignal(fd, sig) == 0;
  ::close(fd);
  return sent;
}

}  // namespace zq::platform
