/*
 * Drives the application along its main road. start() writes preferences into a temporary home,
 * binds the dev backend, launches a test editor holding a selected phrase, launches the
 * application, and finds the focused field. After that, fastPolish and reviewAndAccept each reset
 * the field, press a hot key through the probe, and wait on the X server, the application's log
 * lines and the field. Durations come from key-press times, window-mapping times and the arrival
 * stamps of log lines. prescribedWaitsWithin adds up the stretches the log marks as deliberate
 * waits, clipped to each measured span. The cycles use field_ and app_, so start must succeed
 * before either runs.
 */
#include "bench/mainroad/MainRoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>

#include "platform/ax/Attribute.h"
#include "tests/integration/hosts/HostFixture.h"

namespace zq::bench {

namespace {

// resetField compares the field with this text and writes it back only when they differ.
const QString kText = QStringLiteral("Hello there friend, this is some text");
const ax::Range kPhrase{6, 12};  // "there friend"
// How often the loop looks at the X server, the application's output and the field.
constexpr std::chrono::microseconds kPollStep{250};
// Lines of the application's output shown with a failure.
constexpr size_t kFailureTailLines = 25;

// This is written before the application starts, so at start-up it reads the dev environment and
// finds the onboarding and its tooltip already marked as seen.
constexpr char kPreferences[] = R"({"values": {
  "ZQEnvironment": {"type": "string", "value": "dev"},
  "hasSeenOnboarding": {"type": "bool", "value": true},
  "zq.hasSeenPostOnboardingTooltip": {"type": "bool", "value": true}}})";

// A `to` earlier than `from` gives a negative duration.
Seconds between(Clock::time_point from, Clock::time_point to) { return std::chrono::duration_cast<Seconds>(to - from); }

}  // namespace

MainRoad::MainRoad(Field field) : fieldKind_(field) {
  // The lambda reads workspace_ each time it is called, so the accessibility system always gets
  // the frontmost process as it is at that moment.
  system_ = std::make_unique<ax::AtspiSystem>(
      ax::AtspiSystem::Options{[this] { return workspace_.frontmostProcess(); }, {}, {}});
}

MainRoad::~MainRoad() = default;

// Each pass first delivers Qt events, which is when AppProcess reads the application's output,
// then drains the probe, then tests the predicate. The deadline is checked only after the test, so
// even a zero timeout tests the predicate once, and a success on the last pass still counts.
bool MainRoad::serveUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    probe_.drain();
    if (predicate()) return true;
    if (Clock::now() > deadline) return false;
    QThread::usleep(kPollStep.count());
  }
}

// Keeps events and the probe served for the whole duration with nothing to wait for, so output
// lines and X events go on being stamped.
void MainRoad::serveFor(std::chrono::milliseconds duration) {
  serveUntil([] { return false; }, duration);
}

QString MainRoad::failure(const QString& what) const {
  return what + QStringLiteral("\n---- the application's last lines\n") +
         QString::fromUtf8(app_.tail(kFailureTailLines));
}

// The steps run in order and each failure returns its own message. The preferences must exist and
// the backend must be listening before the application starts, because the application reads both
// at start-up.
Expected<bool, QString> MainRoad::start() {
  if (!probe_.isConnected() || !workspace_.isConnected())
    return Unexpected{QStringLiteral("needs an X server with XTest: run under scripts/with-x-session")};
  if (!home_.isValid()) return Unexpected{QStringLiteral("no temporary folder")};
  const QString config = home_.filePath(QStringLiteral("config"));
  QDir().mkpath(config + QStringLiteral("/Zenquill"));
  QFile preferences(config + QStringLiteral("/Zenquill/preferences.json"));
  if (!preferences.open(QIODevice::WriteOnly) || preferences.write(kPreferences) < 0)
    return Unexpected{QStringLiteral("cannot write the preferences")};
  preferences.close();

  QString portError;
  // serveUntil retries the bind until kPortWait runs out, and only the last attempt's error
  // reaches the message.
  const bool bound = serveUntil(
      [&] {
        // A server whose bind failed is not bound again: every attempt gets a fresh one.
        backend_ = std::make_unique<devbackend::DevBackend>();
        const auto started = backend_->start(devbackend::DevBackend::kDefaultPort);
        if (!started) portError = started.error();
        // A failed attempt sleeps kPortRetryStep on top of serveUntil's own poll step, which
        // spaces the retries out.
        if (!started) QThread::msleep(kPortRetryStep.count());
        return bool(started);
      },
      kPortWait);
  if (!bound) return Unexpected{QStringLiteral("the dev backend cannot listen on port 4000: ") + portError};

  // Our test editor exposes its text only with this set when it starts.
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  testsupport::HostProcess::Options options;
  // In this mode the text goes into the multi-line field, that field is focused explicitly, and
  // the editor is told not to report its selection; otherwise the single-line field holds the
  // text.
  if (fieldKind_ == Field::selectionUnreported) {
    options.multi = kText;
    options.focus = testsupport::HostProcess::Field::Multi;
    editor_.setExtraArguments({QStringLiteral("--selection-unreported")});
  } else {
    options.single = kText;
  }
  options.selection = kPhrase;
  if (!editor_.start(testsupport::HostProcess::Toolkit::Qt, options))
    return Unexpected{QStringLiteral("the test editor did not start: ") + editor_.errorOutput()};

  // HOME and every XDG folder point inside the temporary home, so the application finds the
  // preferences written above there.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home_.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), home_.filePath(QStringLiteral("state")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
  if (!app_.start(QStringLiteral(ZQ_APP_PROGRAM), environment))
    return Unexpected{QStringLiteral("the application did not start")};
  // The wait ends on the start-up line or on the process exiting; the second isRunning check turns
  // an exit into a failure rather than a success.
  if (!serveUntil([this] { return !app_.isRunning() || app_.find(0, {"App initialization completed"}); },
                  kStartTimeout) ||
      !app_.isRunning())
    return Unexpected{failure(QStringLiteral("the application did not complete its start-up"))};
  probe_.watchProcess(app_.pid());

  // field_ stays empty unless the editor is frontmost with a focused field, and in that case start
  // fails.
  field_ = testsupport::bringForwardAndFindFocusedField(workspace_, *system_, editor_.pid(),
                                                        testsupport::FocusWait::FocusedFieldAndFrontmost);
  if (!field_) return Unexpected{QStringLiteral("the test editor did not come to the front with its field focused")};
  serveFor(kAfterStartSettle);
  return true;
}

// Puts the text back only when it differs, sets the selection on every call, and keeps activating
// the editor until it is frontmost or kStepTimeout passes.
Expected<bool, QString> MainRoad::resetField() {
  if (field_->copyAttributeValue(ax::Attribute::Value).string() != kText &&
      field_->setAttributeValue(ax::Attribute::Value, kText) != ax::Error::Success)
    return Unexpected{QStringLiteral("cannot put the field's text back")};
  if (field_->setAttributeValue(ax::Attribute::SelectedTextRange, kPhrase) != ax::Error::Success)
    return Unexpected{QStringLiteral("cannot select the phrase again")};
  if (workspace_.frontmostProcess() != editor_.pid() && !serveUntil(
                                                            [this] {
                                                              workspace_.activate(editor_.pid());
                                                              return workspace_.frontmostProcess() == editor_.pid();
                                                            },
                                                            kStepTimeout))
    return Unexpected{QStringLiteral("the test editor is not in front")};
  return true;
}

Seconds MainRoad::prescribedWaitsWithin(size_t from, Clock::time_point begin, Clock::time_point end) const {
  // Each wait runs from the line before it to the line after it.
  struct Wait {
    QByteArrayList opens;
    QByteArrayList closes;
  };
  const Wait waits[] = {
      {{"stage=refocus target="}, {"stage=refocus success"}},
      {{"stage=refocus success"}, {"stage=ax-settle"}},
      {{"stage=fallback-clipboard-workflow start"}, {"stage=fallback-clipboard-workflow finish"}},
  };
  Seconds total{};
  for (const Wait& wait : waits) {
    const AppProcess::Line* opened = app_.find(from, wait.opens);
    if (!opened) continue;
    // Subtracting the line pointers gives the opener's index, so the search for the closer starts
    // at the line after it.
    const size_t after = size_t(opened - app_.first()) + 1;
    const AppProcess::Line* closed = app_.find(after, wait.closes);
    if (!closed) continue;
    const Clock::time_point a = std::max(opened->arrived, begin);
    const Clock::time_point b = std::min(closed->arrived, end);
    if (b > a) total += between(a, b);
  }
  return total;
}

void MainRoad::fillPrescribedWaits(Cycle& cycle, size_t from, Clock::time_point pressed) const {
  // The mapping time is rebuilt as the press time plus the measured duration, which gives the span
  // from press to mapping.
  const Clock::time_point mapped = pressed + std::chrono::duration_cast<Clock::duration>(cycle.hotKeyToWindowMapped);
  cycle.hotKeyToWindowMappedWaits = prescribedWaitsWithin(from, pressed, mapped);
  const AppProcess::Line* focused = app_.find(from, {"[Rewrite] stage=focused"});
  if (focused) {
    // The capture span runs from the focused line's arrival for the measured capture time.
    const Clock::time_point end = focused->arrived + std::chrono::duration_cast<Clock::duration>(cycle.capture);
    cycle.captureWaits = prescribedWaitsWithin(from, focused->arrived, end);
  }
}

// Both lines are searched from the cycle's first index, and capture is the time between their
// arrivals; if either is missing, the cycle fails with the log tail attached.
Expected<Seconds, QString> MainRoad::captureSince(size_t from) {
  const AppProcess::Line* focused = app_.find(from, {"[Rewrite] stage=focused"});
  const AppProcess::Line* captured = focused ? app_.find(from, {"result=success"}) : nullptr;
  if (!focused || !captured) return Unexpected{failure(QStringLiteral("no successful capture"))};
  return between(focused->arrived, captured->arrived);
}

// Returns zero unless the log shows a placement with an unreported selection followed by an
// apply-check line. Otherwise it returns the time between those two lines.
Seconds MainRoad::applyCheckSince(size_t from) const {
  const AppProcess::Line* unreported = app_.find(from, {"stage=apply-place", "selection=unreported"});
  if (!unreported) return Seconds{};
  const size_t after = size_t(unreported - app_.first()) + 1;
  const AppProcess::Line* verdict = app_.find(after, {"stage=apply-check"});
  return verdict ? between(unreported->arrived, verdict->arrived) : Seconds{};
}

Expected<MainRoad::Cycle, QString> MainRoad::fastPolish() {
  if (auto reset = resetField(); !reset) return Unexpected{reset.error()};
  serveFor(kBetweenCycles);
  // The index is taken after the reset and the settling time, so lines from earlier cycles cannot
  // match the searches below.
  const size_t from = app_.lineCount();
  const std::optional<Clock::time_point> pressed = probe_.pressChord({"Super_L", "Shift_L", "c"});
  if (!pressed) return Unexpected{QStringLiteral("no key for Super+Shift+C")};
  Cycle cycle;
  if (!serveUntil([&] { return probe_.firstMappingSince(*pressed).has_value(); }, kStepTimeout))
    return Unexpected{failure(QStringLiteral("no loader window after Super+Shift+C"))};
  cycle.hotKeyToWindowMapped = between(*pressed, *probe_.firstMappingSince(*pressed));
  // Waiting on any completion line and then requiring success=1 tells a failed write apart from a
  // timeout.
  if (!serveUntil([&] { return app_.find(from, {"stage=apply-complete"}); }, kStepTimeout))
    return Unexpected{failure(QStringLiteral("Fast Polish did not complete"))};
  if (!app_.find(from, {"stage=apply-complete success=1"}))
    return Unexpected{failure(QStringLiteral("Fast Polish did not write the rewrite"))};
  const Expected<Seconds, QString> capture = captureSince(from);
  if (!capture) return Unexpected{capture.error()};
  cycle.capture = capture.value();
  cycle.applyCheck = applyCheckSince(from);
  fillPrescribedWaits(cycle, from, *pressed);
  return cycle;
}

// The review part is measured from `from`, and the accept part from acceptFrom.
// acceptToFieldChanged runs to the first poll that sees the field's value differ from `before`, so
// its resolution is one serveUntil pass.
Expected<MainRoad::Cycle, QString> MainRoad::reviewAndAccept() {
  if (auto reset = resetField(); !reset) return Unexpected{reset.error()};
  serveFor(kBetweenCycles);
  const size_t from = app_.lineCount();
  const std::optional<Clock::time_point> pressed = probe_.pressChord({"Super_L", "Shift_L", "x"});
  if (!pressed) return Unexpected{QStringLiteral("no key for Super+Shift+X")};
  Cycle cycle;
  if (!serveUntil([&] { return probe_.firstMappingSince(*pressed).has_value(); }, kStepTimeout))
    return Unexpected{failure(QStringLiteral("no window after Super+Shift+X"))};
  cycle.hotKeyToWindowMapped = between(*pressed, *probe_.firstMappingSince(*pressed));
  if (!serveUntil([&] { return app_.find(from, {"overlay=presented", "phase=review "}); }, kStepTimeout))
    return Unexpected{failure(QStringLiteral("the review window did not show the rewrite"))};
  const Expected<Seconds, QString> capture = captureSince(from);
  if (!capture) return Unexpected{capture.error()};
  cycle.capture = capture.value();
  serveFor(kBeforeAccept);

  const std::optional<QString> before = field_->copyAttributeValue(ax::Attribute::Value).string();
  if (!before) return Unexpected{QStringLiteral("cannot read the field")};
  // Lines logged after the accept key belong to the accept phase, so its completion and apply
  // check are searched from here.
  const size_t acceptFrom = app_.lineCount();
  const std::optional<Clock::time_point> accepted = probe_.pressChord({"Super_L", "Alt_L", "Return"});
  if (!accepted) return Unexpected{QStringLiteral("no key for Super+Alt+Return")};
  std::optional<Clock::time_point> changed;
  if (!serveUntil(
          [&] {
            if (field_->copyAttributeValue(ax::Attribute::Value).string() == before) return false;
            changed = Clock::now();
            return true;
          },
          kStepTimeout))
    return Unexpected{failure(QStringLiteral("the field did not change after Super+Alt+Return"))};
  cycle.acceptToFieldChanged = between(*accepted, *changed);
  // The hot-key and capture waits are searched from the cycle's start, and the accept waits only
  // from the accept key onward.
  fillPrescribedWaits(cycle, from, *pressed);
  cycle.acceptToFieldChangedWaits = prescribedWaitsWithin(acceptFrom, *accepted, *changed);
  if (!serveUntil([&] { return app_.find(acceptFrom, {"stage=apply-complete"}); }, kStepTimeout) ||
      !app_.find(acceptFrom, {"stage=apply-complete success=1"}))
    return Unexpected{failure(QStringLiteral("the accepted rewrite was not written"))};
  cycle.applyCheck = applyCheckSince(acceptFrom);
  return cycle;
}

// Reads VmHWM, the peak resident set size, from /proc. For example, "VmHWM:   204800 kB" is
// trimmed after its label, split to "204800", and divided by 1024 to give 200.0. The result is 0
// when the file cannot be opened or has no such line.
double MainRoad::applicationPeakMegabytes() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(app_.pid()));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmHWM:")) continue;
    return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;  // reported in kB
  }
  return 0;
}

}  // namespace zq::bench
