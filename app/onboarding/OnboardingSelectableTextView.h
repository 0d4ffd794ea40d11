#pragma once

#include <QSize>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace zq {

// Read-only, selectable rich text for sample paragraphs (the set-up check's legal text). It is a
// picture of a light document, so it keeps a light palette in a dark desktop (roles set on
// the widget itself are not replaced by the desktop's on a theme switch). Main thread only.
class OnboardingSelectableTextView : public QTextEdit {
  Q_OBJECT

 public:
  explicit OnboardingSelectableTextView(QWidget* parent = nullptr);

  // Replaces the content. When only the formatting changed (same plain text) the selection is
  // kept; when the words changed it is not.
  void setAttributedText(const QTextDocumentFragment& text);
  // Space between the edges and the text: `inset.width()` left and right, `inset.height()` top and
  // bottom.
  void setInset(const QSize& inset);
  QSize inset() const { return inset_; }
  void setShowsVerticalScroller(bool shows);

 private:
  void applyInset();

  QSize inset_;
};

}  // namespace zq
