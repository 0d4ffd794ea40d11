/*
 * Integration tests of AtspiSystem against real Qt and GTK test editors on an X session. They
 * cover reading, selecting and writing the focused field of every host case, a bounded failure
 * from a stopped host, and moving focus between two hosts by setting the focused application. They
 * also cover trust on a session with an accessibility bus, and fast in-process reads of the test's
 * own Qt window. Each test builds an AtspiSystem whose frontmost-process callback asks
 * X11Workspace. Tests that use a host find its field with bringForwardAndFindFocusedField before
 * acting on it.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWidget>
#include <csignal>

#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"
#include "platform/x11/X11Workspace.h"
#include "tests/integration/hosts/HostCase.h"
#include "tests/integration/hosts/HostFixture.h"
#include "tests/integration/hosts/HostProcess.h"

using namespace zq::ax;
using zq::platform::X11Workspace;
using zq::testsupport::bringForwardAndFindFocusedField;
using zq::testsupport::FocusWait;
using zq::testsupport::hostCaseName;
using zq::testsupport::HostProcess;
using zq::testsupport::kEveryHostCase;
using zq::testsupport::kFocusTimeout;
using zq::testsupport::waitUntil;

namespace {

// Our own windows must be real ones on the session's display.
const bool kUseDisplay = zq::testsupport::useSessionDisplay();

// A read of our own field must not go out to the bus (where it would wait for itself).
constexpr std::chrono::milliseconds kOwnReadLimit{100};

// "bcd" starts after an emoji: UTF-16 units and code points differ there by one.
const QString kSingle = QStringLiteral("A\U0001F600 bcd efg");
// The same emoji line with a line before and after it, so multi-line offsets include the newlines.
const QString kMulti = QStringLiteral("first line\nA\U0001F600 bcd efg\nlast line");

using Case = zq::testsupport::HostCase;

// workspace is declared before system, so it exists when system's frontmost-process callback
// captures this; SetUp stops a test early if no X display is connected.
class AtspiEditorTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_TRUE(workspace.isConnected()) << "needs scripts/with-x-session"; }
  X11Workspace workspace;
  AtspiSystem system{AtspiSystem::Options{[this] { return workspace.frontmostProcess(); }, {}, {}}};
};

TEST_P(AtspiEditorTest, ReadsSelectsAndWritesTheFocusedField) {
  const Case c = GetParam();
  const bool single = c.field == HostProcess::Field::Single;
  const QString text = single ? kSingle : kMulti;
  // In kSingle: "A" is 0, the emoji is 1–2, the space is 3, so bcd is 4 and efg is 8.
  const int64_t bcd = text.indexOf(QStringLiteral("bcd"));
  const int64_t efg = text.indexOf(QStringLiteral("efg"));

  HostProcess host;
  HostProcess::Options options;
  options.single = kSingle;
  options.multi = kMulti;
  options.focus = c.field;
  options.selection = Range{bcd, 3};
  ASSERT_TRUE(host.start(c.toolkit, options)) << host.errorOutput().toStdString();

  // The window manager gives the new window the focus; ask for it as well in case it did not.
  const ElementRef field = bringForwardAndFindFocusedField(workspace, system, host.pid(), FocusWait::FocusedField);
  ASSERT_TRUE(field) << "no focused element of the host";

  EXPECT_EQ(field->copyAttributeValue(Attribute::Role).string(), single ? Role::TextField : Role::TextArea);
  EXPECT_EQ(field->copyAttributeValue(Attribute::Value).string(), text);
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedTextRange).range(), (Range{bcd, 3}));
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedText).string(), QStringLiteral("bcd"));
  EXPECT_EQ(field->copyParameterizedAttributeValue(Attribute::StringForRange, Range{bcd, 3}).string(),
            QStringLiteral("bcd"));

  const auto bounds = field->copyParameterizedAttributeValue(Attribute::BoundsForRange, Range{bcd, 3}).rect();
  // The first character of bcd's line: lastIndexOf finds the preceding newline, or -1 in kSingle,
  // and +1 gives 0 there.
  const auto lineStart =
      field->copyParameterizedAttributeValue(Attribute::BoundsForRange, Range{text.lastIndexOf(u'\n', bcd) + 1, 1})
          .rect();
  ASSERT_TRUE(bounds && lineStart);
  EXPECT_GT(bounds->width, 0);
  EXPECT_GT(bounds->height, 0);
  EXPECT_GT(bounds->x, lineStart->x) << "the selection lies to the right of its line's first character";
  // The selection's top must lie within half a line height of the line start's top, so both are on
  // one line.
  EXPECT_NEAR(bounds->y, lineStart->y, lineStart->height / 2) << "on the same line";
  EXPECT_GE(bounds->x, 0);
  // The right edge must be below 1280.
  EXPECT_LT(bounds->x + bounds->width, 1280);

  ASSERT_EQ(field->setAttributeValue(Attribute::SelectedTextRange, Range{efg, 3}), Error::Success);
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedTextRange).range(), (Range{efg, 3}));
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedText).string(), QStringLiteral("efg"));
  // The emoji starts at index 1, so index 2 is its second UTF-16 unit; a selection starting there
  // is refused.
  EXPECT_EQ(
      field->setAttributeValue(Attribute::SelectedTextRange, Range{text.indexOf(QStringLiteral("\U0001F600")) + 1, 1}),
      Error::IllegalArgument)
      << "inside the emoji";

  ASSERT_TRUE(field->isAttributeSettable(Attribute::Value).settable);
  QString expected = text;
  // The replacement "XY🚀Z" is five UTF-16 units, since the rocket takes two.
  expected.replace(bcd, 3, QStringLiteral("XY\U0001F680Z"));
  ASSERT_EQ(field->setAttributeValue(Attribute::Value, expected), Error::Success);
  // The new value is polled for up to 2 seconds rather than read once, since the host's change may
  // take time to show.
  EXPECT_TRUE(waitUntil([&] { return field->copyAttributeValue(Attribute::Value).string() == expected; },
                        std::chrono::milliseconds(2000)))
      << "value now: " << field->copyAttributeValue(Attribute::Value).string().value_or("(none)").toStdString();

  // A range {bcd, 5} covers exactly the inserted "XY🚀Z", which "q" then replaces.
  ASSERT_EQ(field->setAttributeValue(Attribute::SelectedTextRange, Range{bcd, 5}), Error::Success);
  ASSERT_EQ(field->setAttributeValue(Attribute::SelectedText, QStringLiteral("q")), Error::Success);
  expected.replace(bcd, 5, QStringLiteral("q"));
  EXPECT_TRUE(waitUntil([&] { return field->copyAttributeValue(Attribute::Value).string() == expected; },
                        std::chrono::milliseconds(2000)));

  // Text-marker ranges are not offered on this platform, so the read reports AttributeUnsupported
  // rather than a value.
  EXPECT_EQ(field->copyAttributeValue(Attribute::SelectedTextMarkerRange).error, Error::AttributeUnsupported);
}

// hostCaseName names each instance from its toolkit and field.
INSTANTIATE_TEST_SUITE_P(Editors, AtspiEditorTest, ::testing::ValuesIn(kEveryHostCase), hostCaseName);

TEST(AtspiSystemTest, HungApplicationAnswersCannotCompleteInsteadOfFreezingUs) {
  X11Workspace workspace;
  AtspiSystem system{AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  HostProcess host;
  ASSERT_TRUE(host.start(HostProcess::Toolkit::Gtk, {kSingle, kMulti, HostProcess::Field::Single, std::nullopt}));
  const ElementRef field = bringForwardAndFindFocusedField(workspace, system, host.pid(), FocusWait::FocusedField);
  ASSERT_TRUE(field);

  ::kill(pid_t(host.pid()), SIGSTOP);
  QElapsedTimer timer;
  timer.start();
  const Result value = field->copyAttributeValue(Attribute::Value);
  const qint64 elapsed = timer.elapsed();
  ::kill(pid_t(host.pid()), SIGCONT);
  EXPECT_EQ(value.error, Error::CannotComplete) << "after " << elapsed << " ms";
  // One or two bus requests, each bounded by the call time-out.
  EXPECT_LT(elapsed, 4 * AtspiSystem::kCallTimeout.count());
  // Once resumed, the host answers again with its text within 3 seconds.
  EXPECT_TRUE(waitUntil([&] { return field->copyAttributeValue(Attribute::Value).string() == kSingle; },
                        std::chrono::milliseconds(3000)))
      << "answers again once it runs";
}

TEST(AtspiSystemTest, FocusedApplicationWriteBringsTheOtherHostForwardAndFocusFollows) {
  X11Workspace workspace;
  // The second callback lets the system activate a process, which setting FocusedApplication uses.
  AtspiSystem system{AtspiSystem::Options{
      [&] { return workspace.frontmostProcess(); }, [&](int64_t pid) { return workspace.activate(pid); }, {}}};
  const HostProcess::Options options{kSingle, kMulti, HostProcess::Field::Single, std::nullopt};
  HostProcess qt;
  HostProcess gtk;
  ASSERT_TRUE(qt.start(HostProcess::Toolkit::Qt, options));
  // The Qt host must be frontmost before GTK starts, so the GTK window is the one that takes the
  // focus.
  ASSERT_TRUE(waitUntil([&] { return workspace.frontmostProcess() == qt.pid(); }, kFocusTimeout));
  ASSERT_TRUE(gtk.start(HostProcess::Toolkit::Gtk, options));
  // The process owning the system-wide focused element, or 0 when there is none.
  auto focusedPid = [&] {
    ElementRef e = system.systemWide()->copyAttributeValue(Attribute::FocusedUIElement).element();
    return e ? e->processIdentifier() : 0;
  };
  ASSERT_TRUE(waitUntil([&] { return focusedPid() == gtk.pid(); }, kFocusTimeout));

  ElementRef qtApplication = system.applicationElement(qt.pid());
  ASSERT_TRUE(qtApplication);
  EXPECT_EQ(qtApplication->copyAttributeValue(Attribute::Role).string(), Role::Application);
  ASSERT_TRUE(system.systemWide()->isAttributeSettable(Attribute::FocusedApplication).settable);
  // Setting FocusedApplication to the Qt application element must bring Qt forward, and the
  // focused element then follows.
  ASSERT_EQ(system.systemWide()->setAttributeValue(Attribute::FocusedApplication, qtApplication), Error::Success);
  EXPECT_TRUE(waitUntil([&] { return focusedPid() == qt.pid(); }, kFocusTimeout));
  EXPECT_EQ(system.systemWide()->copyAttributeValue(Attribute::FocusedApplication).element()->processIdentifier(),
            qt.pid());
}

TEST(AtspiSystemTest, SessionWithAccessibilityBusIsTrusted) {
  AtspiSystem system;
  // Passing false asks without prompting.
  EXPECT_TRUE(system.isTrusted(false));
}

TEST(AtspiSystemTest, OwnWindowIsReadInProcessWithoutBlocking) {
  X11Workspace workspace;
  AtspiSystem system{AtspiSystem::Options{[&] { return workspace.frontmostProcess(); }, {}, {}}};
  QWidget window;
  // Parented to window, so the line edit is destroyed with it.
  auto* line = new QLineEdit(kSingle, &window);
  window.resize(300, 60);
  window.show();
  window.activateWindow();
  line->setFocus();
  ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() != nullptr && line->hasFocus(); }, kFocusTimeout));
  // Offset 4, length 3 is "bcd", as traced for kSingle above.
  line->setSelection(4, 3);

  QElapsedTimer timer;
  timer.start();
  ElementRef focused = system.systemWide()->copyAttributeValue(Attribute::FocusedUIElement).element();
  ASSERT_TRUE(focused);
  const auto selected = focused->copyAttributeValue(Attribute::SelectedText).string();
  const auto range = focused->copyAttributeValue(Attribute::SelectedTextRange).range();
  // Both reads finish under kOwnReadLimit, which shows they were answered in-process, not over the
  // bus.
  EXPECT_LT(timer.elapsed(), kOwnReadLimit.count());
  EXPECT_EQ(selected, QStringLiteral("bcd"));
  EXPECT_EQ(range, (Range{4, 3}));
  // The element belongs to this test process itself.
  EXPECT_EQ(focused->processIdentifier(), QCoreApplication::applicationPid());
}

}  // namespace
