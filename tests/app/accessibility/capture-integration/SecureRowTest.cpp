// A focused row (a GTK list row, a Qt frame) holding a "Password:" label and a password field:
// no capture route and no write may send a key into it, whatever comes first in the row. A GTK
// label carries text, so with the label first the first text below the row is not the password
// field; a Qt 6 label exposes no text, so the Qt rows keep both orders refused as they are.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <functional>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "app/accessibility/RecordingHighlighter.h"
#include "app/accessibility/TextWriter.h"
#include "app/accessibility/WriteGuard.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"

using namespace zq;
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

const bool kUseDisplay = zq::testsupport::useSessionDisplay();

// How long a key sent to the host may take to show in its key log.
constexpr std::chrono::milliseconds kKeyLogTimeout{5000};

struct RowCase {
  HostProcess::Toolkit toolkit;
  const char* order;  // the host's --password-row value
};

class SecureRowTest : public ::testing::TestWithParam<RowCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
    ASSERT_TRUE(synth.isConnected()) << "needs the XTest extension";
  }
  void TearDown() override { synth.restoreSpareKeycodes(); }

  platform::X11Workspace workspace;
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  platform::QtPasteboard pasteboard;
  RecordingHighlighter highlighter;
  HostProcess host;
};

TEST_P(SecureRowTest, NoCaptureOrWriteSendsAKeyIntoAFocusedRowHoldingAPasswordField) {
  const RowCase c = GetParam();
  host.setExtraArguments({QStringLiteral("--password-row"), QString::fromLatin1(c.order), QStringLiteral("--key-log")});
  ASSERT_TRUE(host.start(c.toolkit, {})) << host.errorOutput().toStdString();
  const ax::ElementRef row =
      bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost);
  ASSERT_TRUE(row) << "no focused element of the host";
  ASSERT_NE(row->copyAttributeValue(ax::Attribute::Role).string(), ax::Role::SecureTextField)
      << "the row has the focus, not the field in it";
  zq::testsupport::Screenshots::save(
      QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
      QStringLiteral("secure-row-%1-%2").arg(QString::fromLatin1(HostProcess::name(c.toolkit)), c.order));
  QGuiApplication::clipboard()->setText(QStringLiteral("my own words"));

  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);
  WriteGuard guard(service, keyboard, pasteboard, highlighter);
  TextWriter writer(guard);
  const QString rewrite = QStringLiteral("typed");

  struct Route {
    const char* name;
    std::function<std::optional<CapturedText>()> capture;
  };
  const Route captures[] = {
      {"full capture", [&] { return cascade.captureSelection(); }},
      {"AX-only capture", [&] { return cascade.captureSelectionAXOnly(); }},
      {"explicit clipboard capture", [&] { return clipboard.captureSelectionByClipboard(); }},
      {"copy workflow", [&] { return clipboard.clipboardCopyWorkflow(); }},
  };
  for (const Route& route : captures) {
    SCOPED_TRACE(route.name);
    zq::testsupport::StdoutCapture out;
    const std::optional<CapturedText> result = route.capture();
    const QStringList log = out.lines();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(log.count(ClipboardCapture::kSecureFieldResolvedLine), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("hunter2")).isEmpty());
  }
  struct Write {
    const char* name;
    std::function<bool()> write;
  };
  const Write writes[] = {
      {"AX smart", [&] { return writer.insertByAXSmart(rewrite, std::nullopt); }},
      {"selected text", [&] { return writer.replaceSelectedText(rewrite); }},
      {"plain paste", [&] { return writer.insertByPlainPaste(rewrite); }},
      {"delete then paste", [&] { return writer.insertByDeleteThenPaste(rewrite, 0, false); }},
      {"typing", [&] { return writer.insertByTyping(rewrite); }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.name);
    EXPECT_FALSE(w.write());
  }

  // A key of our own after all of them: once it shows in the host's log, any key sent before it
  // would have shown too.
  keyboard.postKey(platform::KeyboardSynth::Key::Escape, 0);
  const QString escape = QStringLiteral("key Esc");  // Qt names it "Esc", GTK "Escape"
  ASSERT_TRUE(waitUntil([&] { return !host.outputLines().filter(escape).isEmpty(); }, kKeyLogTimeout))
      << "the key log is silent";
  const QStringList keys = host.outputLines();
  ASSERT_EQ(keys.size(), 1) << keys.join('\n').toStdString();
  EXPECT_TRUE(keys.first().startsWith(escape)) << keys.first().toStdString();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("my own words"));
}

INSTANTIATE_TEST_SUITE_P(Hosts, SecureRowTest,
                         ::testing::Values(RowCase{HostProcess::Toolkit::Gtk, "label-first"},
                                           RowCase{HostProcess::Toolkit::Gtk, "label-after"},
                                           RowCase{HostProcess::Toolkit::Qt, "label-first"},
                                           RowCase{HostProcess::Toolkit::Qt, "label-after"}),
                         [](const auto& info) {
                           return std::string(HostProcess::name(info.param.toolkit)) +
                                  (std::string(info.param.order) == "label-first" ? "LabelFirst" : "LabelAfter");
                         });

}  // namespace
