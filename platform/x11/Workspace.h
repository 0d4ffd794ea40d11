#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/LaunchResult.h"
#include "platform/x11/RunningApplication.h"

namespace zq::platform {

// The applications on screen: which one is in front, bringing one forward, and opening links and
// applications. Announces every change of the frontmost application.
class Workspace : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~Workspace() override = default;

  virtual std::optional<RunningApplication> frontmostApplication() = 0;
  virtual QList<RunningApplication> runningApplications() = 0;
  // Brings the application's frontmost window forward, even when another application is in
  // front. Answers whether the request could be made (not whether it arrived).
  virtual bool activate(qint64 processIdentifier) = 0;
  // The window that has the keyboard focus now, by its window-system identifier; nothing when
  // the desktop cannot tell. One process may own several windows: this tells them apart.
  virtual std::optional<quint64> activeWindow() { return std::nullopt; }
  // Brings that very window forward (not the process's topmost one). Answers whether the
  // request could be made.
  virtual bool activateWindow(quint64 window) {
    Q_UNUSED(window);
    return false;
  }
  // Opens a link with the person's default handler.
  virtual bool openURL(const QUrl& url) = 0;
  // Starts a program from an argument vector (never through a shell).
  virtual bool openApplication(const QStringList& arguments) = 0;
  // Starts an installed application as the desktop would start it from its entry (terminal and
  // D-Bus-started programs included); a failure says why.
  virtual LaunchResult openApplication(const DesktopEntry& entry) = 0;

 Q_SIGNALS:
  void didActivateApplication(const zq::platform::RunningApplication& application);
};

}  // namespace zq::platform
