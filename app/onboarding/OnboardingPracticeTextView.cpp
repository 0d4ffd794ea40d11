/*
 * Builds a transparent, wrapping plain-text field and keeps two pieces of selection state: the
 * range last reported through selectionPresenceChanged, and the last non-empty range, which the
 * three practice notifications restore along with focus. Owner updates (setText, setTextColor,
 * setFocusToken) and showing the widget all end in scheduleFocusIfWanted. That call posts a later
 * main-loop turn which, once per new token value, focuses the field and moves the caret to the
 * end. Replacing the text from code raises settingText_, so that replacement is neither reported
 * nor clears the remembered range.
 */
#include "app/onboarding/OnboardingPracticeTextView.h"

#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/ui/SystemFont.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

OnboardingPracticeTextView::OnboardingPracticeTextView(platform::Scheduler& scheduler,
                                                       platform::NotificationCenter& notifications, QWidget* parent)
    : QPlainTextEdit(parent), scheduler_(scheduler) {
  setFont(SystemFont::ofSize(kFontPixelSize));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setUndoRedoEnabled(true);
  setTabChangesFocus(false);
  // No background of its own: the mock window or form behind it shows through.
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  document()->setDocumentMargin(kTextInset);

  // Fires for both owner and person changes; setText raises settingText_ around setPlainText, so
  // only the person's edits reach textEdited and clear the remembered range.
  connect(this, &QPlainTextEdit::textChanged, this, [this]() {
    if (settingText_) return;
    // An edit (typing, a paste, an apply) leaves the remembered range over other text: the
    // notifications that follow bring the focus back, never that range over the new text.
    lastSelectedRange_ = {};
    Q_EMIT textEdited(toPlainText());
  });
  // Both signals feed one handler that compares against reportedRange_, so a move that fires both
  // emits selectionPresenceChanged only once.
  connect(this, &QPlainTextEdit::selectionChanged, this, &OnboardingPracticeTextView::onSelectionMoved);
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, &OnboardingPracticeTextView::onSelectionMoved);

  // The three names share one handler, and each observer token is kept in observers_ alongside the
  // field.
  for (const QString& name :
       {ActionMenuNotificationNames::kPracticeOverlayWillShow, ActionMenuNotificationNames::kPracticeOverlayDidHide,
        ActionMenuNotificationNames::kPracticeRestoreSelection}) {
    observers_.push_back(
        notifications.addObserver(name, [this](const platform::Notification&) { restoreFocusAndSelection(); }));
  }
}

OnboardingPracticeTextView::SelectionRange OnboardingPracticeTextView::selectedRange() const {
  const QTextCursor cursor = textCursor();
  // Example: anchor 8 and caret 3 give selectionStart 3 and selectionEnd 8, so location 3, length
  // 5; a bare caret gives length 0.
  return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void OnboardingPracticeTextView::setText(const QString& text) {
  if (toPlainText() != text) {
    // Read before the replacement so the range can be put back over the new text.
    const SelectionRange remembered = selectedRange();
    settingText_ = true;
    setPlainText(text);
    settingText_ = false;
    // Example: a remembered range 4 to 9 survives new text of 12 characters but is dropped for 8,
    // leaving whatever cursor the replacement left.
    if (remembered.end() <= text.size()) selectRange(remembered);
  }
  // Runs even when the text is unchanged, so every owner update gives a pending focus token
  // another try.
  scheduleFocusIfWanted();
}

void OnboardingPracticeTextView::setTextColor(const QColor& colour) {
  QPalette colours = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    colours.setColor(group, QPalette::Text, colour);
  setPalette(colours);
  scheduleFocusIfWanted();
}

void OnboardingPracticeTextView::setFocusToken(int token) {
  focusToken_ = token;
  scheduleFocusIfWanted();
}

void OnboardingPracticeTextView::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  scheduleFocusIfWanted();
}

void OnboardingPracticeTextView::scheduleFocusIfWanted() {
  // A token already honoured, including the starting 0 that equals lastFocusToken_, schedules
  // nothing.
  if (lastFocusToken_ == focusToken_) return;
  // On a later turn: the owner may still be building the window this field goes into.
  scheduler_.async([field = QPointer<OnboardingPracticeTextView>(this), token = focusToken_]() {
    // The QPointer skips the work if the field was deleted before the turn; a newer token set
    // meanwhile has scheduled its own turn.
    if (field) field->focusFromToken(token);
  });
}

void OnboardingPracticeTextView::focusFromToken(int token) {
  // Not on screen yet: leave the token unrecorded so the next update tries again.
  if (!isOnScreen()) return;
  lastFocusToken_ = token;
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // The caret goes to the end, which drops any selection.
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void OnboardingPracticeTextView::restoreFocusAndSelection() {
  // Off screen the request is dropped, not retried as a focus token would be.
  if (!isOnScreen()) return;
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // Only a non-empty range that still fits the current text is reselected; an edit has already
  // cleared the range through textChanged.
  if (lastSelectedRange_.length >= 1 && lastSelectedRange_.end() <= toPlainText().size())
    selectRange(lastSelectedRange_);
}

void OnboardingPracticeTextView::onSelectionMoved() {
  const SelectionRange range = selectedRange();
  // A cursor move within the same range, or the second of the two signals for one move, stops
  // here.
  if (range == reportedRange_) return;
  reportedRange_ = range;
  // An empty selection is reported but leaves lastSelectedRange_ alone, so the last real selection
  // survives a click that collapses it.
  if (range.length < 1) {
    Q_EMIT selectionPresenceChanged(false);
    return;
  }
  lastSelectedRange_ = range;
  Q_EMIT selectionPresenceChanged(true);
}

void OnboardingPracticeTextView::selectRange(const SelectionRange& range) {
  QTextCursor cursor = textCursor();
  // The anchor goes to location and the caret to end, so the caret sits after the selected text.
  cursor.setPosition(range.location);
  cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

// Being visible is not enough: the top-level window also needs a native handle before focus can
// land.
bool OnboardingPracticeTextView::isOnScreen() const { return isVisible() && window()->windowHandle() != nullptr; }

}  // namespace zq
