/*
 * Gives every CaretApartField an accessibility interface that Qt builds through a factory instead
 * of its default one. Text, character geometry, edits and setting the selection all act on the
 * widget's document with true offsets. Only the read-side selection and caret queries are changed,
 * according to the file-level mode. installCaretApartAccessibility sets that mode and registers
 * the factory; every interface reads the mode on each query.
 */
#include "CaretApartField.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// How much later than it is the selection is reported.
constexpr int kReportedShift = 1;

// Shared by all interfaces and read on every query, so a later change also affects interfaces that
// already exist.
CaretApartMode mode = CaretApartMode::selectionLate;
bool unreported() { return mode == CaretApartMode::selectionUnreported; }

class CaretApartAccessible final : public QAccessibleWidget,
                                   public QAccessibleTextInterface,
                                   public QAccessibleEditableTextInterface {
 public:
  explicit CaretApartAccessible(CaretApartField* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

  // Qt asks through this cast which interfaces an object offers; without it, text queries would
  // find none and fall back to the widget's.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // The flags let readers treat the field as editable, multi-line, selectable text.
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
  }

  // The viewport and the scroll bars are not text: the field is one text object.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }

  // --- Text
  void selection(int index, int* start, int* end) const override {
    const QTextCursor c = field()->textCursor();
    // Only index 0 exists. Example: on "abcdef" a true selection 2..5 is reported as 3..6. A true
    // selection of 4..6 is reported as 5..6, because clamping holds the end at the text length.
    if (index != 0 || !c.hasSelection() || unreported()) {
      *start = *end = 0;
      return;
    }
    *start = clamp(c.selectionStart() + kReportedShift);
    *end = clamp(c.selectionEnd() + kReportedShift);
  }
  // This stays consistent with selection(): it reports zero in the unreported mode even when text
  // is selected.
  int selectionCount() const override { return field()->textCursor().hasSelection() && !unreported() ? 1 : 0; }
  // There is only one selection, so adding one replaces it.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    QTextCursor c = field()->textCursor();
    c.clearSelection();
    field()->setTextCursor(c);
  }
  // Setters take true offsets, so reading back is shifted. setSelection(0,1,3) later reads as
  // 2..4.
  void setSelection(int, int start, int end) override {
    QTextCursor c = field()->textCursor();
    c.setPosition(clamp(start));
    c.setPosition(clamp(end), QTextCursor::KeepAnchor);
    field()->setTextCursor(c);
  }
  // The caret is reported unshifted. After selecting 2..5 it is at 5 while the reported selection
  // ends at 6. In the unreported mode it is -1.
  int cursorPosition() const override { return unreported() ? -1 : field()->textCursor().position(); }
  void setCursorPosition(int position) override {
    QTextCursor c = field()->textCursor();
    c.setPosition(clamp(position));
    field()->setTextCursor(c);
  }
  // A negative or too-large end means the end of the text, and start is bounded into 0..end.
  // text(2,-1) on "abcdef" gives "cdef".
  QString text(int start, int end) const override {
    const QString all = plain();
    if (end < 0 || end > all.size()) end = all.size();
    start = qBound(0, start, end);
    return all.mid(start, end - start);
  }
  int characterCount() const override { return plain().size(); }
  // This uses the caret rectangle at that offset, widened to the font's average character width
  // and mapped from viewport to screen coordinates.
  QRect characterRect(int offset) const override {
    QTextCursor c(field()->document());
    c.setPosition(clamp(offset));
    QRect r = field()->cursorRect(c);
    r.setWidth(QFontMetrics(field()->font()).averageCharWidth());
    return QRect(field()->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  // This is the reverse mapping: screen point to viewport, then the offset of the cursor nearest
  // to it.
  int offsetAtPoint(const QPoint& point) const override {
    return field()->cursorForPosition(field()->viewport()->mapFromGlobal(point)).position();
  }
  // The range is ignored; only the current caret is scrolled into view.
  void scrollToSubstring(int, int) override { field()->ensureCursorVisible(); }
  // No attributes are reported, as one run covering all of the text.
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  // --- Editable text
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // The edit uses a separate cursor on the document rather than the field's own cursor, so the
  // field's selection is not set by the edit.
  void replaceText(int start, int end, const QString& text) override {
    QTextCursor c(field()->document());
    c.setPosition(clamp(start));
    c.setPosition(clamp(end), QTextCursor::KeepAnchor);
    c.insertText(text);
  }

  // --- Value (the whole text), for readers that ask for it
  QString text(QAccessible::Text t) const override {
    // Value carries the whole plain text; every other text kind comes from the widget.
    if (t == QAccessible::Value) return plain();
    return QAccessibleWidget::text(t);
  }

 private:
  CaretApartField* field() const { return static_cast<CaretApartField*>(widget()); }
  QString plain() const { return field()->toPlainText(); }
  // Offsets are bounded to 0..length: 10 on six characters becomes 6, and -3 becomes 0.
  int clamp(int offset) const { return qBound(0, offset, plain().size()); }
};

// Returning null for other objects leaves them to other factories or Qt's defaults.
QAccessibleInterface* caretApartFactory(const QString&, QObject* object) {
  if (auto* field = dynamic_cast<CaretApartField*>(object)) return new CaretApartAccessible(field);
  return nullptr;
}

}  // namespace

void installCaretApartAccessibility(CaretApartMode m) {
  // The mode is set before registering, so the first interface created already sees it.
  mode = m;
  QAccessible::installFactory(caretApartFactory);
}
