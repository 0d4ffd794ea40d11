#pragma once

class QPlainTextEdit;
class QWidget;

namespace zq {

// The feedback form's message editor: plain text, no frame or background of its own (the form
// paints the rounded field behind it), the label colour for its text. The one place that decides
// which editor the form uses.
QPlainTextEdit* makeFeedbackMessageEditor(QWidget* parent);

}  // namespace zq
