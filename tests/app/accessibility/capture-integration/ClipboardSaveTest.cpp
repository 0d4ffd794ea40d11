/*
 * Checks the clipboard save and restore against outside processes on X11. The first test runs an
 * owner that never answers text/html. It checks that contents() returns within a bound, leaves
 * that format out with a logged reason, and that setContents puts the rest back and ends the
 * owner. The second test starts a GTK host that copies 500 ms late, after the capture gave up. It
 * checks that the late copy, found through the clipboard-owner callback, is undone and the
 * person's text restored.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include "app/accessibility/AccessibilityService.h"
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
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::HostProcess;
using zq::testsupport::waitUntil;

namespace {

const bool kUseDisplay = zq::testsupport::useSessionDisplay();

// Generous bound for the owner to start, for ownership to change and for the owner to exit.
constexpr std::chrono::milliseconds kOwnerTimeout{10000};
const QByteArray kOwnerPng("\x89PNG\r\n\x1a\nowner", 13);

TEST(ClipboardSaveTest, AnOwnerThatNeverAnswersOneFormatCostsABoundedWaitAndTheRestIsSaved) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "needs scripts/with-x-session";
  QProcess owner;
  owner.start(testsupport::clipboardOwnerProgram(), {"--hang", "text/html"});
  ASSERT_TRUE(owner.waitForStarted());
  ASSERT_TRUE(waitUntil([&] { return owner.readAllStandardOutput().contains("ready"); }, kOwnerTimeout));
  // Waits until this process no longer owns the clipboard, so contents() must read from the owner.
  ASSERT_TRUE(waitUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, kOwnerTimeout));

  platform::QtScheduler scheduler;
  // The scheduler lets the per-format and total save timeouts fire.
  platform::QtPasteboard pasteboard({}, nullptr, &scheduler);
  QElapsedTimer timer;
  timer.start();
  ::testing::internal::CaptureStdout();
  // stdout is captured around the save so its log line can be checked.
  const platform::Pasteboard::Contents saved = pasteboard.contents();
  const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());
  const qint64 elapsed = timer.elapsed();
  std::printf("[ save ] with one format never answered: %lld ms\n", static_cast<long long>(elapsed));

  // The total save timeout plus 200 ms of slack caps the wait, while the hung format still got its
  // full per-format timeout.
  EXPECT_LT(elapsed, platform::QtPasteboard::kSaveTimeout.count() + 200) << "bounded";
  EXPECT_GE(elapsed, platform::QtPasteboard::kSaveFormatTimeout.count()) << "the hung format had its time";
  // Only the two answered formats are saved; text/html is absent.
  const platform::Pasteboard::Contents expected{{{"text/plain", "owner text"}, {"image/png", kOwnerPng}}};
  EXPECT_EQ(saved, expected);
  EXPECT_TRUE(log.contains("[ZQ-Mac][Clipboard] save left out format=text/html reason=timeout")) << log.toStdString();

  // Put back, the rest is what the clipboard holds now.
  pasteboard.setContents(saved);
  const QMimeData* now = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text(), "owner text");
  EXPECT_EQ(now->data("image/png"), kOwnerPng);
  // The owner is expected to end once setContents takes the clipboard from it.
  EXPECT_TRUE(waitUntil([&] { return owner.state() == QProcess::NotRunning; }, kOwnerTimeout))
      << "the owner lost the clipboard to us";
}

TEST(ClipboardSaveTest, AHostThatCopiesAfterTheCaptureGaveUpGetsThePersonsClipboardBack) {
  platform::X11Workspace workspace;
  ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session";
  ax::AtspiSystem atspi{ax::AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  HostProcess host;
  // The host copies 500 ms after the chord, which is later than the capture waits.
  host.setExtraArguments({"--copy-delay", "500"});
  HostProcess::Options options;
  options.single = QStringLiteral("Hello world again");
  options.selection = ax::Range{6, 5};
  ASSERT_TRUE(host.start(HostProcess::Toolkit::Gtk, options)) << host.errorOutput().toStdString();
  ASSERT_TRUE(bringForwardAndFindFocusedField(workspace, atspi, host.pid(), FocusWait::FocusedFieldAndFrontmost));

  QGuiApplication::clipboard()->setText(QStringLiteral("my own words"));
  platform::Preferences preferences;
  platform::QtScheduler scheduler;
  platform::XTestKeyboardSynth synth;
  KeyboardInput keyboard{synth};
  // A late copy is undone only when it is the host's own: the clipboard owner is asked of the server.
  platform::QtPasteboard pasteboard({}, nullptr, &scheduler, [&] { return workspace.clipboardOwnerProcess(); });
  AccessibilityService service(atspi, workspace, preferences, scheduler);
  ClipboardCapture clipboard(service, keyboard, pasteboard);

  // False because no copy arrived within the capture's wait.
  EXPECT_FALSE(clipboard.clipboardCopyWorkflow()) << "the copy comes after the capture gave up";
  bool copied = false;
  EXPECT_TRUE(waitUntil(
      [&] {
        // copied latches once the host takes the clipboard; the wait ends when ownership returns
        // to us, with 1000 ms of slack past the late-copy watch.
        copied = copied || !QGuiApplication::clipboard()->ownsClipboard();
        return copied && QGuiApplication::clipboard()->ownsClipboard();
      },
      ClipboardCapture::kLateCopyWatch + std::chrono::milliseconds(1000)))
      << (copied ? "the late copy was not undone" : "the host never copied");
  // The restored clipboard holds the person's text, not the host's late copy.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("my own words"));
}

}  // namespace
