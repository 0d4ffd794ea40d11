// GLib and AT-SPI come before any Qt header: GLib uses the words Qt defines as macros.
#include <atspi/atspi.h>

#include "platform/ax/AtspiElement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "platform/ax/Attribute.h"
#include "platform/ax/GErrorResult.h"
#include "platform/ax/TextSplice.h"

namespace zq::ax {
namespace {

// Takes ownership of a GLib-allocated string: converts it from UTF-8, then frees it. A null
// pointer gives a null QString.
QString takeString(gchar* s) {
  QString result = s ? QString::fromUtf8(s) : QString();
  g_free(s);
  return result;
}

// Holds one reference to an element's state set and drops it on destruction. With a null set,
// every state query answers false.
struct StateSet {
  AtspiStateSet* set = nullptr;
  explicit StateSet(AtspiAccessible* a) : set(atspi_accessible_get_state_set(a)) {}
  ~StateSet() {
    if (set) g_object_unref(set);
  }
  bool has(AtspiStateType s) const { return set && atspi_state_set_contains(set, s); }
};

// Maps an AT-SPI role, refined by the element's states, onto the AX role names. Any role not
// listed becomes Role::Unknown.
QString mapRole(AtspiRole role, const StateSet& states) {
  const bool editable = states.has(ATSPI_STATE_EDITABLE);
  switch (role) {
    case ATSPI_ROLE_PASSWORD_TEXT:
      return Role::SecureTextField;
    case ATSPI_ROLE_ENTRY:
      return states.has(ATSPI_STATE_MULTI_LINE) ? Role::TextArea : Role::TextField;
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_TEXT:
      // Qt's single-line fields do not report SINGLE_LINE: editable and not multi-line is one.
      if (!editable) return role == ATSPI_ROLE_TEXT ? Role::StaticText : Role::TextArea;
      return states.has(ATSPI_STATE_MULTI_LINE) || role == ATSPI_ROLE_DOCUMENT_TEXT ? Role::TextArea : Role::TextField;
    case ATSPI_ROLE_DOCUMENT_WEB:
      return Role::WebArea;
    case ATSPI_ROLE_TERMINAL:
      return Role::Terminal;
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON:
      return Role::Button;
    case ATSPI_ROLE_CHECK_BOX:
      return QStringLiteral("AXCheckBox");
    case ATSPI_ROLE_RADIO_BUTTON:
      return QStringLiteral("AXRadioButton");
    case ATSPI_ROLE_COMBO_BOX:
      return QStringLiteral("AXComboBox");
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
      return QStringLiteral("AXList");
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_TREE_TABLE:
      return QStringLiteral("AXTable");
    case ATSPI_ROLE_TREE:
      return QStringLiteral("AXOutline");
    case ATSPI_ROLE_MENU_BAR:
      return QStringLiteral("AXMenuBar");
    case ATSPI_ROLE_MENU:
      return QStringLiteral("AXMenu");
    case ATSPI_ROLE_MENU_ITEM:
      return QStringLiteral("AXMenuItem");
    case ATSPI_ROLE_SCROLL_PANE:
      return QStringLiteral("AXScrollArea");
    case ATSPI_ROLE_TOOL_BAR:
      return QStringLiteral("AXToolbar");
    case ATSPI_ROLE_IMAGE:
      return QStringLiteral("AXImage");
    case ATSPI_ROLE_LINK:
      return QStringLiteral("AXLink");
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
      return Role::StaticText;
    case ATSPI_ROLE_HEADING:
      return QStringLiteral("AXHeading");
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG:
      return Role::Window;
    case ATSPI_ROLE_APPLICATION:
      return Role::Application;
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_ARTICLE:
      return Role::Group;
    default:
      return Role::Unknown;
  }
}

// Falls back to 1.0 when there is no GUI application, no primary screen, or a ratio that is not
// positive, so dividing by the result never divides by zero.
double devicePixelRatio() {
  if (!qGuiApp || !QGuiApplication::primaryScreen()) return 1.0;
  const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  return ratio > 0 ? ratio : 1.0;
}

// The attributes this element recognises. isAttributeSettable answers false with Success for these
// rather than AttributeUnsupported.
const QStringList& knownAttributes() {
  static const QStringList names = {Attribute::Role,
                                    Attribute::RoleDescription,
                                    Attribute::Title,
                                    Attribute::Value,
                                    Attribute::SelectedText,
                                    Attribute::SelectedTextRange,
                                    Attribute::NumberOfCharacters,
                                    Attribute::Parent,
                                    Attribute::Children,
                                    Attribute::Focused,
                                    Attribute::CaretOffset,
                                    Attribute::IndexInParent,
                                    Attribute::Document,
                                    Attribute::URL};
  return names;
}

}  // namespace

// Takes a reference of its own, so the caller still releases the one it holds. A null accessible
// gives an element whose attribute copy and set calls answer InvalidUIElement.
AtspiElement::AtspiElement(AtspiAccessible* accessible)
    : accessible_(accessible ? static_cast<AtspiAccessible*>(g_object_ref(accessible)) : nullptr) {}

AtspiElement::~AtspiElement() {
  if (accessible_) g_object_unref(accessible_);
}

// Null gives a null ElementRef rather than an empty element. Callers such as children and the
// Parent branch release their own reference after this call.
ElementRef AtspiElement::make(AtspiAccessible* accessible) {
  if (!accessible) return nullptr;
  return std::make_shared<AtspiElement>(accessible);
}

void AtspiElement::prefetchInterfaces() {
  // libatspi answers "no such interface" when its interface query fails, so ask while the
  // application answers: later reads then fail with "cannot complete" if it stops answering.
  GArray* interfaces = atspi_accessible_get_interfaces(accessible_);
  if (!interfaces) return;
  // Each entry is an allocated name that must be freed before the array itself. The list is thrown
  // away, because only making the query matters.
  for (guint i = 0; i < interfaces->len; ++i) g_free(g_array_index(interfaces, gchar*, i));
  g_array_free(interfaces, TRUE);
}

QString AtspiElement::toolkitName() const {
  // The cache is used only after a success, so a failed lookup is tried again on the next call.
  if (toolkitKnown_) return toolkit_;
  GError* error = nullptr;
  // Some toolkits answer only on the application object, not on its children.
  AtspiAccessible* app = atspi_accessible_get_application(accessible_, &error);
  if (failed(error) || !app) {
    if (app) g_object_unref(app);
    return {};
  }
  // toolkit_ is written before its error is checked, but toolkitKnown_ stays false on a failure,
  // so that value is never served from the cache.
  toolkit_ = takeString(atspi_accessible_get_toolkit_name(app, &error));
  g_object_unref(app);
  if (failed(error)) return {};
  toolkitKnown_ = true;
  return toolkit_;
}

// An unknown toolkit, meaning an empty name from a failed lookup, counts as using code points.
TextOffsets::Unit AtspiElement::usualUnit() const {
  // Qt reports UTF-16 units; GTK, browsers and the rest count code points.
  return toolkitName().compare(QLatin1String("Qt"), Qt::CaseInsensitive) == 0 ? TextOffsets::Unit::Utf16
                                                                              : TextOffsets::Unit::CodePoint;
}

// A cached pid is returned as it is. A failed query answers 0 and is not cached, so it is asked
// again next time.
int64_t AtspiElement::processIdentifier() const {
  if (pid_ >= 0) return pid_;
  GError* error = nullptr;
  const guint pid = atspi_accessible_get_process_id(accessible_, &error);
  if (failed(error)) return 0;
  pid_ = pid;
  return pid_;
}

// Two wrappers around different proxy objects still compare equal when they name the same object
// path on the same bus name. A missing app, path or bus name on either side means not equal.
bool AtspiElement::isEqual(const Element& other) const {
  const auto* o = dynamic_cast<const AtspiElement*>(&other);
  if (!o) return false;
  if (o->accessible_ == accessible_) return true;
  const AtspiObject* a = ATSPI_OBJECT(accessible_);
  const AtspiObject* b = ATSPI_OBJECT(o->accessible_);
  if (!a->app || !b->app || !a->path || !b->path || !a->app->bus_name || !b->app->bus_name) return false;
  return qstrcmp(a->path, b->path) == 0 && qstrcmp(a->app->bus_name, b->app->bus_name) == 0;
}

// The bus name and path come from the proxy's own fields; only the pid may need a bus call.
QString AtspiElement::description() const {
  const AtspiObject* object = ATSPI_OBJECT(accessible_);
  return QStringLiteral("<AXUIElement atspi %1%2 pid=%3>")
      .arg(QString::fromUtf8(object->app && object->app->bus_name ? object->app->bus_name : "?"),
           QString::fromUtf8(object->path ? object->path : ""))
      .arg(processIdentifier());
}

// A role failure is CannotComplete. The state set is read afterwards, and a missing set simply
// means no states.
Result AtspiElement::roleName() const {
  GError* error = nullptr;
  const AtspiRole role = atspi_accessible_get_role(accessible_, &error);
  if (failed(error)) return Result::failure(Error::CannotComplete);
  StateSet states(accessible_);
  return Result{Error::Success, mapRole(role, states)};
}

// Editable only when the object offers the editable-text interface and also reports the EDITABLE
// state; either one alone is not enough.
bool AtspiElement::isEditable() const {
  AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(accessible_);
  if (!editable) return false;
  g_object_unref(editable);
  StateSet states(accessible_);
  return states.has(ATSPI_STATE_EDITABLE);
}

// Reads the whole text once and reuses the previous ToolkitText when the text has not changed.
// Otherwise it builds a new one with the count and the toolkit's usual unit.
std::variant<Error, ToolkitText> AtspiElement::readText() const {
  AtspiText* text = atspi_accessible_get_text_iface(accessible_);
  if (!text) return Error::AttributeUnsupported;
  GError* error = nullptr;
  // One method call for the whole text (-1: to the end).
  gchar* raw = atspi_text_get_text(text, 0, -1, &error);
  bool unanswered = failed(error);
  // Only an empty answer triggers the second query. A count of 0, or a failed count, keeps the
  // empty text as the result.
  if (!unanswered && raw && !*raw) {
    // GTK 4's single-line fields answer "to the end" with nothing: ask for the counted length.
    const gint count = atspi_text_get_character_count(text, &error);
    if (!failed(error) && count > 0) {
      g_free(raw);
      raw = atspi_text_get_text(text, 0, count, &error);
      unanswered = failed(error);
    }
  }
  // A null string without any error is treated as unanswered too.
  if (unanswered || !raw) {
    g_free(raw);
    g_object_unref(text);
    return Error::CannotComplete;
  }
  QString content = takeString(raw);
  // Reusing lastText_ keeps the earlier count and unit, so an unchanged text costs no count query.
  if (lastText_ && lastText_->raw() == content) {
    g_object_unref(text);
    return *lastText_;
  }
  // The count tells the unit only when the text holds characters beyond U+FFFF. libatspi
  // answers a timed-out count with 0 and no error, which matches neither unit and is ignored.
  std::optional<int64_t> count;
  if (ToolkitText::needsCharacterCount(content)) {
    const gint n = atspi_text_get_character_count(text, &error);
    if (!failed(error)) count = n;
  }
  g_object_unref(text);
  // The new text replaces the cached one whether or not a count was obtained.
  lastText_.emplace(std::move(content), count, usualUnit());
  return *lastText_;
}

Result AtspiElement::text() const {
  auto t = readText();
  if (const Error* e = std::get_if<Error>(&t)) return Result::failure(*e);
  return Result{Error::Success, std::get<ToolkitText>(t).text()};
}

// Uses the first selection when there is one, and otherwise the caret as an empty range. The
// offsets are in toolkit units and are converted through `content`.
Result AtspiElement::selectedRange(const ToolkitText& content) const {
  AtspiText* text = atspi_accessible_get_text_iface(accessible_);
  if (!text) return Result::failure(Error::AttributeUnsupported);
  GError* error = nullptr;
  const gint selections = atspi_text_get_n_selections(text, &error);
  if (failed(error)) {
    g_object_unref(text);
    return Result::failure(Error::CannotComplete);
  }
  gint start = 0;
  gint end = 0;
  if (selections > 0) {
    AtspiRange* range = atspi_text_get_selection(text, 0, &error);
    // Unless the call set an error, a null range leaves start and end at 0, which is an empty
    // range at the start of the text.
    if (range) {
      start = range->start_offset;
      end = range->end_offset;
      g_free(range);
    }
  } else {
    start = end = atspi_text_get_caret_offset(text, &error);
  }
  g_object_unref(text);
  if (failed(error)) return Result::failure(Error::CannotComplete);
  // A negative offset means there is no position, which is NoValue rather than a failure.
  if (start < 0 || end < 0) return Result::failure(Error::NoValue);
  const auto range = content.rangeFromToolkit(start, end);
  // Offsets that `content` cannot map onto its own text give CannotComplete.
  if (!range) return Result::failure(Error::CannotComplete);
  return Result{Error::Success, *range};
}

// Reads the text first so the caret can be converted with the current unit. The caret then comes
// from a second reference to the text interface.
Result AtspiElement::caretOffset() const {
  auto t = readText();
  if (const Error* e = std::get_if<Error>(&t)) return Result::failure(*e);
  AtspiText* text = atspi_accessible_get_text_iface(accessible_);
  if (!text) return Result::failure(Error::AttributeUnsupported);
  GError* error = nullptr;
  const gint caret = atspi_text_get_caret_offset(text, &error);
  g_object_unref(text);
  if (failed(error)) return Result::failure(Error::CannotComplete);
  if (caret < 0) return Result::failure(Error::NoValue);
  const auto offset = std::get<ToolkitText>(t).fromToolkit(caret);
  if (!offset) return Result::failure(Error::CannotComplete);
  return Result{Error::Success, static_cast<double>(*offset)};
}

Result AtspiElement::indexInParent() const {
  GError* error = nullptr;
  const gint index = atspi_accessible_get_index_in_parent(accessible_, &error);
  if (failed(error)) return Result::failure(Error::CannotComplete);
  if (index < 0) return Result::failure(Error::NoValue);
  return Result{Error::Success, static_cast<double>(index)};
}

Result AtspiElement::copyAttributeValue(const QString& attribute) {
  if (!accessible_) return Result::failure(Error::InvalidUIElement);
  GError* error = nullptr;
  if (attribute == Attribute::Role) return roleName();
  if (attribute == Attribute::RoleDescription) {
    QString name = takeString(atspi_accessible_get_role_name(accessible_, &error));
    if (failed(error)) return Result::failure(Error::CannotComplete);
    return Result{Error::Success, name};
  }
  if (attribute == Attribute::Title) {
    QString name = takeString(atspi_accessible_get_name(accessible_, &error));
    if (failed(error)) return Result::failure(Error::CannotComplete);
    return Result{Error::Success, name};
  }
  if (attribute == Attribute::Value) return text();
  if (attribute == Attribute::NumberOfCharacters) {
    const Result t = text();
    if (!t.ok()) return t;
    // Counted in the QString's UTF-16 units, the same units in which text ranges are handed out.
    return Result{Error::Success, static_cast<double>(t.string()->size())};
  }
  if (attribute == Attribute::SelectedTextRange || attribute == Attribute::SelectedText) {
    auto t = readText();
    if (const Error* e = std::get_if<Error>(&t)) return Result::failure(*e);
    const ToolkitText& content = std::get<ToolkitText>(t);
    const Result r = selectedRange(content);
    if (!r.ok() || attribute == Attribute::SelectedTextRange) return r;
    const Range range = *r.range();
    // The range is already in the units of content.text(), so mid extracts the selected characters
    // directly.
    return Result{Error::Success, content.text().mid(range.location, range.length)};
  }
  if (attribute == Attribute::CaretOffset) return caretOffset();
  if (attribute == Attribute::IndexInParent) return indexInParent();
  if (attribute == Attribute::Parent) {
    AtspiAccessible* parent = atspi_accessible_get_parent(accessible_, &error);
    if (failed(error)) {
      if (parent) g_object_unref(parent);
      return Result::failure(Error::CannotComplete);
    }
    if (!parent) return Result::failure(Error::NoValue);
    // make takes its own reference, so the one returned by get_parent is released right after.
    ElementRef element = make(parent);
    g_object_unref(parent);
    return Result{Error::Success, element};
  }
  // Asks for all children: maxCount is the largest gint, and children caps it at the real child
  // count.
  if (attribute == Attribute::Children) return children(0, std::numeric_limits<gint>::max());
  if (attribute == Attribute::Focused) {
    StateSet states(accessible_);
    return Result{Error::Success, states.has(ATSPI_STATE_FOCUSED)};
  }
  if (attribute == Attribute::Document || attribute == Attribute::URL) {
    AtspiDocument* document = atspi_accessible_get_document_iface(accessible_);
    if (!document) return Result::failure(Error::AttributeUnsupported);
    QString url;
    // Tries DocURL first, then URI. An error or an empty answer moves on to the next key, and two
    // misses give NoValue.
    for (const char* key : {"DocURL", "URI"}) {
      url = takeString(atspi_document_get_document_attribute_value(document, const_cast<gchar*>(key), &error));
      if (failed(error)) url.clear();
      if (!url.isEmpty()) break;
    }
    g_object_unref(document);
    if (url.isEmpty()) return Result::failure(Error::NoValue);
    return Result{Error::Success, url};
  }
  // Text markers do not exist on this bus.
  return Result::failure(Error::AttributeUnsupported);
}

// Converts the range to toolkit offsets, asks for its screen extents, and divides every value by
// the device pixel ratio. For example, an extent 200 pixels wide at ratio 2 gives a width of 100.
Result AtspiElement::boundsForRange(const Value& parameter) {
  const Range* range = std::get_if<Range>(&parameter);
  if (!range || range->location < 0 || range->length < 0) return Result::failure(Error::IllegalArgument);
  auto t = readText();
  // AttributeUnsupported from the plain text read becomes its parameterized counterpart, since the
  // caller asked a parameterized question.
  if (const Error* e = std::get_if<Error>(&t))
    return Result::failure(*e == Error::AttributeUnsupported ? Error::ParameterizedAttributeUnsupported : *e);
  const ToolkitText& content = std::get<ToolkitText>(t);
  const auto start = content.toToolkit(range->location);
  const auto end = content.toToolkit(range->location + range->length);
  if (!start || !end) return Result::failure(Error::IllegalArgument);
  AtspiText* text = atspi_accessible_get_text_iface(accessible_);
  if (!text) return Result::failure(Error::ParameterizedAttributeUnsupported);
  GError* error = nullptr;
  AtspiRect* rect = atspi_text_get_range_extents(text, *start, *end, ATSPI_COORD_TYPE_SCREEN, &error);
  g_object_unref(text);
  if (failed(error) || !rect) {
    if (rect) g_free(rect);
    return Result::failure(Error::CannotComplete);
  }
  const double ratio = devicePixelRatio();
  Rect result{rect->x / ratio, rect->y / ratio, rect->width / ratio, rect->height / ratio};
  g_free(rect);
  return Result{Error::Success, result};
}

Result AtspiElement::stringForRange(const Value& parameter) {
  const Range* range = std::get_if<Range>(&parameter);
  if (!range || range->location < 0 || range->length < 0) return Result::failure(Error::IllegalArgument);
  const Result t = text();
  if (!t.ok())
    return Result::failure(t.error == Error::AttributeUnsupported ? Error::ParameterizedAttributeUnsupported : t.error);
  const QString content = *t.string();
  // Nothing is converted to toolkit units here: the range indexes the QString directly, as in the
  // result of text().
  const int64_t end = range->location + range->length;
  if (!TextOffsets::isBoundary(content, range->location) || !TextOffsets::isBoundary(content, end))
    return Result::failure(Error::IllegalArgument);
  return Result{Error::Success, content.mid(range->location, range->length)};
}

// Returns at most maxCount children, starting at `first`. For example, first 2 and maxCount 10
// with 5 children gives indices 2 to 4. A child the bus answers with null is skipped, so the list
// can be shorter than asked.
Result AtspiElement::children(int64_t first, int64_t maxCount) {
  GError* error = nullptr;
  const gint count = atspi_accessible_get_child_count(accessible_, &error);
  if (failed(error)) return Result::failure(Error::CannotComplete);
  ElementList children;
  const int64_t end = first + std::min<int64_t>(maxCount, count);
  for (int64_t i = first; i < count && i < end; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible_, static_cast<gint>(i), &error);
    if (failed(error)) {
      if (child) g_object_unref(child);
      return Result::failure(Error::CannotComplete);
    }
    if (!child) continue;
    children.append(make(child));
    g_object_unref(child);
  }
  return Result{Error::Success, children};
}

Result AtspiElement::copyParameterizedAttributeValue(const QString& attribute, const Value& parameter) {
  if (!accessible_) return Result::failure(Error::InvalidUIElement);
  if (attribute == Attribute::ChildrenInRange) {
    const Range* range = std::get_if<Range>(&parameter);
    if (!range || range->location < 0 || range->length < 0) return Result::failure(Error::IllegalArgument);
    // The range's length is a count of children, not an end index.
    return children(range->location, range->length);
  }
  if (attribute == Attribute::BoundsForRange) return boundsForRange(parameter);
  // An attributed string here is its plain text: the bus carries no attributes we use.
  if (attribute == Attribute::StringForRange || attribute == Attribute::AttributedStringForRange)
    return stringForRange(parameter);
  return Result::failure(Error::ParameterizedAttributeUnsupported);
}

namespace {

// Qt takes the length in UTF-16 units (and pads or drops on a wrong one); GTK in bytes. This goes
// by the toolkit, whatever unit its offsets turned out to have.
bool insertAt(AtspiEditableText* editable, gint position, const QString& text, TextOffsets::Unit lengthUnit) {
  // The text itself always travels as UTF-8; only the length differs. For example, "é" has length
  // 1 for Qt and 2 for GTK.
  const QByteArray utf8 = text.toUtf8();
  const gint length = lengthUnit == TextOffsets::Unit::Utf16 ? gint(text.size()) : gint(utf8.size());
  GError* error = nullptr;
  const bool ok = atspi_editable_text_insert_text(editable, position, utf8.constData(), length, &error);
  return !failed(error) && ok;
}

}  // namespace

// Deletes the old range, inserts the replacement at the same start, and then checks that the
// insertion took. If it did not, the deleted text is put back.
Error AtspiElement::replaceRange(const ToolkitText& current, int64_t location, int64_t length,
                                 const QString& replacement) {
  const auto start = current.toToolkit(location);
  const auto end = current.toToolkit(location + length);
  if (!start || !end) return Error::IllegalArgument;
  AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(accessible_);
  if (!editable) return Error::AttributeUnsupported;
  GError* error = nullptr;
  const TextOffsets::Unit lengthUnit = usualUnit();
  // An empty range skips the delete, so a pure insertion has nothing to restore.
  bool deleted = *end > *start;
  if (deleted && (!atspi_editable_text_delete_text(editable, *start, *end, &error) || failed(error))) {
    failed(error);
    g_object_unref(editable);
    return Error::CannotComplete;
  }
  // An empty replacement counts as inserted, since the replacement is then just the delete.
  bool inserted = replacement.isEmpty() || insertAt(editable, *start, replacement, lengthUnit);
  if (inserted && deleted && !replacement.isEmpty()) {
    // Hosts that refuse an insertion (a validator, a filter) still answer success: the text
    // then reads as it was left by the delete.
    const QString removed = QString(current.text()).remove(location, length);
    const Result now = text();
    // The insertion counts as refused only when the text now reads exactly as the delete alone
    // would have left it. For example, replacing "bc" in "abcd" with "x" fails if the text reads
    // "ad".
    inserted = !(now.ok() && *now.string() == removed);
  }
  if (!inserted && deleted) {
    // The replacement is all or nothing: the person's text goes back where it was.
    insertAt(editable, *start, current.text().mid(location, length), lengthUnit);
  }
  g_object_unref(editable);
  return inserted ? Error::Success : Error::CannotComplete;
}

// Turns the whole new value into one splice of the current text and applies just that splice. An
// identical value writes nothing and succeeds.
Error AtspiElement::writeValue(const QString& newValue) {
  auto t = readText();
  if (const Error* e = std::get_if<Error>(&t)) return *e;
  const ToolkitText& current = std::get<ToolkitText>(t);
  const TextSplice splice = TextSplice::between(current.text(), newValue);
  if (splice.isEmpty()) return Error::Success;
  return replaceRange(current, splice.location, splice.length, splice.inserted);
}

Error AtspiElement::selectRange(const Range& range) {
  if (range.location < 0 || range.length < 0) return Error::IllegalArgument;
  auto t = readText();
  if (const Error* e = std::get_if<Error>(&t)) return *e;
  const ToolkitText& content = std::get<ToolkitText>(t);
  const auto start = content.toToolkit(range.location);
  const auto end = content.toToolkit(range.location + range.length);
  if (!start || !end) return Error::IllegalArgument;
  AtspiText* text = atspi_accessible_get_text_iface(accessible_);
  if (!text) return Error::AttributeUnsupported;
  GError* error = nullptr;
  bool ok = false;
  // An empty range moves the caret instead of selecting anything.
  if (*start == *end) {
    ok = atspi_text_set_caret_offset(text, *start, &error);
    failed(error);
  } else {
    // GTK refuses to set selection 0 when there is none and to add one when there is one.
    const gint selections = atspi_text_get_n_selections(text, &error);
    failed(error);
    // The order of attempts is: replace selection 0 when one exists, else add a new selection, and
    // as a last try set selection 0 when none was counted. For example, GTK with no selection
    // succeeds at the add step.
    if (selections > 0) {
      ok = atspi_text_set_selection(text, 0, *start, *end, &error);
      if (failed(error)) ok = false;
    }
    if (!ok) {
      ok = atspi_text_add_selection(text, *start, *end, &error);
      if (failed(error)) ok = false;
    }
    if (!ok && selections <= 0) {
      ok = atspi_text_set_selection(text, 0, *start, *end, &error);
      if (failed(error)) ok = false;
    }
  }
  g_object_unref(text);
  return ok ? Error::Success : Error::CannotComplete;
}

// Value and SelectedText need a string and an editable element, SelectedTextRange needs a Range,
// and Focused needs a bool. Anything else is AttributeUnsupported.
Error AtspiElement::setAttributeValue(const QString& attribute, const Value& value) {
  if (!accessible_) return Error::InvalidUIElement;
  if (attribute == Attribute::Value) {
    const QString* s = std::get_if<QString>(&value);
    if (!s) return Error::IllegalArgument;
    if (!isEditable()) return Error::AttributeUnsupported;
    return writeValue(*s);
  }
  if (attribute == Attribute::SelectedText) {
    const QString* s = std::get_if<QString>(&value);
    if (!s) return Error::IllegalArgument;
    if (!isEditable()) return Error::AttributeUnsupported;
    auto t = readText();
    if (const Error* e = std::get_if<Error>(&t)) return *e;
    const ToolkitText& current = std::get<ToolkitText>(t);
    const Result r = selectedRange(current);
    if (!r.ok()) return r.error;
    const Error written = replaceRange(current, r.range()->location, r.range()->length, *s);
    // A write that did not happen leaves the selection as it was, for whatever is tried next.
    if (written == Error::CannotComplete && r.range()->length > 0) selectRange(*r.range());
    return written;
  }
  if (attribute == Attribute::SelectedTextRange) {
    const Range* range = std::get_if<Range>(&value);
    if (!range) return Error::IllegalArgument;
    return selectRange(*range);
  }
  if (attribute == Attribute::Focused) {
    const bool* focus = std::get_if<bool>(&value);
    if (!focus) return Error::IllegalArgument;
    // Unfocusing is never sent over the bus; false is simply accepted as done.
    if (!*focus) return Error::Success;
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible_);
    if (!component) return Error::AttributeUnsupported;
    GError* error = nullptr;
    const bool ok = atspi_component_grab_focus(component, &error);
    g_object_unref(component);
    return failed(error) || !ok ? Error::CannotComplete : Error::Success;
  }
  return Error::AttributeUnsupported;
}

// Only Value, SelectedText, SelectedTextRange and Focused can be settable. The other recognised
// names answer false with Success, and unknown names answer AttributeUnsupported.
Settable AtspiElement::isAttributeSettable(const QString& attribute) {
  if (!accessible_) return {Error::InvalidUIElement, false};
  if (attribute == Attribute::Value || attribute == Attribute::SelectedText) return {Error::Success, isEditable()};
  if (attribute == Attribute::SelectedTextRange) {
    AtspiText* text = atspi_accessible_get_text_iface(accessible_);
    if (text) g_object_unref(text);
    return {Error::Success, text != nullptr};
  }
  if (attribute == Attribute::Focused) {
    StateSet states(accessible_);
    return {Error::Success, states.has(ATSPI_STATE_FOCUSABLE)};
  }
  if (knownAttributes().contains(attribute)) return {Error::Success, false};
  return {Error::AttributeUnsupported, false};
}

// Lists names by the interfaces the object offers now: the text attributes only with a text
// interface, and Document and URL only with a document interface.
QStringList AtspiElement::attributeNames() {
  QStringList names = {Attribute::Role,   Attribute::RoleDescription, Attribute::Title,
                       Attribute::Parent, Attribute::Children,        Attribute::Focused};
  AtspiText* text = atspi_accessible_get_text_iface(accessible_);
  if (text) {
    g_object_unref(text);
    names << Attribute::Value << Attribute::NumberOfCharacters << Attribute::SelectedText
          << Attribute::SelectedTextRange << Attribute::CaretOffset;
  }
  AtspiDocument* document = atspi_accessible_get_document_iface(accessible_);
  if (document) {
    g_object_unref(document);
    names << Attribute::Document << Attribute::URL;
  }
  return names;
}

}  // namespace zq::ax
