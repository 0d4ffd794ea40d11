/*
 * Integration tests that run real Qt and GTK host processes and a terminal-like Python host under
 * an X session. They check how the capture cascade gets selected text and how synthetic typing
 * reaches a field. CaptureIntegrationTest runs once per toolkit. Each test starts the host with a
 * field focused, then builds AccessibilityService, ClipboardCapture and CaptureCascade in that
 * order, each taking the earlier ones. It then checks the captured text and that the person's
 * clipboard is back. TextHidingSystem wraps the AT-SPI system so text queries fail and the capture
 * must copy. TerminalCaptureTest checks the PRIMARY route and Shift+Insert paste by reading the
 * "key" and "pasted" lines that the host prints.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QProcess>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/ForwardingElement.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/TestImages.h"

using namespace zq;
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

// Our clipboard must be the session's real one.
const bool kUseDisplay = zq::testsupport::useSessionDisplay();

// Bound for polling a field's value or a host's output; on expiry the check fails with the value
// last seen.
constexpr std::chrono::milliseconds kTextTimeout{5000};

const QString kText = QStringLiteral("Hello world again");
// Offset 6 and length 5 in kText: "Hello " fills indices 0 to 5, so 6 to 10 is "world".
constexpr ax::Range kWorld{6, 5};

// Hides every text attribute of the host's elements, so the capture cannot read through
// accessibility and must copy.
class TextHidingElement final : public zq::testsupport::ForwardingElement<TextHidingElement> {
 public:
  using ForwardingElement::ForwardingElement;

  // Only the text attributes fail; all others pass through, so focus and tree navigation still
  // find the field.
  ax::Result copyAttributeValue(const QString& a) override {
    if (hidden(a)) return ax::Result::failure(ax::Error::AttributeUnsupported);
    return ForwardingElement::copyAttributeValue(a);
  }
  // Every parameterized query fails too, so range-based text reads cannot bypass the hiding.
  ax::Result copyParameterizedAttributeValue(const QString&, const ax::Value&) override {
    return ax::Result::failure(ax::Error::ParameterizedAttributeUnsupported);
  }

 private:
  // True for exactly five attribute names, covering value, selection, range, length and marker
  // range.
  static bool hidden(const QString& a) {
    using ax::Attribute;
    return a == Attribute::Value || a == Attribute::SelectedText || a == Attribute::SelectedTextRange ||
           a == Attribute::NumberOfCharacters || a == Attribute::SelectedTextMarkerRange;
  }
};

using TextHidingSystem = zq::testsupport::ForwardingSystem<TextHidingElement>;

// Returns the same bytes on each call, so saved and restored clipboard data can be compared.
QByteArray pngBytes() { return zq::testsupport::smallPngBytes(Qt::blue); }

class CaptureIntegrationTest : public ::testing::TestWithParam<HostProcess::Toolkit> {
 protected:
  // Fails before any host starts when there is no X connection or no XTest extension.
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(synth.isConnected()) << "needs the XTest extension";
  }

  // Starts the host with the single-line field focused and waits until accessibility sees it.
  void startHost(const QString& text, std::optional<ax::Range> selection) {
    HostProcess::Options options;
    options.single = text;
    options.multi = QStringLiteral("other");
    options.selection = selection;
    // A failed ASSERT here returns only from this helper, and the test goes on with whatever field
    // holds.
    ASSERT_TRUE(host.start(GetParam(), options)) << host.errorOutput().toStdString();
    // Yields a null ref if the host's field is not focused or the host is not frontmost within the
    // wait.
    field = bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost);
    ASSERT_TRUE(field) << "no focused field of the host";
  }

  platform::X11Workspace workspace;
  // Members are built in declaration order, so workspace must stay above atspi, whose callback
  // asks it for the frontmost process.
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  // keyboard keeps synth, so synth must be declared before it.
  KeyboardInput keyboard{synth};
  platform::QtPasteboard pasteboard;
  HostProcess host;
  ax::ElementRef field;
};

TEST_P(CaptureIntegrationTest, CapturesTheSelectionThroughAccessibility) {
  startHost(kText, kWorld);
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  // The AX-only path sends no key, so range and full text come straight from accessibility.
  const auto captured = cascade.captureSelectionAXOnly();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->selectedText, QStringLiteral("world"));
  EXPECT_EQ(captured->range, kWorld);
  EXPECT_EQ(captured->fullText, kText);
}

TEST_P(CaptureIntegrationTest, CopiesWhenTheTextIsHiddenAndGivesThePersonsClipboardBack) {
  startHost(kText, kWorld);
  // The clipboard takes ownership of mine, so it is not deleted here; two formats test that more
  // than plain text is restored.
  auto* mine = new QMimeData();
  mine->setData(QStringLiteral("image/png"), pngBytes());
  mine->setText(QStringLiteral("my own words"));
  QGuiApplication::clipboard()->setMimeData(mine);

  // The service sees the host only through hiding, so accessibility yields no text and the cascade
  // falls back to a copy chord.
  TextHidingSystem hiding(atspi);
  AccessibilityService service(hiding, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  const auto captured = cascade.captureSelection();
  ASSERT_TRUE(captured) << "the host did not copy";
  // The copy route yields only the selected string, with no range or full text, tagged as the
  // host's selection.
  EXPECT_EQ(*captured, CapturedText::selectionOnly(QStringLiteral("world"), CapturedText::Origin::hostSelection));

  // After capture both formats the person had are back, not just the text.
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text(), QStringLiteral("my own words"));
  EXPECT_EQ(now->data(QStringLiteral("image/png")), pngBytes());
}

TEST_P(CaptureIntegrationTest, TypesTextTheKeymapLacks) {
  startHost(QString(), std::nullopt);
  // U+00E9 and U+1F600, a character outside the BMP, are not on the keymap, so the synth must bind
  // spare keycodes.
  const QString typed = QStringLiteral("h\u00e9llo \U0001F600");
  keyboard.typeText(typed);
  QString value;
  EXPECT_TRUE(waitUntil(
      [&] {
        // value is kept outside the lambda so the failure message shows what the field held last.
        value = field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString());
        return value == typed;
      },
      kTextTimeout))
      << "field holds \"" << value.toStdString() << "\"";
  // Runs even if the wait failed, because EXPECT does not return, so later tests start with the
  // keymap restored.
  synth.restoreSpareKeycodes();
}

TEST_P(CaptureIntegrationTest, ModifiersStillHeldFromTheHotKeyDoNotLeakIntoTypingAndStayHeld) {
  startHost(QString(), std::nullopt);
  // The person's hand is still on the hot key's Shift.
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("shift")}), 0);
  // Waits until the synth itself sees Shift down, so typing does not race the xdotool event.
  ASSERT_TRUE(waitUntil([&] { return synth.heldModifiers() & platform::KeyboardSynth::Flag::Shift; }, kTextTimeout));
  // Lowercase "abc" is expected, so Shift must be lifted while typing.
  keyboard.typeText(QStringLiteral("abc"));
  QString value;
  EXPECT_TRUE(waitUntil(
      [&] {
        value = field->copyAttributeValue(ax::Attribute::Value).string().value_or(QString());
        return value == QStringLiteral("abc");
      },
      kTextTimeout))
      << "field holds \"" << value.toStdString() << "\"";
  // After typing, the Shift the person held is pressed again.
  EXPECT_TRUE(synth.heldModifiers() & platform::KeyboardSynth::Flag::Shift) << "given back to the person";
  // Releases Shift so later tests do not inherit it.
  QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("shift")});
}

// Line breaks as the document holds them: GTK offers "text/plain" with CR LF where its text has
// LF, and a Qt field that really holds CR LF must keep it.
TEST_P(CaptureIntegrationTest, TheClipboardRouteKeepsTheDocumentsLineBreaks) {
  // GTK gets a multi-line field holding LF; Qt gets a single-line field holding CR LF.
  const bool gtk = GetParam() == HostProcess::Toolkit::Gtk;
  HostProcess::Options options;
  QString selected;
  if (gtk) {
    options.single = QStringLiteral("other");
    options.multi = QStringLiteral("First line here.\nSecond line.");
    options.focus = HostProcess::Field::Multi;
    selected = QStringLiteral("here.\nSecond");
    // "First line " is 11 characters and "here.\nSecond" is 12, so the range is {11, 12}.
    options.selection = ax::Range{options.multi.indexOf(selected), selected.size()};
  } else {
    options.single = QStringLiteral("first\r\nsecond line");
    options.multi = QStringLiteral("other");
    selected = QStringLiteral("first\r\nsecond");
    // "first\r\nsecond" is 5 + 2 + 6 characters, so the range is {0, 13}.
    options.selection = ax::Range{0, selected.size()};
  }
  ASSERT_TRUE(host.start(GetParam(), options)) << host.errorOutput().toStdString();
  field = bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost);
  ASSERT_TRUE(field) << "no focused field of the host";
  QGuiApplication::clipboard()->setText(QStringLiteral("my own words"));

  TextHidingSystem hiding(atspi);
  AccessibilityService service(hiding, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  const auto captured = cascade.captureSelection();
  ASSERT_TRUE(captured) << "the host did not copy";
  // An exact match means GTK's CR LF came back as LF while Qt's CR LF was kept.
  EXPECT_EQ(captured->selectedText, selected);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("my own words"));
}

// The name generator puts the toolkit name in each instance's test name.
INSTANTIATE_TEST_SUITE_P(Hosts, CaptureIntegrationTest,
                         ::testing::Values(HostProcess::Toolkit::Qt, HostProcess::Toolkit::Gtk),
                         [](const auto& info) { return std::string(HostProcess::name(info.param)); });

// A window whose class says "XTerm": such terminals take Ctrl+C and Ctrl+Shift+C as ^C, so the
// capture must read their selection from PRIMARY and paste with Shift+Insert.
class TerminalCaptureTest : public ::testing::Test {
 protected:
  // How long stray key events get to reach the terminal before its output is checked for them.
  static constexpr std::chrono::milliseconds kQuietWait{400};

  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    terminal.setProgram(QStringLiteral("/usr/bin/python3"));
    // The host is told to own PRIMARY with kSelected; it prints "ready", then a line per key and
    // per paste.
    terminal.setArguments({QStringLiteral(ZQ_TERMINAL_LIKE_HOST), QStringLiteral("--primary"), kSelected});
    terminal.start();
    ASSERT_TRUE(zq::testsupport::waitUntil([&] { return readOutput().contains(QStringLiteral("ready")); },
                                           HostProcess::kStartTimeout))
        << terminal.readAllStandardError().toStdString();
    // Drops the ready line so later filters see only lines from the test.
    output.clear();
    ASSERT_TRUE(zq::testsupport::waitUntil(
        [&] {
          // Activation is repeated on every poll until the terminal is frontmost.
          workspace.activate(terminal.processId());
          return workspace.frontmostProcess() == terminal.processId();
        },
        zq::testsupport::kFocusTimeout));
  }
  void TearDown() override {
    terminal.kill();
    terminal.waitForFinished();
  }
  QStringList readOutput() {
    // readAllStandardOutput drains the pipe, so lines pile up in output and every call returns all
    // lines so far.
    output += QString::fromUtf8(terminal.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return output;
  }

  const QString kSelected = QStringLiteral("ls -la \u00e9t\u00e9 \U0001F600");
  platform::X11Workspace workspace;
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  // Lets the pasteboard tell which process owns PRIMARY, so it reads only the terminal's
  // selection.
  platform::QtPasteboard pasteboard{[this] { return workspace.primaryOwnerProcess(); }};
  QProcess terminal;
  QStringList output;
};

TEST_F(TerminalCaptureTest, ReadsTheSelectionFromPrimaryWithoutAKeyAndPastesWithShiftInsert) {
  QGuiApplication::clipboard()->setText(QStringLiteral("my own words"));
  // The synth classes the front window as a terminal with no copy chord, which selects the PRIMARY
  // route.
  EXPECT_EQ(synth.frontChords(), platform::KeyboardSynth::FrontChords::terminalWithoutCopy);
  EXPECT_EQ(workspace.primaryOwnerProcess(), terminal.processId());

  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  EXPECT_EQ(cascade.captureSelection(), CapturedText::selectionOnly(kSelected, CapturedText::Origin::hostSelection));
  // A direct call to the clipboard route gives the same result as the cascade.
  EXPECT_EQ(clipboard.captureSelectionByClipboard(),
            CapturedText::selectionOnly(kSelected, CapturedText::Origin::hostSelection));
  // The condition is never true, so this just waits the full kQuietWait.
  zq::testsupport::waitUntil([] { return false; }, kQuietWait);
  // No "key" lines means the capture sent the terminal no key at all.
  EXPECT_TRUE(readOutput().filter(QStringLiteral("key ")).isEmpty()) << readOutput().join('\n').toStdString();

  // The paste: our text in PRIMARY, then the terminal's paste chord.
  const QString written = QStringLiteral("echo r\u00e9\u00e9crit");
  pasteboard.setPrimaryString(written);
  keyboard.pressPaste();
  ASSERT_TRUE(zq::testsupport::waitUntil([&] { return !readOutput().filter(QStringLiteral("pasted ")).isEmpty(); },
                                         kTextTimeout))
      << readOutput().join('\n').toStdString();
  QStringList keys = readOutput().filter(QStringLiteral("key "));
  // Shift itself is reported as its own key line, so those lines are dropped and only Insert with
  // shift remains.
  keys.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("key Shift_")); });
  EXPECT_EQ(keys, QStringList{QStringLiteral("key Insert shift")});
  // mid(7) strips the seven characters of "pasted ".
  const QString pasted = readOutput().filter(QStringLiteral("pasted ")).first().mid(7);
  // The payload is wrapped in brackets so it parses as a one-element JSON array holding the
  // string.
  EXPECT_EQ(QJsonDocument::fromJson(("[" + pasted + "]").toUtf8()).array().first().toString(), written);
  // The paste went through PRIMARY, so the person's clipboard is untouched.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("my own words"));
}

TEST_F(TerminalCaptureTest, PrimaryOfAnotherApplicationIsNotTheTerminalsSelection) {
  QGuiApplication::clipboard()->setText(QStringLiteral("my own words"));
  pasteboard.setPrimaryString(QStringLiteral("ours, not the terminal's"));
  ASSERT_TRUE(zq::testsupport::waitUntil(
      [&] { return workspace.primaryOwnerProcess() == QCoreApplication::applicationPid(); }, kTextTimeout));
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  // PRIMARY held by this process is refused, so nothing is captured and no key is sent.
  EXPECT_EQ(cascade.captureSelection(), std::nullopt);
  zq::testsupport::waitUntil([] { return false; }, kQuietWait);
  EXPECT_TRUE(readOutput().filter(QStringLiteral("key ")).isEmpty());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("my own words"));
}

}  // namespace
