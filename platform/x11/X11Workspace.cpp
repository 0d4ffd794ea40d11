#include "platform/x11/X11Workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include "platform/desktop/DesktopEntryLauncher.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/x11/ApplicationIdentity.h"

// X11 last: it defines None, Bool, Status and friends.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

namespace zq::platform {
namespace {

// Source indication "pager": window managers honour it without focus-stealing prevention.
constexpr long kActivationSourcePager = 2;
// Upper bound of one property read (in 32-bit units).
constexpr long kMaxPropertyLength = 65536;

// Windows vanish between our requests; their errors must not end the process. Errors on other
// connections go to whatever handler was there before.
XErrorHandler previousHandler = nullptr;
QList<Display*> ownDisplays;
int ignoreOwnErrors(Display* display, XErrorEvent* event) {
  if (ownDisplays.contains(display)) return 0;
  return previousHandler ? previousHandler(display, event) : 0;
}

std::vector<unsigned long> cardinals(Display* d, Window w, Atom property, Atom type) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> result;
  if (XGetWindowProperty(d, w, property, 0, kMaxPropertyLength, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    result.assign(values, values + count);
  }
  if (data) XFree(data);
  return result;
}

QString stringProperty(Display* d, Window w, Atom property) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  QString result;
  if (XGetWindowProperty(d, w, property, 0, kMaxPropertyLength, False, AnyPropertyType, &actualType, &format, &count,
                         &after, &data) == Success &&
      data && format == 8)
    result = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
  if (data) XFree(data);
  return result;
}

}  // namespace

X11Workspace::X11Workspace(DesktopEntries* entries, QObject* parent) : Workspace(parent), entries_(entries) {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  ownDisplays.append(display_);
  XErrorHandler before = XSetErrorHandler(ignoreOwnErrors);
  if (before != ignoreOwnErrors) previousHandler = before;
  root_ = DefaultRootWindow(display_);
  XSelectInput(display_, root_, PropertyChangeMask);
  timeWindow_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(display_, timeWindow_, PropertyChangeMask);
  XFlush(display_);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { drainEvents(); });
  if (auto pid = frontmostProcess()) lastFrontPid_ = *pid;
}

X11Workspace::~X11Workspace() {
  notifier_.reset();
  if (!display_) return;
  XDestroyWindow(display_, timeWindow_);
  XCloseDisplay(display_);
  ownDisplays.removeAll(display_);
}

unsigned long X11Workspace::atom(const char* name) {
  const QByteArray key(name);
  auto it = atoms_.constFind(key);
  if (it != atoms_.cend()) return *it;
  const Atom a = XInternAtom(display_, name, False);
  atoms_.insert(key, a);
  return a;
}

void X11Workspace::drainEvents() {
  if (!display_) return;
  // The requests made here (and anywhere else) can read events off the socket into Xlib's
  // queue, where the socket notifier never sees them: go on until that queue is empty too.
  while (XPending(display_) > 0) {
    bool activeChanged = false;
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == PropertyNotify && event.xproperty.window == root_ &&
          event.xproperty.atom == atom("_NET_ACTIVE_WINDOW"))
        activeChanged = true;
    }
    if (!activeChanged) continue;
    const XWindow window = activeXWindow();
    const qint64 pid = window ? processOf(window) : 0;
    if (pid <= 0 || pid == lastFrontPid_) continue;
    lastFrontPid_ = pid;
    Q_EMIT didActivateApplication(applicationFor(window, pid));
  }
}

void X11Workspace::drainSoonIfQueued() {
  // A round trip made outside the drain may have moved a pending event into Xlib's queue; the
  // socket is then empty and the notifier would not fire for it.
  if (!display_ || drainScheduled_ || XEventsQueued(display_, QueuedAlready) == 0) return;
  drainScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    drainScheduled_ = false;
    drainEvents();
  });
}

X11Workspace::XWindow X11Workspace::activeXWindow() {
  if (!display_) return 0;
  const auto values = cardinals(display_, root_, atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  return values.empty() ? 0 : values.front();
}

std::vector<X11Workspace::XWindow> X11Workspace::clientWindows(bool stacking) {
  if (!display_) return {};
  return cardinals(display_, root_, atom(stacking ? "_NET_CLIENT_LIST_STACKING" : "_NET_CLIENT_LIST"), XA_WINDOW);
}

std::optional<qint64> X11Workspace::primaryOwnerProcess() { return selectionOwnerProcess(XA_PRIMARY); }

std::optional<qint64> X11Workspace::clipboardOwnerProcess() { return selectionOwnerProcess(atom("CLIPBOARD")); }

std::optional<qint64> X11Workspace::selectionOwnerProcess(unsigned long selection) {
  if (!display_) return std::nullopt;
  const Window owner = XGetSelectionOwner(display_, selection);
  if (owner == 0) return std::nullopt;
  // The owner is often a hidden helper window without _NET_WM_PID: the server is asked first.
  if (const qint64 pid = clientProcessOf(owner); pid > 0) return pid;
  if (const qint64 pid = windowPidOf(owner); pid > 0) return pid;
  return std::nullopt;
}

qint64 X11Workspace::clientProcessOf(XWindow window) {
  // The server knows which client created a window and, for a local client, its process.
  if (!xresAvailable_) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    xresAvailable_ = XResQueryExtension(display_, &eventBase, &errorBase) &&
                     XResQueryVersion(display_, &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
  }
  if (!*xresAvailable_) return 0;
  XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
  long count = 0;
  XResClientIdValue* values = nullptr;
  qint64 pid = 0;
  if (XResQueryClientIds(display_, 1, &spec, &count, &values) == Success) {
    for (long i = 0; i < count && pid <= 0; ++i)
      if (XResGetClientIdType(&values[i]) == XRES_CLIENT_ID_PID && XResGetClientPid(&values[i]) > 0)
        pid = XResGetClientPid(&values[i]);
    XResClientIdsDestroy(count, values);
  }
  return pid;
}

qint64 X11Workspace::windowPidOf(XWindow window) {
  const auto values = cardinals(display_, window, atom("_NET_WM_PID"), XA_CARDINAL);
  return values.empty() ? 0 : qint64(values.front());
}

qint64 X11Workspace::processOf(XWindow window) {
  // Toolkits set _NET_WM_PID; a client that does not is still known to the server.
  if (const qint64 pid = windowPidOf(window); pid > 0) return pid;
  // The server answers by the id's client part, also for a window that is gone (the window
  // manager may still name a closed window active): a new client can have the same id base.
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return 0;
  return clientProcessOf(window);
}

RunningApplication X11Workspace::applicationFor(XWindow window, qint64 pid) {
  RunningApplication app;
  app.processIdentifier = pid;
  app.executablePath = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
  if (pid == QCoreApplication::applicationPid()) {
    app.bundleIdentifier = QString::fromUtf8(BuildInfo::kBundleIdentifier);
    app.localizedName = QString::fromUtf8(BuildInfo::kBundleName);
    return app;
  }
  ApplicationIdentity::Facts facts;
  facts.gtkApplicationId = stringProperty(display_, window, atom("_GTK_APPLICATION_ID"));
  QFile cgroup(QStringLiteral("/proc/%1/cgroup").arg(pid));
  if (cgroup.open(QIODevice::ReadOnly)) facts.flatpakId = ApplicationIdentity::flatpakIdFromCgroup(cgroup.readAll());
  XClassHint hint{nullptr, nullptr};
  if (XGetClassHint(display_, window, &hint)) {
    facts.wmClassInstance = QString::fromUtf8(hint.res_name ? hint.res_name : "");
    facts.wmClass = QString::fromUtf8(hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  facts.executablePath = app.executablePath;
  const ApplicationIdentity identity = ApplicationIdentity::resolve(facts, entries_);
  app.bundleIdentifier = identity.bundleIdentifier;
  app.localizedName = identity.localizedName;
  return app;
}

std::optional<qint64> X11Workspace::frontmostProcess() {
  const XWindow window = activeXWindow();
  const qint64 pid = window ? processOf(window) : 0;
  drainSoonIfQueued();
  if (pid <= 0) return std::nullopt;
  return pid;
}

std::optional<RunningApplication> X11Workspace::frontmostApplication() {
  const XWindow window = activeXWindow();
  const qint64 pid = window ? processOf(window) : 0;
  std::optional<RunningApplication> app;
  if (pid > 0) app = applicationFor(window, pid);
  drainSoonIfQueued();
  return app;
}

QList<RunningApplication> X11Workspace::runningApplications() {
  QList<RunningApplication> apps;
  QSet<qint64> seen;
  for (const XWindow window : clientWindows(false)) {
    const qint64 pid = processOf(window);
    if (pid <= 0 || seen.contains(pid)) continue;
    seen.insert(pid);
    apps.append(applicationFor(window, pid));
  }
  drainSoonIfQueued();
  return apps;
}

unsigned long X11Workspace::serverTime() {
  // A zero-length append makes the server stamp a PropertyNotify with its current time.
  const Atom property = atom("_ZQ_TIMESTAMP");
  XChangeProperty(display_, timeWindow_, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XWindowEvent(display_, timeWindow_, PropertyChangeMask, &event);
  return event.xproperty.time;
}

bool X11Workspace::activate(qint64 processIdentifier) {
  if (!display_ || processIdentifier <= 0) return false;
  // The topmost window of that process: the stacking list runs bottom to top.
  XWindow target = 0;
  for (const XWindow window : clientWindows(true))
    if (processOf(window) == processIdentifier) target = window;
  if (!target) {
    drainSoonIfQueued();
    return false;
  }
  requestActivation(target);
  return true;
}

std::optional<quint64> X11Workspace::activeWindow() {
  const XWindow window = activeXWindow();
  drainSoonIfQueued();
  if (!window) return std::nullopt;
  return quint64(window);
}

bool X11Workspace::activateWindow(quint64 window) {
  if (!display_ || !window) return false;
  requestActivation(XWindow(window));
  return true;
}

void X11Workspace::requestActivation(XWindow target) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = kActivationSourcePager;
  event.xclient.data.l[1] = long(serverTime());
  event.xclient.data.l[2] = long(activeXWindow());
  XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
  drainSoonIfQueued();
}

bool X11Workspace::openURL(const QUrl& url) {
  // Only absolute links; anything else could be read as an option or a local path.
  if (!url.isValid() || url.scheme().isEmpty()) return false;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

bool X11Workspace::openApplication(const QStringList& arguments) {
  if (arguments.isEmpty() || arguments.first().isEmpty()) return false;
  return QProcess::startDetached(arguments.first(), arguments.mid(1));
}

LaunchResult X11Workspace::openApplication(const DesktopEntry& entry) { return DesktopEntryLauncher::launch(entry); }

}  // namespace zq::platform
