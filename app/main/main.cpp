#include <QApplication>

#include "platform/foundation/FilePreferences.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Platform.h"
#include "platform/foundation/QtScheduler.h"

// The composition root: builds the Linux adapters of every port and installs them before any
// shared service is used.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Zenquill");
  QApplication::setDesktopFileName("ai.zenquill.mac");

  zq::platform::QtScheduler scheduler;
  zq::platform::FilePreferences preferences(zq::platform::Paths::preferencesFile());
  zq::platform::NotificationCenter notifications(scheduler);
  zq::platform::Platform platform{&scheduler, &preferences, &notifications};
  zq::platform::Platform::install(&platform);

  zq::logLine("[ZQ-Mac] App initialization started (AppDelegate)");
  zq::logLine("[ZQ-Mac] App initialization completed");
  const int code = QApplication::exec();
  zq::platform::Platform::install(nullptr);
  return code;
}
