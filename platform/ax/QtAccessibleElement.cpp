/*
 * Adapts one of this process's own Qt accessibility objects to the Element interface. An element
 * stores only the unique id Qt assigned to the interface and looks the interface up on every call,
 * so a destroyed widget answers InvalidUIElement. Reads map Qt roles and states to the AX names
 * and read text through QAccessibleTextInterface. Writes move focus through the widget, and change
 * selection or text through the text and editable-text interfaces. Ranges are checked with
 * TextOffsets before any offset reaches Qt.
 */
#include "platform/ax/QtAccessibleElement.h"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ax/Attribute.h"
#include "platform/ax/TextOffsets.h"
#include "platform/ax/TextSplice.h"

namespace zq::ax {
namespace {

// A multi-line editable text gives AXTextArea, and a password edit gives AXSecureTextField
// whatever its line count. A read-only Document counts as a group, not as text, and any unlisted
// Qt role gives AXUnknown.
QString mapRole(const QAccessibleInterface* iface) {
  const QAccessible::State state = iface->state();
  switch (iface->role()) {
    case QAccessible::EditableText:
      if (state.passwordEdit) return Role::SecureTextField;
      return state.multiLine ? Role::TextArea : Role::TextField;
    case QAccessible::StaticText:
      return Role::StaticText;
    case QAccessible::Document:
      return state.readOnly ? Role::Group : Role::TextArea;
    case QAccessible::WebDocument:
      return Role::WebArea;
    case QAccessible::Terminal:
      return Role::Terminal;
    case QAccessible::PushButton:
      return Role::Button;
    case QAccessible::Window:
    case QAccessible::Dialog:
      return Role::Window;
    case QAccessible::Application:
      return Role::Application;
    case QAccessible::Grouping:
    case QAccessible::Pane:
    case QAccessible::Client:
    case QAccessible::Section:
    case QAccessible::Paragraph:
      return Role::Group;
    default:
      return Role::Unknown;
  }
}

// Only selection 0 is read. Qt may report start after end, so the pair is ordered first: a
// selection of (7, 3) gives Range{3, 4}. Without a selection the caret gives an empty range; a
// negative caret means there is none, and callers answer NoValue.
std::optional<Range> currentSelection(QAccessibleTextInterface* text) {
  if (text->selectionCount() > 0) {
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    if (start > end) std::swap(start, end);
    return Range{start, end - start};
  }
  const int caret = text->cursorPosition();
  if (caret < 0) return std::nullopt;
  return Range{caret, 0};
}

QString allText(QAccessibleTextInterface* text) { return text->text(0, text->characterCount()); }

}  // namespace

// A null or invalid interface gives a null ElementRef, which the Children loop drops.
ElementRef QtAccessibleElement::make(QAccessibleInterface* interface) {
  if (!interface || !interface->isValid()) return nullptr;
  return std::make_shared<QtAccessibleElement>(QAccessible::uniqueId(interface));
}

// A removed or invalid interface yields nullptr. The reads and writes turn that into
// InvalidUIElement.
QAccessibleInterface* QtAccessibleElement::interface() const {
  QAccessibleInterface* iface = QAccessible::accessibleInterface(id_);
  return iface && iface->isValid() ? iface : nullptr;
}

int64_t QtAccessibleElement::processIdentifier() const { return QCoreApplication::applicationPid(); }

// Two elements are equal when both are in-process elements with the same Qt id, so two references
// made from one interface compare equal.
bool QtAccessibleElement::isEqual(const Element& other) const {
  const auto* o = dynamic_cast<const QtAccessibleElement*>(&other);
  return o && o->id_ == id_;
}

QString QtAccessibleElement::description() const {
  QAccessibleInterface* iface = interface();
  return QStringLiteral("<AXUIElement in-process id=%1 class=%2>")
      .arg(id_)
      .arg(iface && iface->object() ? QString::fromLatin1(iface->object()->metaObject()->className())
                                    : QStringLiteral("?"));
}

// Role, Title, Focused, Parent and Children work on any interface. Every attribute after the text
// check needs a QAccessibleTextInterface and otherwise answers AttributeUnsupported.
Result QtAccessibleElement::copyAttributeValue(const QString& attribute) {
  QAccessibleInterface* iface = interface();
  if (!iface) return Result::failure(Error::InvalidUIElement);
  QAccessibleTextInterface* text = iface->textInterface();
  if (attribute == Attribute::Role) return Result{Error::Success, mapRole(iface)};
  if (attribute == Attribute::Title) return Result{Error::Success, iface->text(QAccessible::Name)};
  if (attribute == Attribute::Focused) return Result{Error::Success, bool(iface->state().focused)};
  if (attribute == Attribute::Parent) {
    QAccessibleInterface* parent = iface->parent();
    if (!parent) return Result::failure(Error::NoValue);
    return Result{Error::Success, make(parent)};
  }
  if (attribute == Attribute::Children) {
    ElementList children;
    for (int i = 0; i < iface->childCount(); ++i) {
      // Children without a valid interface are left out, so positions in the list can differ from
      // Qt's child indexes.
      if (ElementRef child = make(iface->child(i))) children.append(child);
    }
    return Result{Error::Success, children};
  }
  if (!text) return Result::failure(Error::AttributeUnsupported);
  if (attribute == Attribute::Value) return Result{Error::Success, allText(text)};
  if (attribute == Attribute::NumberOfCharacters) return Result{Error::Success, double(text->characterCount())};
  if (attribute == Attribute::SelectedTextRange || attribute == Attribute::SelectedText) {
    const std::optional<Range> range = currentSelection(text);
    if (!range) return Result::failure(Error::NoValue);
    if (attribute == Attribute::SelectedTextRange) return Result{Error::Success, *range};
    // Qt's text() takes start and end offsets, so Range{3, 4} reads offsets 3 up to 7.
    return Result{Error::Success, text->text(range->location, range->location + range->length)};
  }
  return Result::failure(Error::AttributeUnsupported);
}

Result QtAccessibleElement::copyParameterizedAttributeValue(const QString& attribute, const Value& parameter) {
  QAccessibleInterface* iface = interface();
  if (!iface) return Result::failure(Error::InvalidUIElement);
  QAccessibleTextInterface* text = iface->textInterface();
  const bool known = attribute == Attribute::BoundsForRange || attribute == Attribute::StringForRange ||
                     attribute == Attribute::AttributedStringForRange;
  if (!known || !text) return Result::failure(Error::ParameterizedAttributeUnsupported);
  const Range* range = std::get_if<Range>(&parameter);
  if (!range) return Result::failure(Error::IllegalArgument);
  const QString content = allText(text);
  const int64_t end = range->location + range->length;
  // A negative length is refused. Both ends must pass TextOffsets::isBoundary against the full
  // text before they are used as Qt offsets.
  if (range->length < 0 || !TextOffsets::isBoundary(content, range->location) || !TextOffsets::isBoundary(content, end))
    return Result::failure(Error::IllegalArgument);
  // StringForRange and AttributedStringForRange both answer the plain substring.
  if (attribute != Attribute::BoundsForRange)
    return Result{Error::Success, content.mid(range->location, range->length)};
  // Character rectangles are in global device-independent coordinates already.
  QRect bounds;
  // An empty range gives a zero-width rectangle at that character's left edge with its height, a
  // caret shape.
  if (range->length == 0) {
    const QRect caret = text->characterRect(int(range->location));
    bounds = QRect(caret.topLeft(), QSize(0, caret.height()));
  }
  // The default QRect is null, and united() with a null rectangle answers the other one, so the
  // first character sets the start. For an empty range this loop does not run.
  for (int64_t i = range->location; i < end; ++i) bounds = bounds.united(text->characterRect(int(i)));
  return Result{Error::Success,
                Rect{double(bounds.x()), double(bounds.y()), double(bounds.width()), double(bounds.height())}};
}

Error QtAccessibleElement::setAttributeValue(const QString& attribute, const Value& value) {
  QAccessibleInterface* iface = interface();
  if (!iface) return Error::InvalidUIElement;
  if (attribute == Attribute::Focused) {
    const bool* focus = std::get_if<bool>(&value);
    if (!focus) return Error::IllegalArgument;
    auto* widget = qobject_cast<QWidget*>(iface->object());
    if (!widget) return Error::AttributeUnsupported;
    // Only true moves the focus; false is accepted but changes nothing.
    if (*focus) widget->setFocus(Qt::OtherFocusReason);
    return Error::Success;
  }
  QAccessibleTextInterface* text = iface->textInterface();
  if (!text) return Error::AttributeUnsupported;
  if (attribute == Attribute::SelectedTextRange) {
    const Range* range = std::get_if<Range>(&value);
    if (!range) return Error::IllegalArgument;
    const QString content = allText(text);
    if (range->length < 0 || !TextOffsets::isBoundary(content, range->location) ||
        !TextOffsets::isBoundary(content, range->location + range->length))
      return Error::IllegalArgument;
    const int start = int(range->location);
    const int end = int(range->location + range->length);
    // An empty range clears selection 0 and places the caret. A non-empty range replaces selection
    // 0 or adds one, so currentSelection reads back the range just written.
    if (start == end) {
      if (text->selectionCount() > 0) text->removeSelection(0);
      text->setCursorPosition(start);
    } else if (text->selectionCount() > 0) {
      text->setSelection(0, start, end);
    } else {
      text->addSelection(start, end);
    }
    return Error::Success;
  }
  if (attribute != Attribute::Value && attribute != Attribute::SelectedText) return Error::AttributeUnsupported;
  const QString* newText = std::get_if<QString>(&value);
  if (!newText) return Error::IllegalArgument;
  QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
  if (!editable || iface->state().readOnly) return Error::AttributeUnsupported;
  const QString content = allText(text);
  TextSplice splice;
  if (attribute == Attribute::Value) {
    // TextSplice::between reduces a whole-value write to one splice of the current text.
    splice = TextSplice::between(content, *newText);
  } else {
    const std::optional<Range> range = currentSelection(text);
    if (!range) return Error::NoValue;
    // The write replaces the selection, or inserts at the caret when the selection is empty. With
    // selection Range{3, 4} and "ab", offsets 3 to 7 are deleted and "ab" is inserted at 3.
    splice = TextSplice{range->location, range->length, *newText};
  }
  if (splice.isEmpty()) return Error::Success;
  // The delete comes first, so the insert position still names the same offset in the shortened
  // text.
  if (splice.length > 0) editable->deleteText(int(splice.location), int(splice.location + splice.length));
  if (!splice.inserted.isEmpty()) editable->insertText(int(splice.location), splice.inserted);
  return Error::Success;
}

Settable QtAccessibleElement::isAttributeSettable(const QString& attribute) {
  QAccessibleInterface* iface = interface();
  if (!iface) return {Error::InvalidUIElement, false};
  if (attribute == Attribute::Value || attribute == Attribute::SelectedText)
    return {Error::Success, iface->editableTextInterface() && iface->textInterface() && !iface->state().readOnly};
  if (attribute == Attribute::SelectedTextRange) return {Error::Success, iface->textInterface() != nullptr};
  if (attribute == Attribute::Focused) return {Error::Success, bool(iface->state().focusable)};
  // The other names in attributeNames are readable but not settable; anything else is unsupported.
  if (attributeNames().contains(attribute)) return {Error::Success, false};
  return {Error::AttributeUnsupported, false};
}

// The five general names are always listed. The four text names are listed only when a text
// interface exists, matching what copyAttributeValue answers.
QStringList QtAccessibleElement::attributeNames() {
  QStringList names = {Attribute::Role, Attribute::Title, Attribute::Parent, Attribute::Children, Attribute::Focused};
  QAccessibleInterface* iface = interface();
  if (iface && iface->textInterface())
    names << Attribute::Value << Attribute::NumberOfCharacters << Attribute::SelectedText
          << Attribute::SelectedTextRange;
  return names;
}

}  // namespace zq::ax
