#include "tests/support/SessionBusWithoutAccessibility.h"

#include <QFile>

namespace zq::testsupport {

namespace {
constexpr int kStartTimeoutMs = 5000;
// No <servicedir>: nothing can be started on demand, the accessibility bus launcher included.
const char kConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}  // namespace

SessionBusWithoutAccessibility::~SessionBusWithoutAccessibility() {
  if (daemon_.state() == QProcess::NotRunning) return;
  daemon_.terminate();
  if (!daemon_.waitForFinished(kStartTimeoutMs)) daemon_.kill();
  daemon_.waitForFinished(kStartTimeoutMs);
}

bool SessionBusWithoutAccessibility::start() {
  if (!dir_.isValid()) return false;
  const QString config = dir_.filePath("session.conf");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QString::fromLatin1(kConfig).arg(dir_.path()).toUtf8());
  file.close();
  daemon_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
  if (!daemon_.waitForStarted(kStartTimeoutMs)) return false;
  while (!daemon_.canReadLine()) {
    if (!daemon_.waitForReadyRead(kStartTimeoutMs)) return false;
  }
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  return !address_.isEmpty();
}

QProcessEnvironment SessionBusWithoutAccessibility::environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
  environment.remove("AT_SPI_BUS_ADDRESS");
  // The accessibility library also looks for the bus's address on the X display; a display that
  // does not exist hides it, while the toolkits keep the real one.
  environment.insert("AT_SPI_DISPLAY", ":65000");
  return environment;
}

}  // namespace zq::testsupport
