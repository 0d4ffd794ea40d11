#include "app/feedback/FeedbackMessageEditor.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace zq {

namespace {
// Room between the rounded field's edge and the text.
constexpr int kTextInset = 4;
}  // namespace

QPlainTextEdit* makeFeedbackMessageEditor(QWidget* parent) {
  auto* editor = new QPlainTextEdit(parent);
  editor->setObjectName(QStringLiteral("feedbackMessage"));
  editor->setFrameShape(QFrame::NoFrame);
  editor->setBackgroundVisible(false);
  editor->viewport()->setAutoFillBackground(false);
  editor->setAutoFillBackground(false);
  editor->document()->setDocumentMargin(kTextInset);
  // Only the base is fixed, so the text keeps following the desktop's palette.
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  editor->setPalette(palette);
  editor->setTabChangesFocus(true);
  editor->setAccessibleName(QStringLiteral("Feedback message"));
  return editor;
}

}  // namespace zq
