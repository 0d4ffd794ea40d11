/*
 * Shows read-only rich text that can be selected but not edited, on a transparent background with
 * no frame and no document margin. setAttributedText swaps in a new fragment and restores the old
 * selection only when the plain text is unchanged. The inset lives in the root frame's margins, so
 * applyInset runs after each content swap and after each setInset.
 */
#include "app/onboarding/OnboardingSelectableTextView.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "app/onboarding/LightAppearance.h"

namespace zq {

OnboardingSelectableTextView::OnboardingSelectableTextView(QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setUndoRedoEnabled(false);
  setAcceptRichText(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setAutoFillBackground(false);
  // The widget and its viewport both stop filling their background, and the style sheet clears it
  // as well, so whatever is behind the view shows through.
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  // With no document margin, the inset set by applyInset is the only space around the text.
  document()->setDocumentMargin(0);
  LightAppearance::apply(*this);
}

void OnboardingSelectableTextView::setAttributedText(const QTextDocumentFragment& text) {
  // This is compared before the clear, because the old selection offsets only mean the same words
  // when the plain text matches.
  const bool sameWords = document()->toPlainText() == text.toPlainText();
  const QTextCursor before = textCursor();
  const int anchor = before.anchor();
  const int position = before.position();

  document()->clear();
  QTextCursor cursor(document());
  cursor.insertFragment(text);
  // Runs after the insert so the inset margins sit on the root frame of the new content.
  applyInset();

  QTextCursor after(document());
  // Example: with 3–10 selected, a change to bold alone keeps 3–10; changed words leave a
  // collapsed cursor at position 0.
  if (sameWords) {
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
  }
  setTextCursor(after);
}

void OnboardingSelectableTextView::setInset(const QSize& inset) {
  inset_ = inset;
  applyInset();
}

void OnboardingSelectableTextView::setShowsVerticalScroller(bool shows) {
  setVerticalScrollBarPolicy(shows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void OnboardingSelectableTextView::applyInset() {
  // Width goes to the left and right and height to the top and bottom: an inset of 12×8 gives 12
  // on each side and 8 above and below.
  QTextFrameFormat format = document()->rootFrame()->frameFormat();
  format.setLeftMargin(inset_.width());
  format.setRightMargin(inset_.width());
  format.setTopMargin(inset_.height());
  format.setBottomMargin(inset_.height());
  document()->rootFrame()->setFrameFormat(format);
}

}  // namespace zq
