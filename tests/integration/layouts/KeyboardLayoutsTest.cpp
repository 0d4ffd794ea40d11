// Typing, the copy chord of a clipboard capture and the chords of a paste write under the layouts
// people keep: one Latin layout, or a Latin and a non-Latin one with either of them active. The
// text comes out exactly as written, the person's clipboard comes back, and the group the person
// had is the one in force afterwards.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>
#include <ostream>
#include <vector>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/accessibility/RecordingHighlighter.h"
#include "app/accessibility/TextWriter.h"
#include "app/accessibility/WriteGuard.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/integration/hosts/KeyboardLayoutScope.h"
#include "tests/support/TestImages.h"

namespace zq {
namespace {

using testsupport::bringForwardAndFindFocusedField;
using testsupport::FocusWait;
using testsupport::HostProcess;
using testsupport::KeyboardLayoutScope;
using testsupport::waitUntil;

// Our clipboard must be the session's real one: the hosts copy to it and paste from it.
const bool kUseDisplay = testsupport::useSessionDisplay();

// Real hosts answer in real time: how long the text and the clipboard may take to settle.
constexpr std::chrono::milliseconds kSettleTimeout{5000};

// Latin letters, accented ones that some layouts have and others lack, a character beyond U+FFFF
// that no layout has, and one that only the German layout has.
const QString kText = QStringLiteral("h\u00e9llo w\u00f6rld \U0001F600 \u00df");
const QString kPersonsClipboardText = QStringLiteral("my own words");

struct Layout {
  const char* name;
  const char* layouts;  // as setxkbmap takes them
  int group;            // the one active, from 0
};
constexpr Layout kLayouts[] = {
    {"Us", "us", 0},
    {"UsRuSecondGroup", "us,ru", 1},
    {"RuUs", "ru,us", 0},
    {"De", "de", 0},
};

enum class Route { typing, clipboardCapture, pasteWrite };

// GTK 3, Qt, and Qt taking its copy and paste chords only from their own keys, as browsers do.
enum class Host { gtk, qt, qtPhysicalKeys };

struct Case {
  Layout layout;
  Route route;
  Host host;
};

const char* routeName(Route r) {
  switch (r) {
    case Route::typing:
      return "Typing";
    case Route::clipboardCapture:
      return "ClipboardCapture";
    case Route::pasteWrite:
      return "PasteWrite";
  }
  return "";
}

const char* hostName(Host h) {
  switch (h) {
    case Host::gtk:
      return "Gtk3";
    case Host::qt:
      return "Qt";
    case Host::qtPhysicalKeys:
      return "QtPhysicalKeys";
  }
  return "";
}

std::vector<Case> everyCase() {
  std::vector<Case> cases;
  for (const Layout& layout : kLayouts) {
    for (Host host : {Host::gtk, Host::qt}) cases.push_back({layout, Route::typing, host});
    for (Route route : {Route::clipboardCapture, Route::pasteWrite}) {
      for (Host host : {Host::gtk, Host::qtPhysicalKeys}) cases.push_back({layout, route, host});
    }
  }
  return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.layout.name) + "_" + routeName(info.param.route) + "_" + hostName(info.param.host);
}

void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << c.layout.layouts << "\" group " << c.layout.group << ' ' << routeName(c.route) << ' '
      << hostName(c.host);
}

QByteArray pngBytes() { return testsupport::smallPngBytes(Qt::blue); }

void setPersonsClipboard() {
  auto* mine = new QMimeData();
  mine->setData(QStringLiteral("image/png"), pngBytes());
  mine->setText(kPersonsClipboardText);
  QGuiApplication::clipboard()->setMimeData(mine);
}

bool personsClipboardIsBack() {
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  return now && now->text() == kPersonsClipboardText && now->data(QStringLiteral("image/png")) == pngBytes();
}

class KeyboardLayoutsTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    const Layout& layout = GetParam().layout;
    layoutScope = std::make_unique<KeyboardLayoutScope>(QString::fromLatin1(layout.layouts), layout.group);
    ASSERT_TRUE(layoutScope->applied()) << layoutScope->error().toStdString();
    // Made under the layouts in force, as the application is when the person switched long ago.
    synth = std::make_unique<platform::XTestKeyboardSynth>(platform::XTestKeyboardSynth::Options{{}, &scheduler});
    ASSERT_TRUE(synth->isConnected()) << "needs the XTest extension";
    keyboard = std::make_unique<KeyboardInput>(*synth);
  }
  void TearDown() override {
    if (synth) synth->restoreSpareKeycodes();
    keyboard.reset();
    synth.reset();
    host.reset();
    layoutScope.reset();
  }

  // Starts the case's host with `text` in its single-line field, `selection` selected there, and
  // answers its focused field.
  ax::ElementRef startHost(const QString& text, std::optional<ax::Range> selection) {
    host = std::make_unique<HostProcess>();
    if (GetParam().host == Host::qtPhysicalKeys) host->setExtraArguments({"--shortcuts-by-physical-key"});
    HostProcess::Options options;
    options.single = text;
    options.selection = selection;
    const auto toolkit = GetParam().host == Host::gtk ? HostProcess::Toolkit::Gtk : HostProcess::Toolkit::Qt;
    if (!host->start(toolkit, options)) {
      ADD_FAILURE() << host->errorOutput().toStdString();
      return nullptr;
    }
    return bringForwardAndFindFocusedField(workspace, atspi, host->pid(), FocusWait::FocusedFieldAndFrontmost);
  }

  bool fieldHolds(AccessibilityService& reader, const ax::ElementRef& field, const QString& expected) {
    QString value;
    const bool held = waitUntil(
        [&] {
          value = reader.valueString(field).value_or(QString());
          return value == expected;
        },
        kSettleTimeout);
    if (!held) std::printf("field holds \"%s\"\n", value.toUtf8().constData());
    return held;
  }

  platform::X11Workspace workspace;
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::QtPasteboard pasteboard;
  RecordingHighlighter highlighter;
  std::unique_ptr<KeyboardLayoutScope> layoutScope;
  std::unique_ptr<platform::XTestKeyboardSynth> synth;
  std::unique_ptr<KeyboardInput> keyboard;
  std::unique_ptr<HostProcess> host;
};

TEST_P(KeyboardLayoutsTest, TextArrivesExactlyAndThePersonsGroupStays) {
  const Case& c = GetParam();
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  switch (c.route) {
    case Route::typing: {
      const ax::ElementRef field = startHost(QString(), std::nullopt);
      ASSERT_TRUE(field) << "no focused field of the host";
      keyboard->typeText(kText);
      EXPECT_TRUE(fieldHolds(service, field, kText));
      break;
    }
    case Route::clipboardCapture: {
      const QString person = QStringLiteral("Say ") + kText + QStringLiteral(" again");
      const ax::ElementRef field = startHost(person, ax::Range{4, kText.size()});
      ASSERT_TRUE(field) << "no focused field of the host";
      setPersonsClipboard();
      ClipboardCapture capture(service, *keyboard, pasteboard);
      const std::optional<CapturedText> captured = capture.clipboardCopyWorkflow();
      ASSERT_TRUE(captured) << "the copy chord copied nothing";
      EXPECT_EQ(captured->selectedText, kText);
      EXPECT_TRUE(waitUntil(personsClipboardIsBack, kSettleTimeout))
          << "clipboard holds \"" << QGuiApplication::clipboard()->text().toStdString() << "\"";
      break;
    }
    case Route::pasteWrite: {
      // Backspace, the paste chord, Shift+Left over what was written and the copy that verifies it.
      const QString person = QStringLiteral("Say hi again");
      const ax::ElementRef field = startHost(person, ax::Range{4, 2});
      ASSERT_TRUE(field) << "no focused field of the host";
      setPersonsClipboard();
      WriteGuard guard(service, *keyboard, pasteboard, highlighter);
      TextWriter writer(guard);
      ::testing::internal::CaptureStdout();
      const bool written = writer.insertByDeleteThenPaste(kText, 4, true);
      const std::string log = ::testing::internal::GetCapturedStdout();
      EXPECT_TRUE(written);
      EXPECT_TRUE(fieldHolds(service, field, QStringLiteral("Say ") + kText + QStringLiteral(" again")));
      // By the paste and verified by the copy, not by the typing that stands in for a paste that
      // never came.
      EXPECT_NE(log.find("strategy=delete+plain-paste len=15 verified=1"), std::string::npos) << log;
      EXPECT_TRUE(waitUntil(personsClipboardIsBack, kSettleTimeout))
          << "clipboard holds \"" << QGuiApplication::clipboard()->text().toStdString() << "\"";
      break;
    }
  }
  EXPECT_EQ(KeyboardLayoutScope::activeGroup(), c.layout.group) << "the person's group changed";
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayoutsTest, ::testing::ValuesIn(everyCase()), caseName);

}  // namespace
}  // namespace zq
