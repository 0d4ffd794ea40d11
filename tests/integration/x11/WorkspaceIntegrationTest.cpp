/*
 * Integration tests that run against a live X session and check what X11Workspace reports and
 * does. Each test either starts real host processes or writes desktop entries into a temporary
 * applications folder, then reads the frontmost application, the running applications and the
 * didActivateApplication signal, or asks the workspace to launch something. The window manager
 * switches focus asynchronously, so every check polls with waitUntil up to kFrontTimeout instead
 * of reading once. D-Bus activation is observed through a virtual object that the test registers
 * on the session bus.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "platform/desktop/XdgDesktopEntries.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using zq::platform::RunningApplication;
using zq::platform::X11Workspace;
using zq::platform::XdgDesktopEntries;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

// One bound for every wait in this file: focus changes, signals and launched processes. A slow
// window manager fails the test only after 10 seconds.
constexpr std::chrono::milliseconds kFrontTimeout{10000};

// The Qt host has no GTK application ID: it is known by the desktop entry whose StartupWMClass
// matches its window class.
const QString kQtId = QString::fromLatin1(zq::testsupport::kQtHostIdentifier);
const QString kGtkId = QString::fromLatin1(zq::testsupport::kGtkHostIdentifier);
// Every host is started with these same options, so the hosts in a test differ only by toolkit.
const HostProcess::Options kTexts{QStringLiteral("one"), QStringLiteral("two"), HostProcess::Field::Single,
                                  std::nullopt};

class WorkspaceTest : public ::testing::Test {
 protected:
  // The Qt host's desktop entry goes into the folder that entries was built on. The workspace
  // reads entries through that pointer. Without an X display the first assertion fails at once,
  // instead of each test timing out.
  void SetUp() override {
    ASSERT_TRUE(zq::testsupport::writeQtHostDesktopEntry(dir.path() + "/applications"));
    workspace = std::make_unique<X11Workspace>(&entries);
    ASSERT_TRUE(workspace->isConnected()) << "needs scripts/with-x-session";
  }
  // Polls frontmostApplication until its process identifier equals pid. An empty answer counts as
  // not yet. Returns false once kFrontTimeout has passed.
  bool frontIs(qint64 pid) {
    return waitUntil(
        [&] {
          auto front = workspace->frontmostApplication();
          return front && front->processIdentifier == pid;
        },
        kFrontTimeout);
  }

  // Members are built in declaration order, so dir exists before entries takes its path. They are
  // destroyed in reverse order, so workspace goes before the entries it points to.
  QTemporaryDir dir;
  XdgDesktopEntries entries{{dir.path() + "/applications"}};
  std::unique_ptr<X11Workspace> workspace;
};

TEST_F(WorkspaceTest, FrontmostApplicationHasIdentifierNameAndProcess) {
  HostProcess qt;
  ASSERT_TRUE(qt.start(HostProcess::Toolkit::Qt, kTexts)) << qt.errorOutput().toStdString();
  ASSERT_TRUE(frontIs(qt.pid()));
  auto front = workspace->frontmostApplication();
  EXPECT_EQ(front->bundleIdentifier, kQtId);
  EXPECT_EQ(front->localizedName, "Test Qt Editor");
  EXPECT_TRUE(front->executablePath.endsWith("zq_test_qt_editor"));

  HostProcess gtk;
  ASSERT_TRUE(gtk.start(HostProcess::Toolkit::Gtk, kTexts)) << gtk.errorOutput().toStdString();
  ASSERT_TRUE(frontIs(gtk.pid()));
  EXPECT_EQ(workspace->frontmostApplication()->bundleIdentifier, kGtkId);
  // frontmostProcess must agree with the process of frontmostApplication.
  EXPECT_EQ(workspace->frontmostProcess(), gtk.pid());

  // The Qt host still counts as running after it lost the front to the GTK host.
  QList<qint64> running;
  for (const RunningApplication& app : workspace->runningApplications()) running << app.processIdentifier;
  EXPECT_TRUE(running.contains(qt.pid()));
  EXPECT_TRUE(running.contains(gtk.pid()));
}

// A window without _NET_WM_PID is still the active application: the server names its client's
// process, and the window class names the application.
TEST_F(WorkspaceTest, AWindowWithoutItsProcessPropertyIsReportedWithItsApplication) {
  // The spy is attached before the host starts, so the activation that starting it causes is
  // recorded.
  QSignalSpy spy(workspace.get(), &X11Workspace::didActivateApplication);
  QProcess host;
  host.start(QStringLiteral(ZQ_PIDLESS_WINDOW_HOST), QStringList());
  // The host's first output is taken as the sign that it is up, before the test waits for its
  // window.
  ASSERT_TRUE(host.waitForReadyRead(int(kFrontTimeout.count())));
  const qint64 pid = host.processId();
  ASSERT_TRUE(frontIs(pid)) << "the window without a pid never became the active application";
  const auto front = workspace->frontmostApplication();
  EXPECT_EQ(front->bundleIdentifier, "PidlessHost");
  EXPECT_EQ(workspace->frontmostProcess(), pid);
  ASSERT_TRUE(waitUntil([&] { return !spy.isEmpty(); }, kFrontTimeout));
  EXPECT_EQ(spy.last().at(0).value<RunningApplication>().processIdentifier, pid);
  QList<qint64> running;
  for (const RunningApplication& app : workspace->runningApplications()) running << app.processIdentifier;
  EXPECT_TRUE(running.contains(pid));
  // Kills the host and waits for it to finish, so it does not outlive the test.
  host.kill();
  host.waitForFinished();
}

TEST_F(WorkspaceTest, ActivatesOneHostWhileTheOtherIsInFrontAndAnnouncesIt) {
  HostProcess qt;
  HostProcess gtk;
  ASSERT_TRUE(qt.start(HostProcess::Toolkit::Qt, kTexts));
  ASSERT_TRUE(frontIs(qt.pid()));
  ASSERT_TRUE(gtk.start(HostProcess::Toolkit::Gtk, kTexts));
  ASSERT_TRUE(frontIs(gtk.pid()));

  // Attached only after both hosts have reached the front, so the spy holds just the activations
  // made below.
  QSignalSpy spy(workspace.get(), &X11Workspace::didActivateApplication);
  ASSERT_TRUE(workspace->activate(qt.pid()));
  ASSERT_TRUE(frontIs(qt.pid())) << "the window manager did not bring the Qt host forward";
  ASSERT_TRUE(waitUntil([&] { return !spy.isEmpty(); }, kFrontTimeout));
  EXPECT_EQ(spy.last().at(0).value<RunningApplication>().bundleIdentifier, kQtId);

  ASSERT_TRUE(workspace->activate(gtk.pid()));
  ASSERT_TRUE(frontIs(gtk.pid()));
  // The announcement of the Qt switch is still in the spy, so the test waits until the last one
  // names the GTK host.
  ASSERT_TRUE(waitUntil([&] { return spy.last().at(0).value<RunningApplication>().processIdentifier == gtk.pid(); },
                        kFrontTimeout));

  EXPECT_FALSE(workspace->activate(999999)) << "no window of that process";
}

TEST_F(WorkspaceTest, SwitchFollowedByAFrontmostQueryIsStillAnnounced) {
  HostProcess qt;
  HostProcess gtk;
  ASSERT_TRUE(qt.start(HostProcess::Toolkit::Qt, kTexts));
  ASSERT_TRUE(frontIs(qt.pid()));
  ASSERT_TRUE(gtk.start(HostProcess::Toolkit::Gtk, kTexts));
  ASSERT_TRUE(frontIs(gtk.pid()));
  // Delivers the pending events of the earlier switches first; otherwise the spy created next
  // could record them.
  QCoreApplication::processEvents();
  QSignalSpy spy(workspace.get(), &X11Workspace::didActivateApplication);

  // Another client switches while our loop is not running, so the change waits on our socket;
  // then one query reads it off the socket into Xlib's queue before the loop sees it.
  X11Workspace other(&entries);
  // The switch comes from a second X11Workspace, not from workspace, so workspace only learns of
  // it through its own connection.
  ASSERT_TRUE(other.activate(qt.pid()));
  QElapsedTimer timer;
  timer.start();
  while (other.frontmostProcess() != qt.pid() && timer.elapsed() < kFrontTimeout.count()) QThread::msleep(10);
  ASSERT_EQ(other.frontmostProcess(), qt.pid()) << "the window manager did not switch";
  // Extra time for the change to reach workspace's socket before the query below reads it.
  QThread::msleep(200);
  EXPECT_EQ(workspace->frontmostProcess(), qt.pid());

  EXPECT_TRUE(waitUntil([&] { return !spy.isEmpty(); }, std::chrono::milliseconds(1000)))
      << "the switch was never announced";
  // spy.last() needs a non-empty spy, so this check runs only when the wait above succeeded.
  if (!spy.isEmpty()) {
    EXPECT_EQ(spy.last().at(0).value<RunningApplication>().processIdentifier, qt.pid());
  }
}

TEST_F(WorkspaceTest, OpensProgramsByArgumentVectorWithoutAShell) {
  // A shell would run the second command; an argument vector makes it part of one file name.
  const QString marker = dir.path() + "/started; touch injected";
  ASSERT_TRUE(workspace->openApplication(QStringList{"/usr/bin/touch", marker}));
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }, kFrontTimeout));
  // A relative name, so a shell would have created it in the test's working directory.
  EXPECT_FALSE(QFile::exists("injected"));
  // An empty argument vector and a URL without a scheme are both refused with false.
  EXPECT_FALSE(workspace->openApplication(QStringList{}));
  EXPECT_FALSE(workspace->openURL(QUrl("no-scheme")));
}

TEST_F(WorkspaceTest, OpensTheQtEditorFromItsDesktopEntry) {
  const auto entry = entries.entry(kQtId);
  ASSERT_TRUE(entry);
  const auto launched = workspace->openApplication(*entry);
  ASSERT_TRUE(launched) << launched.errorMessage.toStdString();
  qint64 pid = 0;
  const bool shown = waitUntil(
      [&] {
        // Scans every running application on each poll and keeps the process of one whose
        // identifier is the Qt editor's.
        for (const RunningApplication& app : workspace->runningApplications())
          if (app.bundleIdentifier == kQtId) pid = app.processIdentifier;
        return pid > 0;
      },
      kFrontTimeout);
  // The launched editor belongs to no HostProcess, so it is stopped here with SIGTERM.
  if (pid > 0) ::kill(pid_t(pid), SIGTERM);
  EXPECT_TRUE(shown) << "no window of the Qt test editor appeared";
}

TEST_F(WorkspaceTest, AFailingEntryReportsWhyInGiosWords) {
  // The program exists, but its working folder does not: only starting it can fail.
  QFile file(dir.path() + "/applications/broken.desktop");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Desktop Entry]\nType=Application\nName=Broken\nExec=/usr/bin/true\nPath=" +
             QFile::encodeName(dir.path()) + "/no-such-folder\n");
  file.close();
  // Rereads the folder so the new file becomes visible; its identifier is the file name without
  // ".desktop".
  entries.reload();
  const auto entry = entries.entry("broken");
  ASSERT_TRUE(entry);
  const auto launched = workspace->openApplication(*entry);
  EXPECT_FALSE(launched);
  // The failure message must name the missing working folder.
  EXPECT_TRUE(launched.errorMessage.contains(dir.path() + "/no-such-folder")) << launched.errorMessage.toStdString();
}

// Answers org.freedesktop.Application calls on the session bus and remembers their names.
class ApplicationObject final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  // Records "interface.member" for each incoming call. Each call gets an empty reply, and
  // returning true marks the message as handled.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    calls << message.interface() + u'.' + message.member();
    connection.send(message.createReply());
    return true;
  }
  QStringList calls;
};

TEST_F(WorkspaceTest, StartsDBusActivatableEntriesOverTheSessionBus) {
  const QString name = QStringLiteral("ai.zenquill.test.Activatable");
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "needs scripts/with-x-session";
  ApplicationObject application;
  // The object path is the bus name with its dots turned into slashes.
  ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/ai/zenquill/test/Activatable"), &application));
  ASSERT_TRUE(bus.registerService(name));
  // Exec is what a launcher without D-Bus would run instead.
  const QString marker = dir.path() + "/exec-ran";
  // The desktop file is named after the bus name, which is the name the activation is addressed
  // to.
  QFile file(dir.path() + "/applications/" + name + ".desktop");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Desktop Entry]\nType=Application\nName=Activatable\nDBusActivatable=true\nExec=/usr/bin/touch " +
             QFile::encodeName(marker) + "\n");
  file.close();
  entries.reload();

  ASSERT_TRUE(workspace->openApplication(*entries.entry(name)));
  EXPECT_TRUE(waitUntil([&] { return !application.calls.isEmpty(); }, kFrontTimeout));
  EXPECT_EQ(application.calls.value(0), "org.freedesktop.Application.Activate");
  // The marker file is missing, so the launch went over the bus and Exec never ran.
  EXPECT_FALSE(QFile::exists(marker));
  // Gives back the bus name and object path, so later tests and runs can register them again.
  bus.unregisterService(name);
  bus.unregisterObject(QStringLiteral("/ai/zenquill/test/Activatable"));
}

}  // namespace
