#pragma once

#include <QTextEdit>

// A rich-text field whose accessibility reports its selection one character later than it is
// while the caret is reported where it is, as some browsers' editors do after characters their
// offsets miss: the caret then stands apart from the reported selection's ends. Everything else
// (text, edits, setting the selection) is as it is. installCaretApartAccessibility() makes every
// CaretApartField answer that way.
class CaretApartField final : public QTextEdit {
 public:
  using QTextEdit::QTextEdit;
};

void installCaretApartAccessibility();
