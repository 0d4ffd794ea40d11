// The Linux single-instance mechanism: the per-user lock and socket, and the workspace that
// lists the first copy through them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "platform/desktop/SingleInstanceLock.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/x11/SingleInstanceWorkspace.h"

namespace zq {
namespace {

// The lock and socket files are named after this in the temporary directory, as "<kName>.lock" and
// "<kName>.socket", which is how the crashed-copy test builds them by hand.
const QString kName = QStringLiteral("ai.zenquill.mac");

// Serves the event loop until `done` holds or the limit passes (the socket peer is real).
bool serveUntil(const std::function<bool()>& done, int limitMs = 5000) {
  // Polls in 10 ms slices so socket traffic from the other copy gets processed; the final done()
  // call lets a condition met right at the deadline still count.
  QDeadlineTimer deadline(limitMs);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST(SingleInstanceLock, FirstCopyHoldsTheLockAndALaterOneSeesItsProcess) {
  QTemporaryDir dir;
  // Both locks share one directory, so the second one finds the lock already held by the first.
  platform::SingleInstanceLock first(kName, dir.path());
  platform::SingleInstanceLock second(kName, dir.path());
  EXPECT_TRUE(first.isPrimary());
  EXPECT_FALSE(second.isPrimary());
  // Only a non-primary copy names a primary pid; both locks live in this test process, so that pid
  // is the test's own.
  EXPECT_EQ(first.primaryProcessIdentifier(), std::nullopt);
  EXPECT_EQ(second.primaryProcessIdentifier(), QCoreApplication::applicationPid());
  // The primary copy has nobody to ask, so its own request returns false.
  EXPECT_FALSE(first.requestActivation());
}

TEST(SingleInstanceLock, ActivationRequestReachesTheFirstCopy) {
  QTemporaryDir dir;
  platform::SingleInstanceLock first(kName, dir.path());
  platform::SingleInstanceLock second(kName, dir.path());
  int requests = 0;
  QObject::connect(&first, &platform::SingleInstanceLock::activationRequested, [&] { ++requests; });

  std::atomic<int> answer{-1};
  // requestActivation blocks on the socket, so it runs on another thread while this thread serves
  // the event loop that lets the first copy answer; -1 means the client has not finished yet.
  std::thread client([&] { answer = second.requestActivation() ? 1 : 0; });
  EXPECT_TRUE(serveUntil([&] { return answer.load() >= 0; }));
  client.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(requests, 1);
}

TEST(SingleInstanceLock, AnythingButTheOneRequestIsDropped) {
  QTemporaryDir dir;
  platform::SingleInstanceLock first(kName, dir.path());
  int requests = 0;
  QObject::connect(&first, &platform::SingleInstanceLock::activationRequested, [&] { ++requests; });

  // An unknown command, an over-long 200-byte line and a known word followed by extra text: each
  // must be closed by the first copy with no reply and no signal.
  for (const QByteArray& bytes : {QByteArray("quit\n"), QByteArray(200, 'a'), QByteArray("activate now\n")}) {
    QLocalSocket socket;
    socket.connectToServer(first.socketPath());
    ASSERT_TRUE(serveUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
    socket.write(bytes);
    socket.flush();
    EXPECT_TRUE(serveUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(socket.readAll().isEmpty());
  }
  EXPECT_EQ(requests, 0);
}

TEST(SingleInstanceLock, LeftOversOfACrashedCopyAreTakenOver) {
  QTemporaryDir dir;
  // A lock naming a process that no longer runs, and its socket file.
  QFile lock(QDir(dir.path()).filePath(kName + ".lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The host line is this machine's own, so this lock differs from a live copy's lock only in its
  // pid.
  lock.write("2147483000\nzenquill\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  QFile socketFile(QDir(dir.path()).filePath(kName + ".socket"));
  ASSERT_TRUE(socketFile.open(QIODevice::WriteOnly));
  // An empty file where the socket should be; the new copy must still end up listening, as the
  // connect below checks.
  socketFile.close();

  platform::SingleInstanceLock copy(kName, dir.path());
  EXPECT_TRUE(copy.isPrimary());
  QLocalSocket socket;
  socket.connectToServer(copy.socketPath());
  EXPECT_TRUE(serveUntil([&] { return socket.state() == QLocalSocket::ConnectedState; }));
}

TEST(SingleInstanceWorkspace, ListsTheFirstCopyAndActivatesItThroughTheSocket) {
  QTemporaryDir dir;
  platform::SingleInstanceLock first(kName, dir.path());
  platform::SingleInstanceLock second(kName, dir.path());
  platform::testing::FakeWorkspace windows;
  platform::RunningApplication editor{31, "org.gnome.TextEditor", "Text Editor", {}};
  windows.addApplication(editor);
  platform::SingleInstanceWorkspace secondView(windows, second, kName, "Zenquill");
  platform::SingleInstanceWorkspace firstView(windows, first, kName, "Zenquill");

  // The first copy sees no other copy; the second sees the first ahead of the windows.
  EXPECT_EQ(firstView.runningApplications(), QList<platform::RunningApplication>{editor});
  const QList<platform::RunningApplication> seen = secondView.runningApplications();
  ASSERT_EQ(seen.size(), 2);
  // The first copy comes ahead of the window list, named by kName and with this process's pid,
  // since both locks live in the test process.
  EXPECT_EQ(seen[0].processIdentifier, QCoreApplication::applicationPid());
  EXPECT_EQ(seen[0].bundleIdentifier, kName);

  int reopens = 0;
  QObject::connect(&firstView, &platform::SingleInstanceWorkspace::reopenRequested, [&] { ++reopens; });
  std::atomic<int> answer{-1};
  // Activating the first copy's pid goes over the socket, so it runs off the main thread. The wait
  // needs both the answer and the reopen signal, because the signal may be delivered after the
  // client has returned.
  std::thread client([&] { answer = secondView.activate(QCoreApplication::applicationPid()) ? 1 : 0; });
  EXPECT_TRUE(serveUntil([&] { return answer.load() >= 0 && reopens > 0; }));
  client.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(reopens, 1);

  // Other applications still go to the window manager, whose announcements are passed on.
  int activations = 0;
  QObject::connect(&secondView, &platform::Workspace::didActivateApplication, [&] { ++activations; });
  // Pid 31 is not the first copy, so the request goes to the fake window list, which records it,
  // and the window manager's announcement is passed on as didActivateApplication.
  EXPECT_TRUE(secondView.activate(31));
  EXPECT_EQ(windows.activationRequests(), QList<qint64>{31});
  EXPECT_EQ(activations, 1);
}

// A copy started by the desktop entry's "Keyboard Shortcuts" action hands that request over; the
// first copy hears it as such and not as a plain reopen.
TEST(SingleInstanceWorkspace, AKeyboardShortcutsLaunchHandsItsRequestToTheFirstCopy) {
  QTemporaryDir dir;
  platform::SingleInstanceLock first(kName, dir.path());
  platform::SingleInstanceLock second(kName, dir.path());
  platform::testing::FakeWorkspace windows;
  platform::SingleInstanceWorkspace firstView(windows, first, kName, "Zenquill");
  platform::SingleInstanceWorkspace secondView(windows, second, kName, "Zenquill");
  // Without a launch request the first copy hears reopenRequested, as the previous test shows.
  secondView.setLaunchRequest(platform::SingleInstanceLock::Request::openKeyboardShortcuts);
  int reopens = 0;
  int shortcuts = 0;
  QObject::connect(&firstView, &platform::SingleInstanceWorkspace::reopenRequested, [&] { ++reopens; });
  QObject::connect(&firstView, &platform::SingleInstanceWorkspace::keyboardShortcutsRequested, [&] { ++shortcuts; });

  std::atomic<int> answer{-1};
  std::thread client([&] { answer = secondView.activate(QCoreApplication::applicationPid()) ? 1 : 0; });
  // The wait also needs the shortcuts signal; reopens must then still be 0, so one request emits
  // one signal and not both.
  EXPECT_TRUE(serveUntil([&] { return answer.load() >= 0 && shortcuts > 0; }));
  client.join();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(shortcuts, 1);
  EXPECT_EQ(reopens, 0);
}

}  // namespace
}  // namespace zq
