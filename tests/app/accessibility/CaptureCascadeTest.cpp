#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "tests/app/accessibility/CaptureFixture.h"

namespace zq::testsupport {
namespace {

using ax::Attribute;
using ax::Role;
using platform::KeyboardSynth;
using platform::testing::FakeAxTree;
using Profile = FakeAxTree::HostProfile;
using Key = KeyboardSynth::Key;
using Flag = KeyboardSynth::Flag;

const QString kText = QStringLiteral("Hello world again");
constexpr ax::Range kWorld{6, 5};

class CaptureCascadeTest : public CaptureFixture {
 protected:
  void SetUp() override { front(QStringLiteral("org.example.Editor"), QStringLiteral("Editor")); }

  // Focuses a scripted element under a plain group (so the target is the element itself).
  std::shared_ptr<ScriptedElement> focusScripted() {
    auto element = std::make_shared<ScriptedElement>();
    element->plain.insert(Attribute::Role, {ax::Error::Success, Role::TextArea});
    tree.systemWide();
    auto systemWide = std::dynamic_pointer_cast<platform::testing::FakeAxElement>(tree.systemWide());
    systemWide->setReadError(Attribute::FocusedUIElement, ax::Error::Success);
    systemWide->setAttribute(Attribute::FocusedUIElement, ax::ElementRef(element));
    return element;
  }

  std::optional<CapturedText> captureLogging(bool axOnly, QStringList* log) {
    std::optional<CapturedText> result;
    *log = logOf([&] { result = axOnly ? cascade.captureSelectionAXOnly() : cascade.captureSelection(); });
    return result;
  }
};

TEST_F(CaptureCascadeTest, ContextWindowKeepsAThousandUnitsOnEachSide) {
  QString text;
  for (int i = 0; i < 5000; ++i) text.append(QChar(u'a' + i % 26));
  struct Case {
    int64_t location, length, expectedStart, expectedEnd;
  };
  for (const Case& c : {Case{1500, 10, 500, 2510}, Case{200, 10, 0, 1210}, Case{4900, 50, 3900, 5000},
                        Case{-5, 3, 0, 1003}, Case{6000, 4, 4000, 5000}, Case{10, 99999, 0, 5000}}) {
    EXPECT_EQ(CaptureCascade::contextWindow(text, c.location, c.length, 1000),
              text.mid(c.expectedStart, c.expectedEnd - c.expectedStart))
        << c.location;
  }
  // A bound inside a surrogate pair gives the whole text.
  const QString emoji = QString(1000, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QStringLiteral("tail");
  EXPECT_EQ(CaptureCascade::contextWindow(emoji, 1001, 4, 0), emoji);
  EXPECT_EQ(CaptureCascade::contextWindow(emoji, 1002, 2, 1), emoji);
}

TEST_F(CaptureCascadeTest, EachHostProfileEndsAtItsStage) {
  struct Case {
    Profile profile;
    const char* stage;
    CapturedText expected;
    int copies;
  };
  const CapturedText inValue{QStringLiteral("world"), kText, kText, kWorld, true};
  const Case cases[] = {
      {Profile::NativeTextField, " stage=selectedRange+value len=5", inValue, 0},
      {Profile::BrowserTextArea, " stage=selectedRange+value len=5", inValue, 0},
      {Profile::SelectedTextOnly, " stage=selectedTextAttribute len=5 inferredRange=1",
       CapturedText::selectionOnly(QStringLiteral("world")), 0},
      {Profile::Terminal, " stage=fallback-dispatch",
       CapturedText::selectionOnly(QStringLiteral("world"), CapturedText::Origin::hostSelection), 1},
      {Profile::SlowCopy, " stage=fallback-dispatch",
       CapturedText::selectionOnly(QStringLiteral("world"), CapturedText::Origin::hostSelection), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    tree.installHost(c.profile, kText, kWorld);
    const int copiesBefore = keys.pressCount(Key::C, Flag::Command);
    QStringList log;
    EXPECT_EQ(captureLogging(false, &log), c.expected);
    EXPECT_TRUE(hasLineEnding(log, c.stage)) << log.join('\n').toStdString();
    EXPECT_EQ(keys.pressCount(Key::C, Flag::Command) - copiesBefore, c.copies);
    EXPECT_EQ(service.currentCaptureContext(), nullptr);
    EXPECT_TRUE(hasLineEnding(log, " stage=end"));

    // The AX-only capture reads the same way and never copies.
    const std::optional<CapturedText> axOnly = captureLogging(true, &log);
    EXPECT_EQ(axOnly.has_value(), c.copies == 0);
    EXPECT_EQ(keys.pressCount(Key::C, Flag::Command) - copiesBefore, c.copies);
    EXPECT_TRUE(hasLineEnding(log, c.copies ? " stage=ax-only-failed" : " stage=ax-only-end"));
  }
}

TEST_F(CaptureCascadeTest, ACaretWithoutSelectionEndsAtTheValueWithoutTouchingTheClipboard) {
  tree.installHost(Profile::NativeTextField, kText, {3, 0});
  pasteboard.setString(QStringLiteral("mine"));
  const int writes = pasteboard.writeCount();
  QStringList log;
  const auto result = captureLogging(false, &log);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->selectedText, QString());
  EXPECT_EQ(result->range, (ax::Range{3, 0}));
  EXPECT_TRUE(hasLineEnding(log, " stage=selectedRange+value len=0"));
  EXPECT_EQ(pasteboard.writeCount(), writes);
  EXPECT_TRUE(keys.events().isEmpty());
}

TEST_F(CaptureCascadeTest, TextMarkersAndSelectedTextFindTheFirstOccurrenceInUtf16Units) {
  // An emoji (2 units) and CR LF (2 units) before the selection; "world" occurs twice.
  const QString value = QStringLiteral("\U0001F600\r\nworld and world");
  const int64_t expectedLocation = 4;
  {
    auto element = focusScripted();
    element->plain.insert(Attribute::SelectedTextMarkerRange, {ax::Error::Success, ax::TextMarker{"m"}});
    element->plain.insert(Attribute::Value, {ax::Error::Success, value});
    element->parameterized.insert(Attribute::StringForTextMarkerRange, {ax::Error::Success, QStringLiteral("world")});
    QStringList log;
    EXPECT_EQ(captureLogging(false, &log),
              (CapturedText{QStringLiteral("world"), value, value, {expectedLocation, 5}}));
    EXPECT_TRUE(hasLineEnding(log, " stage=textMarker len=5"));
    EXPECT_TRUE(log.contains("[ZQ-Mac][Capture] focused element role: Optional(AXTextArea)"));
  }
  {
    // Only the attributed variant, and a selection absent from the value: range at 0.
    auto element = focusScripted();
    element->plain.insert(Attribute::SelectedTextMarkerRange, {ax::Error::Success, ax::TextMarker{"m"}});
    element->plain.insert(Attribute::Value, {ax::Error::Success, value});
    element->parameterized.insert(Attribute::AttributedStringForTextMarkerRange,
                                  {ax::Error::Success, QStringLiteral("elsewhere")});
    QStringList log;
    EXPECT_EQ(captureLogging(true, &log), (CapturedText{QStringLiteral("elsewhere"), value, value, {0, 9}}));
    EXPECT_TRUE(hasLineEnding(log, " stage=ax-only-textMarker len=9"));
  }
  {
    auto element = focusScripted();
    element->plain.insert(Attribute::SelectedText, {ax::Error::Success, QStringLiteral("world")});
    element->plain.insert(Attribute::Value, {ax::Error::Success, value});
    QStringList log;
    EXPECT_EQ(captureLogging(false, &log),
              (CapturedText{QStringLiteral("world"), value, value, {expectedLocation, 5}}));
    EXPECT_TRUE(hasLineEnding(log, " stage=selectedTextAttribute len=5"));
  }
}

TEST_F(CaptureCascadeTest, RangeWithoutValueUsesTheStringOrAttributedStringForTheRange) {
  auto element = focusScripted();
  element->plain.insert(Attribute::SelectedTextRange, {ax::Error::Success, kWorld});
  element->parameterized.insert(Attribute::StringForRange, {ax::Error::Success, QStringLiteral("world")});
  QStringList log;
  EXPECT_EQ(captureLogging(false, &log),
            (CapturedText{QStringLiteral("world"), QStringLiteral("world"), QStringLiteral("world"), kWorld, true}));
  EXPECT_TRUE(hasLineEnding(log, " stage=selectedRange+string len=5"));

  element->parameterized.remove(Attribute::StringForRange);
  element->parameterized.insert(Attribute::AttributedStringForRange, {ax::Error::Success, QStringLiteral("world")});
  element->plain.insert(Attribute::Value, {ax::Error::Success, QStringLiteral("short")});  // range does not fit
  EXPECT_EQ(captureLogging(false, &log),
            (CapturedText{QStringLiteral("world"), QStringLiteral("short"), QStringLiteral("short"), kWorld, true}));
  EXPECT_TRUE(hasLineEnding(log, " stage=attributedRange len=5"));
}

TEST_F(CaptureCascadeTest, WithoutAFocusedElementOnlyTheFullCaptureCopies) {
  tree.installHost(Profile::Terminal, kText, kWorld);
  tree.setFocused(nullptr);
  QStringList log;
  captureLogging(false, &log);  // the fake host cannot copy without a focused field
  EXPECT_TRUE(hasLineEnding(log, " stage=noFocusedElement"));
  EXPECT_TRUE(hasLineEnding(log, " stage=fallback-start classification=friendly"));
  EXPECT_FALSE(hasLineEnding(log, " stage=fallback-dispatch"));
  platform.scheduler.runPending();
  EXPECT_TRUE(alerts.isEmpty());

  EXPECT_FALSE(captureLogging(true, &log));
  EXPECT_TRUE(hasLineEnding(log, " stage=ax-only-noFocusedElement"));
  EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), 1);
}

TEST_F(CaptureCascadeTest, APasswordFieldIsNeverCapturedNorSentTheCopyKeystroke) {
  // The fake host copies a password field's selection like any other field: only the capture
  // itself can keep the keystroke away from it.
  FakeRef window = element(Role::Window);
  FakeRef password = textElement(Role::SecureTextField, "hunter2", {0, 7});
  window->appendChild(password);
  // A focused form whose text element, found below it, is a password field.
  FakeRef form = element(Role::Group);
  FakeRef inForm = textElement(Role::SecureTextField, "hunter2", {0, 7});
  form->appendChild(inForm);
  window->appendChild(form);
  pasteboard.setString(QStringLiteral("mine"));
  const platform::Pasteboard::Contents before = pasteboard.contents();
  const int writes = pasteboard.writeCount();

  const QString focusedLine = ClipboardCapture::kSecureFieldFocusedLine;
  const QString resolvedLine = ClipboardCapture::kSecureFieldResolvedLine;
  struct Case {
    const char* name;
    FakeRef focus;
    std::function<std::optional<CapturedText>()> capture;
    QString line;
  };
  const Case cases[] = {
      {"full", password, [&] { return cascade.captureSelection(); }, focusedLine},
      {"ax-only", password, [&] { return cascade.captureSelectionAXOnly(); }, focusedLine},
      {"explicit clipboard", password, [&] { return clipboard.captureSelectionByClipboard(); }, focusedLine},
      {"copy workflow", password, [&] { return clipboard.clipboardCopyWorkflow(); }, focusedLine},
      {"full, resolved below the focus", form, [&] { return cascade.captureSelection(); }, resolvedLine},
      {"ax-only, resolved below the focus", form, [&] { return cascade.captureSelectionAXOnly(); }, resolvedLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.setFocused(c.focus);
    std::optional<CapturedText> result;
    const QStringList log = logOf([&] { result = c.capture(); });
    EXPECT_FALSE(result);
    EXPECT_TRUE(keys.events().isEmpty()) << "no keystroke of any kind";
    EXPECT_EQ(keys.copyRequests(), 0);
    EXPECT_EQ(pasteboard.writeCount(), writes);
    EXPECT_EQ(pasteboard.contents(), before);
    EXPECT_EQ(log.count(c.line), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter("hunter2").isEmpty());
    EXPECT_TRUE(log.filter("len=").isEmpty()) << "not even its length";
    EXPECT_EQ(service.currentCaptureContext(), nullptr);
  }
  for (const FakeRef& field : {password, inForm})
    for (const QString& a : {Attribute::Value, Attribute::SelectedText, Attribute::StringForRange})
      EXPECT_EQ(field->readCount(a), 0) << a.toStdString();
}

TEST_F(CaptureCascadeTest, CodeEditorsArePromptedOnceBeforeTheFallback) {
  front(QStringLiteral("org.example.code"), QStringLiteral("Some Code Editor"));
  tree.installHost(Profile::Terminal, kText, kWorld);
  QStringList log;
  captureLogging(false, &log);
  const int empty = log.indexOf(QRegularExpression(".* stage=axCascadeEmpty"));
  const int dispatch = log.indexOf(QRegularExpression(".* stage=fallback-dispatch"));
  ASSERT_GE(empty, 0) << log.join('\n').toStdString();
  EXPECT_EQ(dispatch, empty + 1);
  EXPECT_TRUE(alerts.isEmpty()) << "only scheduled during the capture";
  platform.scheduler.runPending();
  EXPECT_EQ(alerts.size(), 1);
  captureLogging(false, &log);
  platform.scheduler.runPending();
  EXPECT_EQ(alerts.size(), 1);
}

TEST_F(CaptureCascadeTest, CapturesInsideACallersContextShareOneCopy) {
  tree.installHost(Profile::Terminal, kText, kWorld);
  auto context = service.beginCaptureContext();
  QStringList log;
  const auto first = captureLogging(false, &log);
  EXPECT_TRUE(hasLineEnding(log, " reuseContext=1 host=org.example.Editor"));
  const auto second = captureLogging(false, &log);
  EXPECT_TRUE(hasLineEnding(log, " stage=fallback-reuse"));
  EXPECT_FALSE(hasLineEnding(log, " stage=end"));
  EXPECT_EQ(first, second);
  EXPECT_EQ(keys.pressCount(Key::C, Flag::Command), 1);
  EXPECT_EQ(service.currentCaptureContext(), context);
}

}  // namespace
}  // namespace zq::testsupport
