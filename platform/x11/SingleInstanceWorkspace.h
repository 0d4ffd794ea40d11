#pragma once

#include <QString>

#include "platform/desktop/SingleInstanceLock.h"
#include "platform/x11/Workspace.h"

namespace zq::platform {

// The workspace as this application sees it: another workspace (the window manager's) plus the
// other copy of this application that holds the per-user lock. That copy is listed among the
// running applications even when it has no window on screen (a tray application usually has
// none), and activating it asks it over the lock's socket to come forward.
class SingleInstanceWorkspace final : public Workspace {
  Q_OBJECT

 public:
  // `inner` and `lock` must outlive this object. `bundleIdentifier` and `localizedName` describe
  // the copy behind the lock.
  SingleInstanceWorkspace(Workspace& inner, SingleInstanceLock& lock, QString bundleIdentifier, QString localizedName,
                          QObject* parent = nullptr);

  std::optional<RunningApplication> frontmostApplication() override { return inner_.frontmostApplication(); }
  QList<RunningApplication> runningApplications() override;
  bool activate(qint64 processIdentifier) override;
  bool openURL(const QUrl& url) override { return inner_.openURL(url); }
  bool openApplication(const QStringList& arguments) override { return inner_.openApplication(arguments); }
  LaunchResult openApplication(const DesktopEntry& entry) override { return inner_.openApplication(entry); }

  // What activating the first copy asks of it: this launch's own request (a plain start comes
  // forward; the desktop entry's "Keyboard Shortcuts" action asks for that window).
  void setLaunchRequest(SingleInstanceLock::Request request) { launchRequest_ = request; }

 Q_SIGNALS:
  // Another copy asked this one to come forward.
  void reopenRequested();
  // Another copy was started to open the "Keyboard Shortcuts" window.
  void keyboardShortcutsRequested();

 private:
  Workspace& inner_;
  SingleInstanceLock& lock_;
  QString bundleIdentifier_;
  QString localizedName_;
  SingleInstanceLock::Request launchRequest_ = SingleInstanceLock::Request::activate;
};

}  // namespace zq::platform
