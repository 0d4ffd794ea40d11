#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <QUrl>

#include "platform/x11/Workspace.h"

namespace zq::platform::testing {

// A scripted workspace: the test lists the running applications and which one is in front;
// activations bring an application forward at once (unless told to fail) and announce it;
// opened links and programs are recorded.
class FakeWorkspace final : public Workspace {
  Q_OBJECT

 public:
  using Workspace::Workspace;

  std::optional<RunningApplication> frontmostApplication() override;
  QList<RunningApplication> runningApplications() override { return applications_; }
  bool activate(qint64 processIdentifier) override;
  std::optional<quint64> activeWindow() override;
  bool activateWindow(quint64 window) override;
  bool openURL(const QUrl& url) override;
  bool openApplication(const QStringList& arguments) override;
  // Records the entry; fails with the scripted message when one is set.
  LaunchResult openApplication(const DesktopEntry& entry) override;

  // Adds or replaces (by process id) an application.
  void addApplication(const RunningApplication& application);
  void removeApplication(qint64 processIdentifier);
  // Puts an application in front as the person would, announcing it; 0 leaves nothing in front.
  void bringToFront(qint64 processIdentifier);
  // A window of an application; windows of one process stack in the order added (the last on
  // top) until one is focused.
  void addWindow(quint64 window, qint64 processIdentifier);
  // The person clicks a window: its application comes forward with that window focused.
  void focusWindow(quint64 window);
  QList<quint64> windowActivationRequests() const { return windowActivations_; }
  // When false, activate() is accepted but the application stays where it is (a window manager
  // that ignores the request).
  void setActivationTakesEffect(bool on) { activationTakesEffect_ = on; }

  QList<qint64> activationRequests() const { return activations_; }
  QList<QUrl> openedURLs() const { return urls_; }
  QList<QStringList> openedApplications() const { return programs_; }
  QList<DesktopEntry> openedEntries() const { return entries_; }
  // Links with this scheme are refused (no handler), as an uninstalled application's would be.
  void refuseScheme(const QString& scheme) { refusedSchemes_ << scheme; }
  // An empty message lets entries start again.
  void setEntryLaunchFailure(QString message) { entryLaunchFailure_ = std::move(message); }

 private:
  QList<RunningApplication> applications_;
  qint64 frontPid_ = 0;
  bool activationTakesEffect_ = true;
  QList<qint64> activations_;
  QList<quint64> windowActivations_;
  // Each process's windows, bottom to top.
  QMap<qint64, QList<quint64>> windows_;
  QList<QUrl> urls_;
  QList<QStringList> programs_;
  QList<DesktopEntry> entries_;
  QString entryLaunchFailure_;
  QStringList refusedSchemes_;
};

}  // namespace zq::platform::testing
