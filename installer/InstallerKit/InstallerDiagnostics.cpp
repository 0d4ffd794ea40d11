#include "installer/InstallerKit/InstallerDiagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <future>
#include <memory>

#include "platform/foundation/PrivateFiles.h"

namespace zq::installer {

InstallerDiagnostics::InstallerDiagnostics(QString logPath, std::function<QDateTime()> clock)
    : logPath_(std::move(logPath)),
      clock_(std::move(clock)),
      queue_(QStringLiteral("ai.zenquill.installer.diagnostics")) {}

void InstallerDiagnostics::record(const QString& message) {
  queue_.async([this, message]() { write(message); });
}

bool InstallerDiagnostics::drain(platform::Millis timeout) {
  auto written = std::make_shared<std::promise<void>>();
  std::future<void> done = written->get_future();
  if (!queue_.async([written]() { written->set_value(); })) return true;  // stopped: nothing queued
  return done.wait_for(timeout) == std::future_status::ready;
}

void InstallerDiagnostics::write(const QString& message) {
  // The moment of writing, not of the call, as whole seconds in UTC ("2025-03-04T09:15:30Z").
  const QDateTime now = clock_().toUTC();
  const QByteArray line = QStringLiteral("[%1] %2\n").arg(now.toString(Qt::ISODate), message).toUtf8();
  platform::PrivateFiles::makeFolder(QFileInfo(logPath_).absolutePath());
  QFile file(logPath_);
  // One write per record in append mode: a line is never split by another writer.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(line);
}

}  // namespace zq::installer
