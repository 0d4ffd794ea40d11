/*
 * Tests the onboarding practice editor and the read-only selectable text view. The fixture puts a
 * plain text edit next to the editor in one window, so focus can start outside the editor. Focus
 * tokens are only honoured after the shared test scheduler runs its pending tasks. Selections are
 * restored when notifications are posted through the platform's notification centre. Text set by
 * the owner is kept apart from edits a person makes, and selection ranges read through the
 * accessibility adapter are checked in UTF-16 units.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/onboarding/OnboardingPracticeTextView.h"
#include "app/onboarding/OnboardingSelectableTextView.h"
#include "platform/ax/Attribute.h"
#include "platform/ax/QtAccessibleElement.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/TestPalettes.h"

namespace zq {
namespace {

using Range = OnboardingPracticeTextView::SelectionRange;

// Fixture whose window, layout and child widgets are built anew in SetUp for each test; the window
// owns the children.
class PracticeTextViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    // A second focusable widget, so a test can move focus away and then check that the editor
    // takes it back.
    other = new QPlainTextEdit(&window);
    editor = new OnboardingPracticeTextView(platform.scheduler, platform.notifications, &window);
    layout->addWidget(other);
    layout->addWidget(editor);
    window.resize(400, 300);
  }
  // Shows and activates the window, then gives focus to the other widget, so any later focus in
  // the editor must come from the code under test.
  void showWithFocusElsewhere() {
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
  }
  // Anchors at location and moves the caret to location + length, so a length of 0 is a plain
  // caret; positions count UTF-16 units, as the emoji tests show.
  void select(int location, int length) {
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(location);
    cursor.setPosition(location + length, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
  }
  void post(const QString& name) { platform.notifications.post(name); }

  platform::testing::TestPlatform platform;
  QWidget window;
  QPlainTextEdit* other = nullptr;
  OnboardingPracticeTextView* editor = nullptr;
};

// Token 0 is already honoured, so runPending gives no focus; token 1 focuses only on the next
// turn, and each token takes effect once.
TEST_F(PracticeTextViewTest, ANewFocusTokenFocusesOnceOnALaterTurnWithTheCaretAfterATrailingEmoji) {
  showWithFocusElsewhere();
  const QString text = QStringLiteral("Thanks \U0001F44B");
  editor->setText(text);
  editor->setFocusToken(0);  // equal to the one honoured at start
  platform.scheduler.runPending();
  EXPECT_FALSE(editor->hasFocus());

  editor->setFocusToken(1);
  EXPECT_FALSE(editor->hasFocus()) << "not before the loop turns";
  platform.scheduler.runPending();
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->lastFocusToken(), 1);
  EXPECT_EQ(editor->selectedRange(), (Range{int(text.size()), 0}));
  // "Thanks " is 7 units and the emoji adds 2, so the caret at the end sits at 9.
  EXPECT_EQ(text.size(), 9) << "the emoji is two UTF-16 units";

  // Honoured once: moving focus away and updating again with the same token changes nothing.
  other->setFocus();
  // Another update after token 1 was honoured must not focus the editor again.
  editor->setText(text + QStringLiteral("!"));
  platform.scheduler.runPending();
  EXPECT_FALSE(editor->hasFocus());
}

// While the editor is not on screen, updates leave the token unhonoured (lastFocusToken stays 0).
TEST_F(PracticeTextViewTest, OutsideAWindowTheTokenWaitsForTheNextUpdate) {
  editor->setText(QStringLiteral("draft"));
  editor->setFocusToken(1);
  platform.scheduler.runPending();
  EXPECT_EQ(editor->lastFocusToken(), 0);
  editor->setTextColor(Qt::black);  // another update, still not on screen
  platform.scheduler.runPending();
  EXPECT_EQ(editor->lastFocusToken(), 0);

  showWithFocusElsewhere();  // being shown is an update too
  platform.scheduler.runPending();
  EXPECT_EQ(editor->lastFocusToken(), 1);
  EXPECT_TRUE(editor->hasFocus());
  // The caret goes to the end of "draft", which is 5 units long.
  EXPECT_EQ(editor->selectedRange(), (Range{5, 0}));
}

// A selection and then a caret give two presence reports, true then false; the remembered range
// stays {2, 4} after the click.
TEST_F(PracticeTextViewTest, ReportsSelectionsAndRestoresTheLastOneWhenItStillFits) {
  showWithFocusElsewhere();
  editor->setText(QStringLiteral("I have not been able to do any work"));
  QSignalSpy reports(editor, &OnboardingPracticeTextView::selectionPresenceChanged);

  select(2, 4);   // "have"
  select(10, 0);  // a click
  ASSERT_EQ(reports.size(), 2);
  EXPECT_TRUE(reports[0][0].toBool());
  EXPECT_FALSE(reports[1][0].toBool());
  EXPECT_EQ(editor->lastSelectedRange(), (Range{2, 4}));

  struct Case {
    const char* name;
    QString notification;
  };
  // Each of these three notifications brings back both focus and the remembered selection.
  for (const Case& c : {Case{"restore", ActionMenuNotificationNames::kPracticeRestoreSelection},
                        Case{"overlay shows", ActionMenuNotificationNames::kPracticeOverlayWillShow},
                        Case{"overlay hides", ActionMenuNotificationNames::kPracticeOverlayDidHide}}) {
    SCOPED_TRACE(c.name);
    other->setFocus();
    // Collapsing the selection first proves the range at 118 was restored by the notification and
    // did not simply linger.
    select(10, 0);
    post(c.notification);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->selectedRange(), (Range{2, 4}));
  }

  // Shortened below the remembered range: focus comes back, the selection does not.
  editor->setText(QStringLiteral("I ha"));
  other->setFocus();
  post(ActionMenuNotificationNames::kPracticeRestoreSelection);
  EXPECT_TRUE(editor->hasFocus());
  EXPECT_EQ(editor->selectedRange().length, 0);
}

// An apply: the selection is brought back, the rewrite replaces it (as a paste does) and the review
// window closes. The caret stays after the new text; the old range is not laid over it again.
TEST_F(PracticeTextViewTest, AfterAnApplyTheCaretStaysAfterTheNewText) {
  showWithFocusElsewhere();
  editor->setText(QStringLiteral("i has a apple today"));
  // Selects "i has a apple", which is 13 units.
  select(0, 13);
  editor->setFocus();
  post(ActionMenuNotificationNames::kPracticeOverlayWillShow);
  post(ActionMenuNotificationNames::kPracticeRestoreSelection);
  EXPECT_EQ(editor->selectedRange(), (Range{0, 13}));
  QTextCursor cursor = editor->textCursor();
  cursor.insertText(QStringLiteral("I have an apple"));
  editor->setTextCursor(cursor);
  post(ActionMenuNotificationNames::kPracticeOverlayDidHide);
  post(ActionMenuNotificationNames::kPracticeRestoreSelection);
  EXPECT_EQ(editor->toPlainText(), "I have an apple today");
  EXPECT_EQ(editor->selectedRange(), (Range{15, 0}));
  EXPECT_TRUE(editor->hasFocus());
}

// Text set by the owner never emits textEdited, and it keeps the selection only when the selection
// still fits.
TEST_F(PracticeTextViewTest, TextFromTheOwnerKeepsTheSelectionOnlyWhenItFitsAndIsNotReportedAsAnEdit) {
  showWithFocusElsewhere();
  QSignalSpy edits(editor, &OnboardingPracticeTextView::textEdited);
  editor->setText(QStringLiteral("Can I get an extension?"));
  select(4, 5);
  editor->setText(QStringLiteral("Can I get an extension, please?"));
  EXPECT_EQ(editor->selectedRange(), (Range{4, 5}));
  editor->setText(QStringLiteral("Can I"));
  EXPECT_EQ(editor->selectedRange().length, 0);
  EXPECT_TRUE(edits.isEmpty());

  editor->setFocus();
  // A typed key is an edit: it emits textEdited once, carrying the whole new text.
  QTest::keyClicks(editor, QStringLiteral("!"));
  ASSERT_EQ(edits.size(), 1);
  EXPECT_EQ(edits[0][0].toString(), editor->toPlainText());
}

TEST_F(PracticeTextViewTest, TheInProcessAccessibilityReadGivesRangesInUtf16Units) {
  showWithFocusElsewhere();
  editor->setText(QStringLiteral("\U0001F600 so sorry for the late reply"));
  // The emoji's 2 units plus the space put "so" at 3; counting code points would give 2.
  select(3, 2);  // "so", after the emoji and a space
  ax::ElementRef field = ax::QtAccessibleElement::make(QAccessible::queryAccessibleInterface(editor));
  ASSERT_TRUE(field);
  EXPECT_EQ(field->copyAttributeValue(ax::Attribute::SelectedTextRange).range(), (ax::Range{3, 2}));
  EXPECT_EQ(field->copyAttributeValue(ax::Attribute::SelectedText).string(), QStringLiteral("so"));

  // A polish that writes through the adapter is seen as the person's edit.
  QSignalSpy edits(editor, &OnboardingPracticeTextView::textEdited);
  // Writing SelectedText through the adapter replaces "so" and emits textEdited like typing.
  ASSERT_EQ(field->setAttributeValue(ax::Attribute::SelectedText, QStringLiteral("So")), ax::Error::Success);
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("\U0001F600 So sorry for the late reply"));
  EXPECT_FALSE(edits.isEmpty());
}

// Changing only the formatting keeps the selection from 4 to 14 ("defendent'", 10 units), while
// new plain text clears it. Under the dark application palette the view keeps dark text on a light
// base.
TEST(SelectableTextView, KeepsItsSelectionWhenOnlyTheFormattingChangesAndStaysLight) {
  QApplication::setPalette(testsupport::TestPalettes::dark());
  OnboardingSelectableTextView view;
  view.setInset(QSize(8, 4));
  view.setAttributedText(QTextDocumentFragment::fromHtml(QStringLiteral("The <b>defendent's</b> wrong doings")));
  QTextCursor cursor = view.textCursor();
  cursor.setPosition(4);
  cursor.setPosition(14, QTextCursor::KeepAnchor);
  view.setTextCursor(cursor);

  view.setAttributedText(QTextDocumentFragment::fromHtml(QStringLiteral("The <i>defendent's</i> wrong doings")));
  EXPECT_EQ(view.textCursor().selectedText(), QStringLiteral("defendent'"));
  view.setAttributedText(QTextDocumentFragment::fromHtml(QStringLiteral("The Defendant\u2019s conduct")));
  EXPECT_FALSE(view.textCursor().hasSelection());

  EXPECT_TRUE(view.isReadOnly());
  EXPECT_FALSE(view.isUndoRedoEnabled());
  EXPECT_LT(view.palette().color(QPalette::Text).lightness(), 60);
  EXPECT_GT(view.palette().color(QPalette::Base).lightness(), 200);
  // Resets the application palette so that later tests do not run under the dark one.
  QApplication::setPalette(QPalette());
}

}  // namespace
}  // namespace zq
