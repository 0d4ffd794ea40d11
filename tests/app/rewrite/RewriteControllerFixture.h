/*
 * Builds a RewriteController for tests on top of the overlay fixture's real overlay engine, fake
 * accessibility tree, workspace and virtual-time scheduler, and replaces every other service with
 * a lambda that reads a public field or records into one. Tests set fields such as captures,
 * writeResults, pathOnline or provider->results, call polish() and then drive time with runAll()
 * or the scheduler. Afterwards they inspect calls, written, events and the review window's model.
 * SetUp resets all of this state and rebuilds the controller, because table rows reuse one fixture
 * object. The editor's field holds "A bcd efg" with "bcd" selected.
 */
#pragma once

#include <QMap>
#include <QStringList>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/rewrite/AISuggestionsProvider.h"
#include "app/rewrite/RewriteController.h"
#include "app/rewrite/UndoManagerService.h"
#include "platform/testing/FakeAxElement.h"
#include "platform/testing/FakeKeyboardSynth.h"
#include "platform/testing/FakePasteboard.h"
#include "tests/app/rewrite/OverlayFixture.h"
#include "tests/support/StdoutCapture.h"

namespace zq::testsupport {

// A provider that answers a scripted result after a delay on virtual time.
class ScriptedProvider final : public AISuggestionsProvider {
 public:
  explicit ScriptedProvider(platform::Scheduler& scheduler) : scheduler_(scheduler) {}
  // The request is recorded and the answer chosen before the sleep. A test therefore sees the
  // request as soon as the fetch starts, and changing results or result afterwards does not alter
  // a fetch already under way.
  QCoro::Task<SuggestionFetchResult> fetchSuggestions(CapturedText captured, std::optional<QString> hostAppId,
                                                      std::optional<QString> hostAppName) override {
    requests.append({captured.selectedText, hostAppId, hostAppName});
    // The queued results are used up first, then the fallback. Example: with results = {A, B},
    // three fetches answer A, then B, then result.
    const SuggestionFetchResult answer = results.isEmpty() ? result : results.takeFirst();
    // The sleep is on virtual time, so no answer arrives until the scheduler is advanced past
    // delay.
    co_await scheduler_.sleep(delay);
    co_return answer;
  }

  struct Call {
    QString selectedText;
    std::optional<QString> hostAppId;
    std::optional<QString> hostAppName;
  };
  // This fallback answer is used whenever results is empty.
  SuggestionFetchResult result;
  QList<SuggestionFetchResult> results;  // taken first, one per fetch
  platform::Millis delay{100};
  // There is one entry per fetch, in call order, including fetches whose answers a test later
  // ignores.
  QList<Call> requests;

 private:
  platform::Scheduler& scheduler_;
};

// A rewrite controller over a real overlay engine on fakes and virtual time, with every other
// service scripted and recorded. The editor (pid 77) is in front with "bcd" selected.
class RewriteControllerFixture : public OverlayFixture {
 public:
  // Table rows reach the fixture through lambdas.
  using OverlayFixture::engine;
  using OverlayFixture::platform;
  using OverlayFixture::tree;
  using OverlayFixture::workspace;

  // kOurs is handed to the controller as its main bundle identifier. The pids match the
  // applications SetUp registers in the workspace and the tree.
  static inline const QString kOurs = QStringLiteral("ai.zenquill.mac");
  static inline const QString kEditor = QStringLiteral("org.example.Editor");
  static inline const QString kChat = QStringLiteral("org.example.Chat");
  static constexpr qint64 kEditorPid = 77;
  static constexpr qint64 kChatPid = 88;
  static constexpr qint64 kOurPid = 99;

  // The base SetUp runs first because keys, tree and workspace belong to it.
  void SetUp() override {
    OverlayFixture::SetUp();
    // Attaching the fake keyboard to the tree and pasteboard lets a synthesized copy read the
    // focused element's selection into the fake clipboard.
    keys.attachHost(&tree, &pasteboard);
    keys.clear();
    keys.setCopyDelay(std::nullopt);
    // What the host shows, whatever accessibility makes of it: "bcd" selected, as captured.
    hostField = platform::testing::FakeAxElement::make(QStringLiteral("AXTextArea"), kEditorPid);
    // The range starts at index 2 with length 3. In "A bcd efg" that is "bcd", the same as
    // captured.range below.
    hostField->setText(QStringLiteral("A bcd efg"), ax::Range{2, 3});
    tree.setFocused(hostField);
    // Table rows run TearDown and SetUp again on the same object.
    undo = UndoManagerService();
    captures.clear();
    writeResults.clear();
    readStrategies.clear();
    writeStrategies.clear();
    hostKey.reset();
    webLike = false;
    // With 0, the first focus check already succeeds (see hasFocusedElement).
    focusedAfterChecks = 0;
    focused = nullptr;
    windowsAtWrites.clear();
    deleteThenPasteLocations.clear();
    hotKeyHeld = false;
    duringWrite = nullptr;
    pathOnline = true;
    recentOfflineError = false;
    onboardingState = {};
    historyStore = nullptr;
    calls.clear();
    written.clear();
    usage.clear();
    traitUsage.clear();
    events.clear();
    windowSuggestions.clear();
    onPick = nullptr;
    workspace.addApplication(platform::RunningApplication{kChatPid, kChat, QStringLiteral("Chat"), {}});
    workspace.addApplication(platform::RunningApplication{kOurPid, kOurs, QStringLiteral("Zenquill"), {}});
    // Only the editor and the chat get application elements in the tree. Our own pid has none.
    tree.addApplication(
        kEditorPid, std::make_shared<platform::testing::FakeAxElement>(QStringLiteral("AXApplication"), kEditorPid));
    tree.addApplication(kChatPid,
                        std::make_shared<platform::testing::FakeAxElement>(QStringLiteral("AXApplication"), kChatPid));
    // The default capture agrees with hostField, so a capture and a real clipboard copy see the
    // same "bcd".
    captured.selectedText = QStringLiteral("bcd");
    captured.contextText = QStringLiteral("A bcd efg");
    captured.fullText = QStringLiteral("A bcd efg");
    captured.range = ax::Range{2, 3};
    captured.rangeIsSelection = true;
    // A fresh provider is made on each SetUp, answering one "BCD" suggestion with the "natural"
    // trait by default.
    provider = std::make_unique<ScriptedProvider>(platform.scheduler);
    provider->result = SuggestionFetchResult::success({suggestion(QStringLiteral("BCD"))});
    // The controller is built last because its lambdas read the fields set above.
    makeController();
  }

  void TearDown() override {
    // The controller is destroyed before the base teardown, since it holds pointers to the engine
    // and the platform services.
    controller.reset();
    OverlayFixture::TearDown();
  }

  static Suggestion suggestion(const QString& text, QStringList traits = {QStringLiteral("natural")}) {
    return Suggestion::make(text, {}, 0, std::move(traits));
  }

  void makeController() {
    RewriteControllerServices s;
    s.scheduler = &platform.scheduler;
    s.notifications = &platform.notifications;
    s.workspace = &workspace;
    s.accessibility = &tree;
    s.pasteboard = &pasteboard;
    s.overlay = engine.get();
    s.undo = &undo;
    s.mainBundleIdentifier = kOurs;
    s.onboardingState = [this] { return onboardingState; };
    s.refocusOnboarding = [this] { record("refocusOnboarding"); };
    // The hostKey override wins; otherwise the frontmost application's bundle identifier is used,
    // or nullopt when nothing is frontmost.
    s.currentHostKey = [this]() -> std::optional<QString> {
      if (hostKey) return *hostKey;
      const auto front = workspace.frontmostApplication();
      return front ? std::optional<QString>(front->bundleIdentifier) : std::nullopt;
    };
    // Setting focusedAfterChecks to N makes the first N checks fail. Example with 2: 2<=0 is
    // false, then 1<=0 is false, then 0<=0 is true, and every later check is true.
    s.hasFocusedElement = [this] { return focusedAfterChecks-- <= 0; };
    s.focusedElement = [this] { return focused; };
    s.isWebLikeHost = [this] { return webLike; };
    s.openAccessibilitySettings = [this] { record("openAccessibilitySettings"); };
    s.beginCaptureContext = [this] { record("beginCaptureContext"); };
    s.clearCaptureContext = [this] { record("clearCaptureContext"); };
    // Each capture records its name, then answers that name's entry in captures if one exists,
    // otherwise the default captured. A nullopt entry makes that capture fail.
    const auto capturer = [this](const char* name) {
      return [this, name]() -> std::optional<CapturedText> {
        record(name);
        const auto found = captures.find(name);
        if (found != captures.end()) return found->second;
        return captured;
      };
    };
    s.captureSelection = capturer("captureSelection");
    s.captureSelectionAXOnly = capturer("captureSelectionAXOnly");
    s.captureSelectionByClipboard = capturer("captureSelectionByClipboard");
    s.readExistingClipboard = capturer("readExistingClipboard");
    // This copy goes through the real ClipboardCapture, keyboard and accessibility service, not
    // through captures.
    s.copyHostSelection = [this] {
      record("copyHostSelection");
      return clipboard.copyCurrentSelection();
    };
    // Every writer funnels into write(), so all of them share the recording and the scripted
    // outcome.
    const auto writer = [this](const char* name) {
      return [this, name](const QString& text) { return write(name, text); };
    };
    s.replaceSelectedTextSmart = writer("replaceSelectedTextSmart");
    // The range and the last text argument are ignored; only the new text is recorded.
    s.replaceSelectedTextInFull = [this](int64_t, int64_t, const QString& text, const QString&) {
      return write("replaceSelectedTextInFull", text);
    };
    s.replaceSelectedText = writer("replaceSelectedText");
    s.insertByAXSmart = [this](const QString& text, const CapturedText&) { return write("insertByAXSmart", text); };
    s.insertByPlainPaste = writer("insertByPlainPaste");
    s.insertByDeleteThenPaste = [this](const QString& text, std::optional<int64_t> location) {
      deleteThenPasteLocations.append(location);
      return write("insertByDeleteThenPaste", text);
    };
    s.insertByTyping = writer("insertByTyping");
    // A key with no entry reports no stored strategy.
    s.readStrategy = [this](const QString& key) -> std::optional<ReadStrategy> {
      const auto found = readStrategies.find(key);
      return found == readStrategies.end() ? std::nullopt : std::optional<ReadStrategy>(found->second);
    };
    s.writeStrategy = [this](const QString& key) -> std::optional<WriteStrategy> {
      const auto found = writeStrategies.find(key);
      return found == writeStrategies.end() ? std::nullopt : std::optional<WriteStrategy>(found->second);
    };
    s.recordBundleUsage = [this](const QString& key, const std::optional<QString>&) { usage.append(key); };
    s.recordTraitUsage = [this](const QStringList& traits, const std::optional<QString>& bundleID) {
      // Traits are joined with commas, then '@' and the bundle id. Example: {"natural","short"}
      // with no bundle gives "natural,short@nil".
      traitUsage.append(traits.join(',') + '@' + bundleID.value_or(QStringLiteral("nil")));
    };
    s.isPathOnline = [this] { return pathOnline; };
    s.setHasRecentOfflineError = [this](bool value) { recentOfflineError = value; };
    // The controller is offline when the path is down or a recent offline error is marked. Either
    // flag alone is enough.
    s.isOffline = [this] { return !pathOnline || recentOfflineError; };
    s.provider = [this]() -> AISuggestionsProvider& { return *provider; };
    // The event is flattened into one line: the name, then key=value in QMap's sorted key order,
    // then host. Example: "x a=1 host=nil".
    s.trackEvent = [this](const QString& event, const QMap<QString, QString>& properties,
                          const std::optional<QString>& host, const std::optional<QString>&) {
      QStringList parts{event};
      for (auto it = properties.begin(); it != properties.end(); ++it) parts << it.key() + '=' + it.value();
      parts << QStringLiteral("host=") + host.value_or(QStringLiteral("nil"));
      events.append(parts.join(' '));
    };
    s.installId = [] { return QStringLiteral("install-1"); };
    s.historyStore = [this] { return historyStore; };
    s.showLoader = [this] { record("showLoader"); };
    s.hideLoader = [this] { record("hideLoader"); };
    // The list and the pick callback are kept so a test can inspect the choices and pick one
    // through onPick.
    s.presentSuggestionsWindow = [this](const QList<Suggestion>& list, std::function<void(const Suggestion&)> pick) {
      record("presentSuggestionsWindow");
      windowSuggestions = list;
      onPick = std::move(pick);
    };
    s.activateSelf = [this] { record("activateSelf"); };
    s.hotKeyHeld = [this] { return hotKeyHeld; };
    controller = std::make_unique<RewriteController>(std::move(s));
  }

  void record(const QString& call) { calls.append(call); }
  // Each write records its name and text, the active window at that moment (0 when none), and runs
  // the duringWrite hook before answering. The result comes from writeResults and defaults to
  // success.
  bool write(const QString& name, const QString& text) {
    record(name);
    written.append(text);
    windowsAtWrites.append(workspace.activeWindow().value_or(0));
    if (duringWrite) duringWrite();
    const auto found = writeResults.find(name);
    return found == writeResults.end() ? true : found->second;
  }
  // The write operations called, in order.
  QStringList writeCalls() const {
    // Only names starting with "insert" or "replace" are kept, so loader, capture and other calls
    // are filtered out.
    QStringList out;
    for (const QString& call : calls) {
      if (call.startsWith(QStringLiteral("insert")) || call.startsWith(QStringLiteral("replace"))) out << call;
    }
    return out;
  }

  void runAll() { platform.scheduler.runUntilIdle(); }
  // The remaining three flags passed to triggerRewrite are fixed for every polish started here.
  void polish(bool autoReplace = false) { controller->triggerRewrite(autoReplace, true, false, false); }

  // The open review window's model.
  DiffOverlayViewModel* review() const { return engine->diffViewModel(); }
  // Presses apply in the open review window; answers the completion's value once it came.
  std::optional<bool> applyReview(const QString& finalText = QStringLiteral("BCD"), bool liked = false) {
    // The result is shared so the completion can set it after this frame has queued the apply. It
    // stays nullopt if the completion never runs.
    auto result = std::make_shared<std::optional<bool>>();
    review()->onApply()(finalText, liked, [result](bool ok) { *result = ok; });
    runAll();
    return *result;
  }

  // Lines are matched by substring, so a needle need only be part of a log line.
  static QStringList matching(const QStringList& lines, const QString& needle) {
    QStringList out;
    for (const QString& line : lines) {
      if (line.contains(needle)) out << line;
    }
    return out;
  }

  platform::testing::FakePasteboard pasteboard;
  // The apply's copy of the host's selection is the real guarded copy, sent by a fake keyboard to
  // the fake tree's focused element, over the fake clipboard.
  platform::testing::FakeKeyboardSynth keys{&platform.scheduler};
  KeyboardInput keyboard{keys};
  AccessibilityService axService{tree, workspace, platform.preferences, platform.scheduler};
  // The copy path depends on pasteboard, keyboard and axService, which are declared above it, and
  // members are initialized in declaration order.
  ClipboardCapture clipboard{axService, keyboard, pasteboard};
  UndoManagerService undo;
  std::unique_ptr<ScriptedProvider> provider;
  std::unique_ptr<RewriteController> controller;

  CapturedText captured;
  // The map is keyed by capture name. An entry holding nullopt simulates a failed capture.
  std::map<QString, std::optional<CapturedText>> captures;
  // Write names with no entry succeed.
  std::map<QString, bool> writeResults;
  std::map<QString, ReadStrategy> readStrategies;
  std::map<QString, WriteStrategy> writeStrategies;
  std::optional<QString> hostKey;
  // SetUp resets this to false. A nullopt value reports an unknown kind of host.
  std::optional<bool> webLike = false;
  int focusedAfterChecks = 0;
  // The focused text element as the accessibility layer reports it; none by default.
  ax::ElementRef focused;
  // The host's focused widget, which the keyboard's copy reaches: by default a field with the
  // captured "bcd" selected.
  std::shared_ptr<platform::testing::FakeAxElement> hostField;
  // Runs inside every write, as the event loop served by a write's waits would.
  std::function<void()> duringWrite;
  // The key of the hot key is still down.
  bool hotKeyHeld = false;
  // The focused window at every write (0: none known).
  QList<quint64> windowsAtWrites;
  // Where each delete-then-paste was told its text begins.
  QList<std::optional<int64_t>> deleteThenPasteLocations;
  bool pathOnline = true;
  bool recentOfflineError = false;
  OnboardingSnapshot onboardingState;
  // Null by default, so the controller gets no history store unless a test sets one.
  LocalRewriteStore* historyStore = nullptr;

  // Calls are recorded in order, holding the names of the recorded services and of each write.
  QStringList calls;
  QStringList written;
  QStringList usage;
  QStringList traitUsage;
  QStringList events;
  QList<Suggestion> windowSuggestions;
  // This is set only once a suggestions window has been presented; otherwise it is empty.
  std::function<void(const Suggestion&)> onPick;
};

// A table of cases, one fresh fixture per row: a row type with a `name`.
template <typename Row>
class RewriteControllerTable : public RewriteControllerFixture, public ::testing::WithParamInterface<Row> {};

template <typename Row>
std::string rowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  // Every character that is not alphanumeric becomes '_' so the row's name is a usable test name.
  // Example: "one, review" becomes "one__review".
  for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

}  // namespace zq::testsupport
