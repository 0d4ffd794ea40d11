// The real application in a real X session: its start-up lines, a second copy handing over to
// the first, and a quit that waits for unsent usage events no longer than the flush allows.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/preferences/RewriteSchema.h"
#include "platform/foundation/FilePreferences.h"
#include "tests/support/DamagedTableFile.h"
#include "tests/support/SessionBusWithoutAccessibility.h"

namespace {

using namespace std::chrono_literals;

constexpr quint16 kDevBackendPort = 4000;
constexpr int kDamagedHistoryRows = 2000;  // the "dev" environment's fixed origin
constexpr int kStartupLimitMs = 15'000;
constexpr int kSecondCopyLimitMs = 5'000;
constexpr int kQuitLimitMs = 6'000;
constexpr int kPollIntervalMs = 10;

const char kStartedLine[] = "[ZQ-Mac] App initialization started (AppDelegate)";
const char kCompletedLine[] = "[ZQ-Mac] App initialization completed";
const char kReopenLine[] = "[ZQ-Mac] Reopen requested by another copy";
const char kNoAccessibilityBusLine[] =
    "[ZQ-Mac][AX] Accessibility bus unavailable; other applications' text is read through the clipboard";

// Serves this process's event loop until `done` holds or the limit passes.
bool pollUntil(const std::function<bool()>& done, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Serve the loop for a short while (the child's output and our sockets arrive as events).
    QEventLoop loop;
    QTimer::singleShot(kPollIntervalMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// A backend that takes every connection and never answers.
class SilentBackend {
 public:
  bool listen() {
    // The port may be held for a moment by an earlier run; give it a little time.
    const bool ok = pollUntil(
        [this] { return ipv4_.isListening() || ipv4_.listen(QHostAddress::LocalHost, kDevBackendPort); }, 3000);
    ipv6_.listen(QHostAddress::LocalHostIPv6, kDevBackendPort);  // "localhost" may resolve to ::1 first
    for (QTcpServer* server : {&ipv4_, &ipv6_}) {
      QObject::connect(server, &QTcpServer::newConnection, [this, server] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
          QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received_ += socket->readAll().size(); });
          sockets_.emplace_back(socket);
        }
      });
    }
    return ok;
  }
  qint64 bytesReceived() const { return received_; }

 private:
  QTcpServer ipv4_;
  QTcpServer ipv6_;
  std::vector<std::unique_ptr<QTcpSocket>> sockets_;
  qint64 received_ = 0;
};

// One zenquill process with a home of its own (shared by the copies of one test).
class Zenquill {
 public:
  explicit Zenquill(const QString& home, QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
    process_.setProgram(qEnvironmentVariable("ZQ_BINARY_DIR") + "/app/main/zenquill");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.remove("QT_QPA_PLATFORM");
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                     [this] { output_ += QString::fromUtf8(process_.readAllStandardOutput()); });
  }
  ~Zenquill() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }

  bool start() {
    process_.start();
    return process_.waitForStarted(5000);
  }
  QString output() {
    QCoreApplication::processEvents();
    output_ += QString::fromUtf8(process_.readAllStandardOutput());
    return output_;
  }
  QStringList lines() { return output().split('\n', Qt::SkipEmptyParts); }
  bool hasLine(const QString& line) { return lines().contains(line); }
  bool hasLineStarting(const QString& prefix) {
    for (const QString& line : lines()) {
      if (line.startsWith(prefix)) return true;
    }
    return false;
  }
  bool waitForLine(const QString& line, int limitMs) {
    return pollUntil([&] { return hasLine(line); }, limitMs);
  }
  bool isRunning() const { return process_.state() == QProcess::Running; }
  bool waitForExit(int limitMs) {
    return pollUntil([&] { return process_.state() == QProcess::NotRunning; }, limitMs);
  }
  qint64 pid() const { return process_.processId(); }
  int exitCode() const { return process_.exitCode(); }
  QProcess::ExitStatus exitStatus() const { return process_.exitStatus(); }

 private:
  QProcess process_;
  QString output_;
};

class ZenquillProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "run inside scripts/with-x-session";
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("ZQ_BINARY_DIR"));
    ASSERT_TRUE(home_.isValid());
    const QString home = home_.path();
    ASSERT_TRUE(QDir().mkpath(home + "/run"));
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(home + "/.config/Zenquill"));
    // The "dev" environment: the backend is the local port the test listens on.
    QFile preferences(home + "/.config/Zenquill/preferences.json");
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(zq::platform::FilePreferences::encode({{"ZQEnvironment", QString("dev")}}));
  }
  QString home() const { return home_.path(); }

  QTemporaryDir home_;
};

TEST_F(ZenquillProcess, SecondCopyHandsOverToTheFirstAndStopsSilently) {
  SilentBackend backend;
  if (!backend.listen()) GTEST_SKIP() << "port " << kDevBackendPort << " is in use";

  Zenquill first(home());
  ASSERT_TRUE(first.start());
  ASSERT_TRUE(first.waitForLine(kCompletedLine, kStartupLimitMs)) << first.output().toStdString();
  const QStringList lines = first.lines();
  EXPECT_LT(lines.indexOf(kStartedLine), lines.indexOf(kCompletedLine));

  Zenquill second(home());
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(second.start());
  ASSERT_TRUE(second.waitForExit(kSecondCopyLimitMs)) << "the second copy kept running";
  RecordProperty("second_copy_ms", static_cast<int>(clock.elapsed()));
  std::printf("second copy ended after: %lld ms\n", static_cast<long long>(clock.elapsed()));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // It set up nothing, so it has nothing to say.
  EXPECT_TRUE(second.output().isEmpty()) << second.output().toStdString();

  EXPECT_TRUE(first.waitForLine(kReopenLine, kSecondCopyLimitMs)) << first.output().toStdString();
  EXPECT_EQ(first.lines().count(kStartedLine), 1);
}

TEST_F(ZenquillProcess, StartsAndKeepsRunningWithoutAnAccessibilityBus) {
  SilentBackend backend;
  if (!backend.listen()) GTEST_SKIP() << "port " << kDevBackendPort << " is in use";
  zq::testsupport::SessionBusWithoutAccessibility bus;
  ASSERT_TRUE(bus.start());

  Zenquill app(home(), bus.environment());
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.waitForLine(kCompletedLine, kStartupLimitMs)) << app.output().toStdString();
  QTest::qWait(1000);
  EXPECT_TRUE(app.isRunning()) << "ended with " << app.exitCode();
  EXPECT_EQ(app.lines().count(kNoAccessibilityBusLine), 1) << app.output().toStdString();
}

TEST_F(ZenquillProcess, QuitWaitsForUnsentEventsAtMostThreeSeconds) {
  SilentBackend backend;
  if (!backend.listen()) GTEST_SKIP() << "port " << kDevBackendPort << " is in use";

  Zenquill app(home());
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(app.waitForLine(kCompletedLine, kStartupLimitMs)) << app.output().toStdString();
  // The launch event is on its way and will never be answered.
  ASSERT_TRUE(pollUntil([&] { return backend.bytesReceived() > 0; }, 5000));

  // A window of ours coming to the front is a new application for it: one more event, which
  // queues behind the unanswered one.
  QWidget window;
  window.setWindowTitle("zenquill focus target");
  window.resize(240, 120);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
  window.activateWindow();
  ASSERT_TRUE(pollUntil([&] { return app.hasLineStarting("[ZQ-Mac] Frontmost app changed to: "); }, 5000))
      << app.output().toStdString();
  EXPECT_TRUE(app.hasLineStarting("[ZQ-Mac][Focus] App activated: "));
  pollUntil([] { return false; }, 300);  // the event reaches the queue on a later turn

  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGTERM), 0);
  ASSERT_TRUE(app.waitForExit(kQuitLimitMs)) << "still running after SIGTERM";
  const qint64 elapsed = clock.elapsed();
  RecordProperty("quit_after_sigterm_ms", static_cast<int>(elapsed));
  std::printf("quit after SIGTERM: %lld ms\n", static_cast<long long>(elapsed));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
  // Bounded by the flush: held for its 3.0 s, then let go with the queued events dropped.
  EXPECT_GE(elapsed, 2'500);
  EXPECT_LE(elapsed, 4'500);
  EXPECT_TRUE(app.hasLineStarting("[ZQ-Mac][Telemetry] Dropping queued events at quit")) << app.output().toStdString();
}

// A history file whose table hands rows back out of order next to an unreadable page, opened
// by the Activity window at launch: the repair finishes, keeping every row off that page and the
// damaged file aside as it was, and SIGTERM then ends the program (it used to spin on the repair
// for good, and quitting waited on it).
TEST_F(ZenquillProcess, ADamagedHistoryIsRepairedAndSigtermStillEndsTheProgram) {
  SilentBackend backend;
  if (!backend.listen()) GTEST_SKIP() << "port " << kDevBackendPort << " is in use";
  QFile preferences(home() + "/.config/Zenquill/preferences.json");
  ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
  preferences.write(zq::platform::FilePreferences::encode(
      {{"ZQEnvironment", QString("dev")}, {"hasSeenOnboarding", true}, {"zq.hasSeenPostOnboardingTooltip", true}}));
  preferences.close();
  const QString folder = home() + "/.local/share/Zenquill";
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + "/rewrites.sqlite";
  {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(zq::rewriteschema::kCreateTable);
    // As the store leaves it: the listing index tells how many rows there were.
    db.exec(std::string("CREATE INDEX ") + zq::rewriteschema::kListingIndex + " ON rewrites (appliedAt)");
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
                             "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText) "
                             "VALUES ('2026-01-01T00:00:00Z', 'host', 'u', ?, 'rewrite')");
    for (int i = 0; i < kDamagedHistoryRows; ++i) {
      insert.bind(1, QString(" filler").repeated(30).toStdString());
      insert.exec();
      insert.reset();
    }
    db.exec("UPDATE sqlite_sequence SET seq = 4611686018427387904 WHERE name = 'rewrites'");
    transaction.commit();
  }
  zq::testsupport::DamagedTableFile file(path);
  file.shuffleCells(zq::testsupport::DamagedTableFile::kTableLeafPage, 7);
  const auto leaves = file.pages(zq::testsupport::DamagedTableFile::kTableLeafPage);
  ASSERT_GT(leaves.size(), 2u);
  const int unreadable = leaves[leaves.size() / 2];
  const int lost = static_cast<int>(file.rowIds(unreadable).size());
  file.garble(unreadable);
  ASSERT_TRUE(file.save());
  const QByteArray damaged = file.bytes();

  Zenquill app(home());
  ASSERT_TRUE(app.start());
  const QString kept = QStringLiteral("[ZQ-Mac][LocalRewriteStore] Kept damaged database aside as %1%2")
                           .arg(path, QLatin1String(".damaged-"));
  ASSERT_TRUE(pollUntil([&] { return app.hasLineStarting(kept); }, kStartupLimitMs)) << app.output().toStdString();
  const QStringList repaired = app.lines().filter(kept);
  ASSERT_EQ(repaired.size(), 1);
  EXPECT_TRUE(repaired[0].endsWith(
      QStringLiteral("; copied %1 readable rows, %2 could not be read").arg(kDamagedHistoryRows - lost).arg(lost)))
      << repaired[0].toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(app.pid()), SIGTERM), 0);
  ASSERT_TRUE(app.waitForExit(kQuitLimitMs)) << "still running after SIGTERM";
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);

  // What the repair left: the rebuilt history with every row off the unreadable page, and the
  // damaged file as it was.
  SQLite::Database history(path.toStdString(), SQLite::OPEN_READONLY);
  EXPECT_EQ(history.execAndGet("PRAGMA quick_check").getString(), "ok");
  EXPECT_EQ(history.execAndGet("SELECT count(*) FROM rewrites").getInt(), kDamagedHistoryRows - lost);
  const QStringList aside = QDir(folder).entryList({"rewrites.sqlite.damaged-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  QFile keptAside(folder + "/" + aside[0]);
  ASSERT_TRUE(keptAside.open(QIODevice::ReadOnly));
  EXPECT_EQ(keptAside.readAll(), damaged);
}

}  // namespace
