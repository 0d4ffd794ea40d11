/*
 * Drives the feedback window controller end to end on virtual time. Each test opens a controller
 * through WindowTest::open, acts on its panel or window, then checks several things: the ordered
 * call log shared with the fixture, the recorded usage events, the activation policy and what a
 * loopback HTTP server received. Posting is asynchronous, so tests pump the Qt loop and the
 * virtual scheduler together until the request arrives. Failure paths call the sender directly and
 * are judged only by what reaches stdout. A last test sends through an in-process dev backend and
 * reads the stored feedback back over HTTP.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <QCloseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTcpServer>
#include <QTest>

#include "app/actionmenu/submenus/FeedbackCategoryMenu.h"
#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/SubmenuChrome.h"
#include "app/backend/BackendAPI.h"
#include "app/backend/BackendEnvironment.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/feedback/FeedbackSender.h"
#include "app/feedback/SendFeedbackPanel.h"
#include "app/feedback/SendFeedbackWindow.h"
#include "app/feedback/SendFeedbackWindowController.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/ui/StyledButton.h"
#include "platform/desktop/Panels.h"
#include "platform/testing/FakeNetworkPath.h"
#include "tests/app/backend/TaskRunner.h"
#include "tests/app/feedback/FeedbackFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/StdoutCapture.h"
#include "tools/dev-backend/DevBackend.h"

namespace zq {
namespace {

using feedbacktest::FeedbackFixture;
using Policy = platform::ActivationPolicy::Policy;
using testsupport::pumpUntil;
using testsupport::StdoutCapture;

// Expected client bundleId when no host app is in front, since the client object falls back to it.
const QString kOwnBundleID = QStringLiteral("ai.zenquill.mac");

// The activation policy, written into the fixture's call log.
struct LoggedPolicy final : platform::ActivationPolicy {
  explicit LoggedPolicy(QStringList& calls) : calls(calls) {}
  Policy activationPolicy() const override { return policy; }
  // Logs every change, even to the same value, so tests can assert exactly when the controller
  // switches and restores the policy.
  void setActivationPolicy(Policy next) override {
    policy = next;
    calls << (next == Policy::regular ? QStringLiteral("policy regular") : QStringLiteral("policy accessory"));
  }
  QStringList& calls;
  // Starts as accessory, so opening is expected to log "policy regular" and closing to log "policy
  // accessory".
  Policy policy = Policy::accessory;
};

// The window with a real backend client on virtual time, talking to a loopback server.
class WindowTest : public ::testing::Test, public FeedbackFixture {
 protected:
  WindowTest() {
    api.network().setProxy(QNetworkProxy::NoProxy);
    network.setProxy(QNetworkProxy::NoProxy);
    pointBackendAt(QString::fromStdString(server.origin()));
    server.setResponder([](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"status":"received"})", "application/json");
    });
  }
  // Clears the process-wide override so later tests use the normal backend URL.
  ~WindowTest() override { BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt); }

  static void pointBackendAt(const QString& origin) { BackendEnvironment::setBaseURLOverrideForTesting(QUrl(origin)); }

  // Services come from the fixture, with the logging policy and this test's API swapped in. The
  // close callback writes onWindowClose into the same log as the policy and events, so their
  // relative order can be checked.
  std::unique_ptr<SendFeedbackWindowController> open(FeedbackCategory category) {
    SendFeedbackWindowServices s = services();
    s.activationPolicy = &policy;
    s.backend = [this] { return &api; };
    auto controller = std::make_unique<SendFeedbackWindowController>(
        category, [this] { calls << QStringLiteral("onWindowClose"); }, std::move(s));
    controller->show();
    // Drains the virtual main queue so anything show() scheduled there has happened before the
    // test inspects the window.
    platform.scheduler.runPending();
    return controller;
  }
  // Serves the loop and the virtual main queue until the predicate holds.
  bool serveUntil(const std::function<bool()>& predicate) {
    // pumpUntil spins the real Qt loop, where network replies arrive, and each turn also drains
    // the virtual scheduler so work the API scheduled on it advances.
    return pumpUntil([&] {
      platform.scheduler.runPending();
      return predicate();
    });
  }
  QString installId() { return ClientMetadata::current(platform.preferences).installId; }

  testsupport::LocalHttpServer server;
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager network;
  // The monitor watches the fake path, so tests switch connectivity with path.deliver.
  NetworkStatusMonitor monitor{platform.scheduler, path, network, [] { return QUrl("http://127.0.0.1:9/"); }};
  // Declared after the monitor it points to, so it is built after it and destroyed before it.
  BackendAPI api{platform.scheduler, platform.preferences, &monitor};
  LoggedPolicy policy{calls};
};

TEST_F(WindowTest, ShowsATitledWindowAboveOthersWithOnlyACloseButton) {
  auto controller = open(FeedbackCategory::support);
  SendFeedbackWindow& window = controller->window();
  EXPECT_TRUE(controller->isShown());
  EXPECT_EQ(window.windowTitle(), "Send Feedback");
  EXPECT_EQ(window.size(), QSize(320, 240));
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "a fixed client area";
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowDoesNotAcceptFocus) << "the form takes the keyboard";
  EXPECT_EQ(platform::Panels::styleOf(window).level, 101);
  EXPECT_EQ(controller->category(), FeedbackCategory::support);
  // Opening changes the policy once, from accessory to regular, and keeps the old value for
  // restoring on close.
  EXPECT_EQ(calls, QStringList({"policy regular"}));
  EXPECT_EQ(controller->previousActivationPolicy(), Policy::accessory);
  EXPECT_EQ(window.focusWidget(), controller->panel().editor()) << "ready to type at once";
}

TEST_F(WindowTest, SendClosesAtOnceThenPostsTheMessageExactlyAsTyped) {
  const struct {
    const char* name;
    FeedbackCategory category;
    QString message;
    bool hostInFront;
  } rows[] = {
      {"emoji and line breaks", FeedbackCategory::bug,
       QStringLiteral("Crash when I paste 🎉👩‍💻\nsecond line\n\n  \"quoted\" \\ tab\t"), true},
      {"empty", FeedbackCategory::feature, QString(), true},
      {"blank without a host", FeedbackCategory::support, QStringLiteral("  \n "), false},
      {"tweak without a host", FeedbackCategory::tweak, QStringLiteral("Make the tip shorter"), false},
  };
  // Rows cover emoji and control characters, an empty and a whitespace-only message, and both a
  // host in front and none. With no host, the host name becomes Current Application and the client
  // bundle id becomes kOwnBundleID.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    calls.clear();
    sent.clear();
    workspace.bringToFront(0);
    if (row.hostInFront) putInFront(31, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"));
    const int before = server.requestCount();
    StdoutCapture out;
    auto controller = open(row.category);
    controller->panel().editor()->setPlainText(row.message);
    // A tooltip and another tour are active before sending, so the expected log shows sending
    // dismisses both ahead of the close.
    startOtherTour();
    ASSERT_TRUE(showTooltip());
    // Cleared again so the log holds only what the click causes.
    calls.clear();
    QTest::mouseClick(controller->panel().sendButton(), Qt::LeftButton);

    // Closed at once: the close event with the host, the creator told, the policy put back.
    EXPECT_FALSE(controller->window().isVisible());
    EXPECT_EQ(calls,
              QStringList({"event send_feedback_window_send_feedback_pressed", "tooltip dismissed", "other tour ended",
                           "event send_feedback_window_close_pressed", "onWindowClose", "policy accessory"}));
    const std::optional<QString> host =
        row.hostInFront ? std::optional<QString>(QStringLiteral("org.example.Mail")) : std::nullopt;
    const QString hostName = row.hostInFront ? QStringLiteral("Mail") : QStringLiteral("Current Application");
    // The second of the two recorded events carries the host but no properties.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[1].properties.isEmpty());
    EXPECT_EQ(sent[1].hostBundleId, host);
    EXPECT_EQ(sent[1].hostName, hostName);
    EXPECT_EQ(server.requestCount(), before) << "posted after the window closed";

    // Only now is the loop pumped, which lets the deferred POST go out.
    ASSERT_TRUE(serveUntil([&] { return server.requestCount() == before + 1; }));
    const testsupport::LocalHttpServer::Seen request = server.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/feedback");
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    // Compared as UTF-8 bytes so emoji, the joiner inside the emoji sequence, tabs, quotes and
    // backslashes must survive JSON encoding unchanged.
    EXPECT_EQ(body.value("message").toString().toUtf8(), row.message.toUtf8()) << "byte for byte";
    EXPECT_EQ(body.value("category").toString(), feedbackCategoryRawValue(row.category));
    // hostBundleId is added only when a host was in front; the other three keys are expected in
    // every row.
    QJsonObject properties{{"source", "macos_feedback_panel"}, {"hostName", hostName}, {"userId", installId()}};
    if (host) properties.insert("hostBundleId", *host);
    EXPECT_EQ(body.value("properties").toObject(), properties);
    const QJsonObject client = body.value("client").toObject();
    EXPECT_EQ(client.value("bundleId").toString(), host.value_or(kOwnBundleID));
    EXPECT_EQ(client.value("bundleName").toString(), hostName);
    EXPECT_EQ(client.value("installId").toString(), installId());

    controller.reset();
    // Runs the loop for 50 ms with a predicate that never holds, giving the reply and any logging
    // time to finish before stdout is read.
    pumpUntil([] { return false; }, std::chrono::milliseconds(50));
    const QString printed = out.text();
    EXPECT_FALSE(printed.contains(FeedbackSender::kFailurePrefix)) << printed.toStdString();
    // Skipped for blank messages, whose leading whitespace would match almost any log.
    if (!row.message.trimmed().isEmpty()) {
      EXPECT_FALSE(printed.contains(row.message.left(12))) << "the message never reaches the log";
    }
  }
}

// Each failure kind must print exactly one tagged line that starts with the failure prefix, adds a
// description, and never contains the message.
TEST_F(WindowTest, EachFailureIsOneLineWithoutTheMessage) {
  const QString message = QStringLiteral("My secret complaint 🎉");
  const UsageEventReporter::Host host{QStringLiteral("org.example.Mail"), QStringLiteral("Mail")};
  enum class Kind { serverError, noReply, noNetwork };
  for (const Kind kind : {Kind::serverError, Kind::noReply, Kind::noNetwork}) {
    SCOPED_TRACE(int(kind));
    // Declared per iteration and used only for noNetwork, to borrow a free port.
    QTcpServer closed;
    if (kind == Kind::serverError) server.script({500}, 500);
    if (kind == Kind::noReply) server.hang();
    if (kind == Kind::noNetwork) {
      // A port nobody listens on, and no usable path.
      ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
      const quint16 port = closed.serverPort();
      // Closing frees the port again, so nothing accepts connections on it.
      closed.close();
      pointBackendAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
      path.deliver(platform::NetworkPath::Status::Unsatisfied);
    }
    const int before = server.requestCount();
    StdoutCapture out;
    // The coroutine lambda is invoked at once and takes its arguments by value, so they live in
    // its frame for the whole send.
    auto sending = testsupport::launch([](BackendAPI& api, QString m, UsageEventReporter::Host h) -> QCoro::Task<bool> {
      co_await FeedbackSender::send(api, FeedbackCategory::bug, std::move(m), std::move(h));
      co_return true;
    }(api, message, host));
    if (kind == Kind::noReply) {
      ASSERT_TRUE(serveUntil([&] { return server.requestCount() == before + 1; }));
      // With the request already at the hanging server, virtual time stops 1 ms short of the
      // feedback timeout. After a real 50 ms pump the send must still be pending, and the last
      // millisecond makes it time out.
      platform.scheduler.advance(BackendAPI::kFeedbackTimeout - platform::Millis(1));
      pumpUntil([] { return false; }, std::chrono::milliseconds(50));
      EXPECT_FALSE(sending->done()) << "still waiting just before 10 s";
      platform.scheduler.advance(platform::Millis(1));
    }
    ASSERT_TRUE(serveUntil([&] { return sending->done(); }));
    QStringList failures;
    const QString printed = out.text();
    // Only lines with the feedback tag count, so other stdout output cannot break the one-line
    // check.
    for (const QString& line : printed.split('\n')) {
      if (line.contains(QStringLiteral("[ZQ-Mac][Feedback]"))) failures << line;
    }
    ASSERT_EQ(failures.size(), 1) << printed.toStdString();
    EXPECT_TRUE(failures[0].startsWith(FeedbackSender::kFailurePrefix)) << failures[0].toStdString();
    EXPECT_GT(failures[0].size(), FeedbackSender::kFailurePrefix.size()) << "with the error's description";
    EXPECT_FALSE(printed.contains(QStringLiteral("secret"))) << printed.toStdString();
    // Restores the server, the URL and the network path so the next kind starts from a working
    // setup.
    server.release();
    pointBackendAt(QString::fromStdString(server.origin()));
    path.deliver(platform::NetworkPath::Status::Satisfied);
  }
}

TEST_F(WindowTest, CloseButtonAloneSendsOnlyTheCloseEventOnce) {
  putInFront(31, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"));
  auto controller = open(FeedbackCategory::bug);
  controller->panel().editor()->setPlainText(QStringLiteral("never sent"));
  calls.clear();
  // The window manager's close button.
  QCloseEvent closing;
  // Delivered as the window manager's close button would, then hidden as the window manager would
  // hide it.
  QApplication::sendEvent(&controller->window(), &closing);
  controller->window().hide();
  controller->close();  // again: nothing more
  EXPECT_EQ(calls, QStringList({"event send_feedback_window_close_pressed", "onWindowClose", "policy accessory"}))
      << "no tooltip or tour to end";
  EXPECT_EQ(sent.back().hostBundleId, "org.example.Mail");
  EXPECT_EQ(sent.back().hostName, "Mail");
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  // The typed text is dropped: nothing is posted even after 100 ms of pumping.
  EXPECT_EQ(server.requestCount(), 0);
  EXPECT_FALSE(controller->isShown());
  // The saved policy is cleared once restored, so the optional is empty.
  EXPECT_FALSE(controller->previousActivationPolicy());
}

TEST_F(WindowTest, ClosingEndsTheCategoryMenuTheTooltipAndTheTour) {
  auto controller = open(FeedbackCategory::bug);
  controller->panel().pressHelp();
  // A zero advance lets the tour's first step present its tooltip.
  advance(platform::Millis(0));
  ASSERT_EQ(shownTooltip(), "Send Feedback 1 / 2");
  ASSERT_TRUE(chains.activeChainID());
  controller->panel().pressCategory();
  ASSERT_TRUE(controller->panel().isCategoryMenuOpen());
  controller->close();
  EXPECT_FALSE(controller->panel().isCategoryMenuOpen());
  EXPECT_FALSE(controller->panel().controllers().category.window());
  EXPECT_FALSE(tooltips.isPresented());
  EXPECT_FALSE(chains.activeChainID());
  // After 500 ms of virtual time still nothing shows, so the chain was cancelled, not just its
  // current tooltip hidden.
  advance(platform::Millis(500));
  EXPECT_EQ(shownTooltip(), "") << "no later step of the tour shows";
  EXPECT_TRUE(showTooltip()) << "the manager still works";
}

TEST_F(WindowTest, CentredInTheVisibleFrameOfItsScreen) {
  // One screen, with a 30 px panel at the top.
  auto one = open(FeedbackCategory::bug);
  EXPECT_EQ(one->window().geometry(), QRect(480, 295, 320, 240));
  const QString own = one->window().screen()->name();
  one.reset();

  // Two: the window's own screen wins over the main one.
  screens.clear();
  screens.addScreen(QStringLiteral("left"), QRect(0, 0, 1280, 800));
  screens.addScreen(own, QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1040));
  auto two = open(FeedbackCategory::bug);
  // Centred in its own screen's visible frame, 1920 by 1040 at x 1280. That gives x = 1280 + (1920
  // - 320) / 2 = 2080 and y = (1040 - 240) / 2 = 400.
  EXPECT_EQ(two->window().geometry(), QRect(1280 + 800, 400, 320, 240));
  // An unknown name falls back to the main screen, here left at 1280 by 800, giving (1280 - 320) /
  // 2 = 480 and (800 - 240) / 2 = 280.
  EXPECT_EQ(SendFeedbackWindowController::centredFrame(screens, QStringLiteral("elsewhere"), QSize(320, 240)),
            QRect(480, 280, 320, 240))
      << "an unknown screen: the main one";
  two.reset();

  // None: shown where it was put, nothing computed.
  screens.clear();
  // With no screens there is nothing to centre in, whether or not a screen name is given.
  EXPECT_EQ(SendFeedbackWindowController::centredFrame(screens, own, QSize(320, 240)), std::nullopt);
  EXPECT_EQ(SendFeedbackWindowController::centredFrame(screens, std::nullopt, QSize(320, 240)), std::nullopt);
  // Showing still works without screens; the window keeps the position it already had.
  auto none = open(FeedbackCategory::bug);
  EXPECT_TRUE(none->isShown());
}

TEST(FeedbackDevBackend, SentFeedbackIsReceived) {
  devbackend::DevBackend backend;
  // Port 0 lets the dev backend bind any free port, which start reports back.
  const int port = backend.start(0).value();
  FeedbackFixture f;
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager network;
  NetworkStatusMonitor monitor{f.platform.scheduler, path, network, [] { return QUrl("http://127.0.0.1:9/"); }};
  BackendAPI api{f.platform.scheduler, f.platform.preferences, &monitor};
  api.network().setProxy(QNetworkProxy::NoProxy);
  BackendEnvironment::setBaseURLOverrideForTesting(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
  f.putInFront(31, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"));
  SendFeedbackWindowServices s = f.services();
  s.backend = [&api] { return &api; };
  // An empty close callback, since this test does not track closing.
  SendFeedbackWindowController controller(FeedbackCategory::feature, {}, s);
  controller.show();
  f.platform.scheduler.runPending();
  const QString message = QStringLiteral("Please add a dark tray icon 🌙\nThanks");
  controller.panel().editor()->setPlainText(message);
  StdoutCapture out;
  controller.panel().pressSend();

  httplib::Client client("127.0.0.1", port);
  QJsonArray received;
  // Each turn polls the dev backend's stored feedback, while also running the virtual scheduler,
  // until one entry arrives.
  ASSERT_TRUE(pumpUntil([&] {
    f.platform.scheduler.runPending();
    const auto answer = client.Get("/dev/feedback");
    if (answer && answer->status == 200)
      received = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).array();
    return !received.isEmpty();
  }));
  // Extra pumping so a failure line, if one were printed, would already be in the capture.
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_FALSE(out.text().contains(FeedbackSender::kFailurePrefix));
  ASSERT_EQ(received.size(), 1);
  const QJsonObject body = received[0].toObject();
  EXPECT_EQ(body.value("message").toString(), message);
  EXPECT_EQ(body.value("category").toString(), "Feature");
  EXPECT_EQ(body.value("properties").toObject().value("hostBundleId").toString(), "org.example.Mail");
  EXPECT_EQ(body.value("properties").toObject().value("source").toString(), "macos_feedback_panel");
  // Reset by hand because this plain test has no fixture destructor to do it.
  BackendEnvironment::setBaseURLOverrideForTesting(std::nullopt);
  backend.stop();
}

}  // namespace
}  // namespace zq
