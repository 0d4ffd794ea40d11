/*
 * Measures the CPU an idle editor and the real application spend, by sampling each process before
 * and after a fixed window. run drives the steps in order. It brings up the dev backend, then
 * starts the editor with a field selected and brings it forward. Next it measures the editor on
 * its own, then starts the application in a temporary home, brings the editor forward again and
 * measures both. Every wait is served by waitUntil, which keeps the Qt event loop turning. The
 * application's merged output goes to app.log in the temporary home, which is read both to follow
 * its start-up and to explain failures.
 */
#include "bench/popover/IdleSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "bench/popover/ProcessCpu.h"
#include "platform/ax/Attribute.h"
#include "tests/integration/hosts/HostFixture.h"

namespace zq::bench {

namespace {

using Clock = std::chrono::steady_clock;

const QString kSingle = QStringLiteral("single");
const QString kText = QStringLiteral("The quick brown fox\njumps over the lazy dog");
const ax::Range kSelection{4, 15};  // "quick brown fox"

constexpr char kPreferences[] = R"({"values": {
  "ZQEnvironment": {"type": "string", "value": "dev"},
  "hasSeenOnboarding": {"type": "bool", "value": true},
  "zq.hasSeenPostOnboardingTooltip": {"type": "bool", "value": true}}})";

// The pointer rests in a corner, away from the editor's text and from our windows.
void parkPointer() { QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "1", "1"}); }

}  // namespace

IdleSession::IdleSession() {
  // The frontmost-process callback reads workspace_ through this, so it stays valid only as long
  // as the session.
  system_ = std::make_unique<ax::AtspiSystem>(
      ax::AtspiSystem::Options{[this] { return workspace_.frontmostProcess(); }, {}, {}});
}

IdleSession::~IdleSession() {
  // An application that never started, or has already exited, needs no stopping; otherwise it gets
  // a terminate, and a kill if it is still running after kStopTimeoutMs.
  if (application_.state() == QProcess::NotRunning) return;
  application_.terminate();
  if (!application_.waitForFinished(kStopTimeoutMs)) {
    application_.kill();
    application_.waitForFinished(kStopTimeoutMs);
  }
}

void IdleSession::waitFor(std::chrono::milliseconds duration) {
  // A predicate that never holds turns this into an event-serving sleep that may overshoot by up
  // to one kWaitStep.
  waitUntil([] { return false; }, duration);
}

bool IdleSession::waitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    // Events are served before the predicate is tested, so even a zero time-out serves and checks
    // once.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (predicate()) return true;
    if (Clock::now() >= deadline) return false;
    QThread::msleep(kWaitStep.count());
  }
}

QString IdleSession::failure(const QString& what) const {
  QFile log(home_.filePath(QStringLiteral("app.log")));
  // Only the last 4000 bytes of the log are kept, enough to show the application's final lines.
  const QByteArray tail = log.open(QIODevice::ReadOnly) ? log.readAll().right(4000) : QByteArray();
  return what + QStringLiteral("\n---- the application's last output\n") + QString::fromUtf8(tail);
}

bool IdleSession::applicationLogged(const QByteArray& text) const {
  QFile log(home_.filePath(QStringLiteral("app.log")));
  // The whole log is read again on every call, and each wait step calls this.
  return log.open(QIODevice::ReadOnly) && log.readAll().contains(text);
}

Expected<bool, QString> IdleSession::startBackend() {
  QString portError;
  const bool bound = waitUntil(
      [&] {
        // A server whose bind failed is not bound again: every attempt gets a fresh one.
        backend_ = std::make_unique<devbackend::DevBackend>();
        // Retries come every kWaitStep until kPortWait runs out; portError keeps the last
        // attempt's reason.
        const auto started = backend_->start(devbackend::DevBackend::kDefaultPort);
        if (!started) portError = started.error();
        return bool(started);
      },
      kPortWait);
  if (!bound) return Unexpected{QStringLiteral("the dev backend cannot listen on port 4000: ") + portError};
  return true;
}

Expected<bool, QString> IdleSession::startEditor(testsupport::HostProcess::Toolkit toolkit) {
  // Our Qt editor exposes its text only with this set when it starts.
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  testsupport::HostProcess::Options options;
  options.single = kSingle;
  options.multi = kText;
  options.focus = testsupport::HostProcess::Field::Multi;
  options.selection = kSelection;
  if (!editor_.start(toolkit, options))
    return Unexpected{QStringLiteral("the test editor did not start: ") + editor_.errorOutput()};
  return bringEditorForward();
}

Expected<bool, QString> IdleSession::bringEditorForward() {
  const ax::ElementRef field = testsupport::bringForwardAndFindFocusedField(
      workspace_, *system_, editor_.pid(), testsupport::FocusWait::FocusedFieldAndFrontmost);
  if (!field) return Unexpected{QStringLiteral("the test editor did not come to the front with its field focused")};
  // The field must still hold exactly kSelection; a different range means a later step would
  // measure the wrong state.
  if (field->copyAttributeValue(ax::Attribute::SelectedTextRange).range() != kSelection)
    return Unexpected{QStringLiteral("the editor's field lost its selection")};
  parkPointer();
  return true;
}

Expected<bool, QString> IdleSession::startApplication() {
  const QString config = home_.filePath(QStringLiteral("config"));
  // The preferences go under the XDG_CONFIG_HOME set below, so the application sees the dev
  // environment with onboarding already seen.
  QDir().mkpath(config + QStringLiteral("/Zenquill"));
  QFile preferences(config + QStringLiteral("/Zenquill/preferences.json"));
  if (!preferences.open(QIODevice::WriteOnly) || preferences.write(kPreferences) < 0)
    return Unexpected{QStringLiteral("cannot write the preferences")};
  preferences.close();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home_.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), home_.filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
  application_.setProcessEnvironment(environment);
  // Into a file, as the end-to-end tests do: nothing of this program serves the pipe meanwhile.
  application_.setProcessChannelMode(QProcess::MergedChannels);
  // Writing to a file rather than a pipe means no read is needed while this program sleeps between
  // steps.
  application_.setStandardOutputFile(home_.filePath(QStringLiteral("app.log")));
  application_.start(QStringLiteral(ZQ_APP_PROGRAM), {});
  if (!application_.waitForStarted()) return Unexpected{QStringLiteral("the application did not start")};
  const bool followedUp = waitUntil(
      [this] { return application_.state() != QProcess::Running || applicationLogged("Checking Onboarding Status"); },
      kStartTimeout);
  if (!followedUp || application_.state() != QProcess::Running)
    return Unexpected{failure(QStringLiteral("the application did not run its launch follow-up"))};
  // The result is ignored: if the line never arrives, the session goes on after
  // kSelfActivationWait.
  waitUntil([this] { return applicationLogged("App became active"); }, kSelfActivationWait);
  return true;
}

Expected<IdleSession::Figures, QString> IdleSession::run(testsupport::HostProcess::Toolkit toolkit) {
  if (!workspace_.isConnected())
    return Unexpected{QStringLiteral("needs an X server with a window manager: run under scripts/with-x-session")};
  if (!home_.isValid()) return Unexpected{QStringLiteral("no temporary folder")};
  if (auto started = startBackend(); !started) return Unexpected{started.error()};
  if (auto started = startEditor(toolkit); !started) return Unexpected{started.error()};

  Figures figures;
  figures.window = kIdleWindow;
  // The editor on its own.
  waitFor(kQuietBeforeWindow);
  const std::optional<CpuSample> aloneBefore = sampleProcess(editor_.pid());
  waitFor(kIdleWindow);
  const std::optional<CpuSample> aloneAfter = sampleProcess(editor_.pid());
  if (!aloneBefore || !aloneAfter) return Unexpected{QStringLiteral("the editor stopped")};
  // Each figure is taken from two samples kIdleWindow apart, so it is a share of one core over
  // that window.
  figures.editorAloneCorePercent = corePercent(*aloneBefore, *aloneAfter, kIdleWindow);

  // The same with the application running and the editor in front again.
  if (auto started = startApplication(); !started) return Unexpected{started.error()};
  // The application activates itself after start-up, so the editor is brought forward again and
  // its selection checked once more.
  if (auto forward = bringEditorForward(); !forward) return Unexpected{failure(forward.error())};
  waitFor(kQuietBeforeWindow);
  const std::optional<CpuSample> editorBefore = sampleProcess(editor_.pid());
  const std::optional<CpuSample> applicationBefore = sampleProcess(application_.processId());
  waitFor(kIdleWindow);
  const std::optional<CpuSample> editorAfter = sampleProcess(editor_.pid());
  const std::optional<CpuSample> applicationAfter = sampleProcess(application_.processId());
  if (!editorBefore || !editorAfter) return Unexpected{QStringLiteral("the editor stopped")};
  if (!applicationBefore || !applicationAfter) return Unexpected{failure(QStringLiteral("the application stopped"))};
  // If another window took the front during the window, the figures would not describe the
  // intended idle state.
  if (workspace_.frontmostProcess() != editor_.pid())
    return Unexpected{failure(QStringLiteral("the editor did not stay in front"))};
  figures.editorCorePercent = corePercent(*editorBefore, *editorAfter, kIdleWindow);
  figures.applicationCorePercent = corePercent(*applicationBefore, *applicationAfter, kIdleWindow);
  figures.applicationWakeupsPerSecond =
      double(applicationAfter->contextSwitches - applicationBefore->contextSwitches) / double(kIdleWindow.count());
  return figures;
}

}  // namespace zq::bench
