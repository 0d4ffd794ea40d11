#pragma once

#include <QTextEdit>

// A rich-text field whose accessibility reports its selection one character later than it is
// while the caret is reported where it is, as some browsers' editors do after characters their
// offsets miss: the caret then stands apart from the reported selection's ends. Everything else
// (text, edits, setting the selection) is as it is. installCaretApartAccessibility() makes every
// CaretApartField answer that way.
//
// In the unreported mode the field reports no selection and no caret at all, as editors whose
// accessibility exposes only their text do: what is selected is seen only by copying it.
class CaretApartField final : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;
};

enum class CaretApartMode { selectionLate, selectionUnreported };

void installCaretApartAccessibility(CaretApartMode mode = CaretApartMode::selectionLate);
