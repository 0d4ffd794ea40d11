/*
 * Checks that an AX-only capture finds a selection in a host that already held the focus before
 * any accessibility object of ours existed. Each case starts a host with both fields filled and
 * the word "more" selected in the focused one, then waits until the host's process is frontmost.
 * Only then does it build the stack: an AtspiSystem that asks the workspace for the frontmost
 * process, an AccessibilityService over it, and ClipboardCapture and CaptureCascade over that. The
 * capture must return the selected word, its range and the field's whole text.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/KeyboardInput.h"
#include "platform/ax/AtspiSystem.h"
#include "platform/desktop/QtPasteboard.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeyboardSynth.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq;
using zq::testsupport::HostProcess;
using zq::testsupport::kFocusTimeout;
using zq::testsupport::waitUntil;

namespace {

const bool kUseDisplay = zq::testsupport::useSessionDisplay();

// "more" starts after an emoji, where UTF-16 units and code points differ.
const QString kText = QStringLiteral("Hello w\u00f6rld \U0001F600 and more text here.");
const QString kMulti = QStringLiteral("Hello w\u00f6rld \U0001F600 and more text here.\nSecond line.");

struct FocusCase {
  HostProcess::Toolkit toolkit;
  HostProcess::Field field;
};

class FocusBeforeCaptureTest : public ::testing::TestWithParam<FocusCase> {};

// The host has the focus before anything of ours starts: the capture must find the focused field
// by walking the host's tree.
TEST_P(FocusBeforeCaptureTest, CaptureReadsTheSelectionOfAHostFocusedBeforeItStarted) {
  const FocusCase c = GetParam();
  platform::X11Workspace workspace;
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  const QString text = c.field == HostProcess::Field::Single ? kText : kMulti;
  // Offsets are UTF-16 units, as QString::indexOf counts them. The emoji takes units 12 and 13, so
  // "more" starts at 19, where a code-point count would give 18.
  const ax::Range more{text.indexOf(QStringLiteral("more")), 4};
  HostProcess host;
  HostProcess::Options options;
  // Both fields get their text in every case; options.focus picks the field the capture is
  // expected to read.
  options.single = kText;
  options.multi = kMulti;
  options.focus = c.field;
  options.selection = more;
  ASSERT_TRUE(host.start(c.toolkit, options)) << host.errorOutput().toStdString();
  // Polls until the workspace's frontmost process is the host, and fails after kFocusTimeout.
  ASSERT_TRUE(waitUntil([&] { return workspace.frontmostProcess() == host.pid(); }, kFocusTimeout));
  QThread::msleep(300);  // the host has settled its focus

  // Only the frontmost-process source is given; the other two options stay empty.
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  platform::QtPasteboard pasteboard;
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);
  CaptureCascade cascade(service, clipboard);

  // Called once, straight after the objects are built, with no wait for any focus event.
  const auto captured = cascade.captureSelectionAXOnly();
  ASSERT_TRUE(captured) << "no focused element found";
  EXPECT_EQ(captured->selectedText, QStringLiteral("more"));
  EXPECT_EQ(captured->range, more);
  EXPECT_EQ(captured->fullText, text);
}

INSTANTIATE_TEST_SUITE_P(Hosts, FocusBeforeCaptureTest,
                         ::testing::Values(FocusCase{HostProcess::Toolkit::Gtk4, HostProcess::Field::Single},
                                           FocusCase{HostProcess::Toolkit::Gtk4, HostProcess::Field::Multi},
                                           FocusCase{HostProcess::Toolkit::Gtk, HostProcess::Field::Single},
                                           FocusCase{HostProcess::Toolkit::Qt, HostProcess::Field::Multi}),
                         [](const auto& info) {
                           // Each name joins HostProcess::name of the toolkit with SingleLine or
                           // MultiLine. Gtk is run only on the single-line field and Qt only on
                           // the multi-line one.
                           return std::string(HostProcess::name(info.param.toolkit)) +
                                  (info.param.field == HostProcess::Field::Single ? "SingleLine" : "MultiLine");
                         });

}  // namespace
