#pragma once

#include <QHash>
#include <QSocketNotifier>
#include <memory>
#include <vector>

#include "platform/x11/Workspace.h"

typedef struct _XDisplay Display;

namespace zq::platform {

class DesktopEntries;

// The workspace of an EWMH window manager on X11: the active window (_NET_ACTIVE_WINDOW) gives
// the frontmost application, the client list the running ones, and _NET_ACTIVE_WINDOW client
// messages bring a window forward. Uses a connection of its own, so it works beside the
// toolkit's.
class X11Workspace final : public Workspace {
  Q_OBJECT

 public:
  // The identifier and name that our own process answers with.
  explicit X11Workspace(DesktopEntries* entries = nullptr, QObject* parent = nullptr);
  ~X11Workspace() override;

  bool isConnected() const { return display_ != nullptr; }

  std::optional<RunningApplication> frontmostApplication() override;
  QList<RunningApplication> runningApplications() override;
  bool activate(qint64 processIdentifier) override;
  std::optional<quint64> activeWindow() override;
  bool activateWindow(quint64 window) override;
  bool openURL(const QUrl& url) override;
  bool openApplication(const QStringList& arguments) override;
  LaunchResult openApplication(const DesktopEntry& entry) override;

  // The process owning the active window, without resolving its identifier.
  std::optional<qint64> frontmostProcess();
  // The process of the client that owns the PRIMARY selection: asked of the server (XRes),
  // else the owner window's _NET_WM_PID; nothing when PRIMARY has no owner or it cannot be told.
  std::optional<qint64> primaryOwnerProcess();
  // The same for the CLIPBOARD selection.
  std::optional<qint64> clipboardOwnerProcess();

 private:
  using XWindow = unsigned long;
  XWindow activeXWindow();
  void requestActivation(XWindow window);
  std::vector<XWindow> clientWindows(bool stacking);
  // A window's process: its _NET_WM_PID, else what the server knows of its client (XRes).
  qint64 processOf(XWindow window);
  qint64 windowPidOf(XWindow window);
  qint64 clientProcessOf(XWindow window);
  std::optional<qint64> selectionOwnerProcess(unsigned long selection);
  RunningApplication applicationFor(XWindow window, qint64 pid);
  unsigned long serverTime();
  unsigned long atom(const char* name);
  void drainEvents();
  void drainSoonIfQueued();

  Display* display_ = nullptr;
  DesktopEntries* entries_ = nullptr;
  XWindow root_ = 0;
  XWindow timeWindow_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  QHash<QByteArray, unsigned long> atoms_;
  qint64 lastFrontPid_ = 0;
  bool drainScheduled_ = false;
  std::optional<bool> xresAvailable_;
};

}  // namespace zq::platform
