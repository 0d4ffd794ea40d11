/*
 * Simulates an accessibility element for tests. All its data lives in a shared State, so aliases
 * from makeAlias compare equal and see the same text, selection, attributes and counters. Reads
 * count themselves and honour injected read errors; they then serve Role, Parent and Children,
 * then stored attributes, then text attributes gated by the exposes flags. Writes are recorded,
 * honour injected errors and settability, and edit the text through replace. After
 * setToolkitReports, text reads are instead passed through ax::ToolkitText, as a host with its own
 * offset unit would report them.
 */
#include "platform/testing/FakeAxElement.h"

#include <algorithm>

#include "platform/ax/Attribute.h"
#include "platform/ax/TextOffsets.h"
#include "platform/ax/TextSplice.h"
#include "platform/ax/ToolkitText.h"

namespace zq::platform::testing {

using ax::Attribute;
using ax::Error;
using ax::Range;
using ax::Result;

namespace {
// Serials keep increasing over the process, so each new State gets a distinct number for
// description.
int nextSerial() {
  static int serial = 0;
  return ++serial;
}
// Both ends must lie where ax::TextOffsets::isBoundary accepts them; negative locations or lengths
// are refused first.
bool validRange(const QString& text, const Range& r) {
  return r.location >= 0 && r.length >= 0 && ax::TextOffsets::isBoundary(text, r.location) &&
         ax::TextOffsets::isBoundary(text, r.location + r.length);
}
}  // namespace

FakeAxElement::FakeAxElement(QString role, int64_t pid) : state_(std::make_shared<State>()), pid_(pid) {
  state_->role = std::move(role);
  state_->serial = nextSerial();
}

// Shares the given State instead of creating one.
FakeAxElement::FakeAxElement(std::shared_ptr<State> state, int64_t pid) : state_(std::move(state)), pid_(pid) {}

std::shared_ptr<FakeAxElement> FakeAxElement::make(const QString& role, int64_t pid) {
  return std::make_shared<FakeAxElement>(role, pid);
}

std::shared_ptr<FakeAxElement> FakeAxElement::makeAlias() {
  // The alias has the same State and pid, so isEqual holds between two distinct objects.
  return std::shared_ptr<FakeAxElement>(new FakeAxElement(state_, pid_));
}

// Identity is the shared State, not the object.
bool FakeAxElement::isEqual(const Element& other) const {
  const auto* o = dynamic_cast<const FakeAxElement*>(&other);
  return o && o->state_ == state_;
}

QString FakeAxElement::description() const {
  return QStringLiteral("<FakeAXUIElement #%1 role=%2 pid=%3>").arg(state_->serial).arg(state_->role).arg(pid_);
}

void FakeAxElement::appendChild(const std::shared_ptr<FakeAxElement>& child) {
  // shared_from_this requires the parent to be owned by a shared_ptr already, as make provides.
  child->state_->parent = std::static_pointer_cast<FakeAxElement>(shared_from_this());
  state_->children.append(child);
}

void FakeAxElement::setAttribute(const QString& attribute, const ax::Value& value) {
  state_->attributes.insert(attribute, value);
}
void FakeAxElement::removeAttribute(const QString& attribute) { state_->attributes.remove(attribute); }

void FakeAxElement::setReadError(const QString& attribute, Error error) {
  // Setting Success removes the injected error instead of storing it.
  if (error == Error::Success)
    state_->readErrors.remove(attribute);
  else
    state_->readErrors.insert(attribute, error);
}

void FakeAxElement::setWriteError(const QString& attribute, Error error) {
  if (error == Error::Success)
    state_->writeErrors.remove(attribute);
  else
    state_->writeErrors.insert(attribute, error);
}

void FakeAxElement::setSettable(const QString& attribute, bool settable) {
  state_->settable.insert(attribute, settable);
}

void FakeAxElement::setText(const QString& text, Range selection) {
  state_->hasText = true;
  state_->text = text;
  setSelection(selection);
}

void FakeAxElement::setSelection(Range selection) {
  const int64_t size = state_->text.size();
  // Clamps into the text: with 5 units, {7, 3} becomes {5, 0} and {2, 10} becomes {2, 3}.
  selection.location = std::clamp<int64_t>(selection.location, 0, size);
  selection.length = std::clamp<int64_t>(selection.length, 0, size - selection.location);
  state_->selection = selection;
}

QString FakeAxElement::selectedText() const {
  return state_->text.mid(state_->selection.location, state_->selection.length);
}

void FakeAxElement::setToolkitReports(ax::TextOffsets::Unit counts, ax::TextOffsets::Unit usual, bool insertsFeff) {
  state_->toolkit = State::ToolkitReports{counts, usual, insertsFeff};
}

std::optional<Result> FakeAxElement::toolkitTextAttribute(const QString& attribute) const {
  if (!state_->toolkit) return std::nullopt;
  const State::ToolkitReports& host = *state_->toolkit;
  const QString& document = state_->text;
  // What the host reports: the text with its inserted U+FEFFs, and offsets in its own unit.
  QString raw;
  for (const QChar c : document) {
    raw.append(c);
    // Models a host that adds U+FEFF after every low surrogate, so each surrogate pair grows by
    // one unit.
    if (host.insertsFeff && c.isLowSurrogate()) raw.append(QChar(0xFEFF));
  }
  // Maps a document UTF-16 offset to the host's offset by adding one for each inserted U+FEFF
  // before it, then converting to the host's unit. For a, a surrogate pair, b, offset 3 (before b)
  // becomes raw offset 4.
  auto hostOffset = [&](int64_t utf16) {
    int64_t rawOffset = utf16;
    if (host.insertsFeff)
      for (int64_t i = 0; i < utf16; ++i) rawOffset += document[i].isLowSurrogate();
    return *ax::TextOffsets::toToolkit(raw, rawOffset, host.counts);
  };
  // The length the host claims, in its own counting unit.
  const int64_t count = host.counts == ax::TextOffsets::Unit::Utf16 ? raw.size() : ax::TextOffsets::codePointCount(raw);
  // What the adapter makes of it.
  const ax::ToolkitText text(raw, count, host.usual);
  const Range selection = state_->selection;
  // These answers come from the adapter's text and ranges, not from the raw State, so a test sees
  // the result of ax::ToolkitText's conversion.
  if (attribute == Attribute::Value) return Result{Error::Success, text.text()};
  if (attribute == Attribute::NumberOfCharacters) return Result{Error::Success, double(text.text().size())};
  if (attribute == Attribute::CaretOffset) {
    const auto caret = text.fromToolkit(hostOffset(selection.location + selection.length));
    // A caret the adapter cannot map back becomes CannotComplete.
    return caret ? Result{Error::Success, double(*caret)} : Result::failure(Error::CannotComplete);
  }
  const auto range =
      text.rangeFromToolkit(hostOffset(selection.location), hostOffset(selection.location + selection.length));
  if (!range) return Result::failure(Error::CannotComplete);
  if (attribute == Attribute::SelectedTextRange) return Result{Error::Success, *range};
  if (attribute == Attribute::SelectedText)
    return Result{Error::Success, text.text().mid(range->location, range->length)};
  // Other text attributes fall back to the plain answers in copyAttributeValue.
  return std::nullopt;
}

Result FakeAxElement::indexInParent() const {
  const auto p = parent();
  if (!p) return Result::failure(Error::NoValue);
  const auto& siblings = p->children();
  // Siblings are matched by State, so an alias finds the index of its original.
  for (qsizetype i = 0; i < siblings.size(); ++i)
    if (siblings[i]->state_ == state_) return Result{Error::Success, double(i)};
  return Result::failure(Error::NoValue);
}

// Text attributes exist only after setText.
bool FakeAxElement::isTextAttribute(const QString& attribute) const {
  return state_->hasText &&
         (attribute == Attribute::Value || attribute == Attribute::SelectedText ||
          attribute == Attribute::SelectedTextRange || attribute == Attribute::NumberOfCharacters ||
          attribute == Attribute::CaretOffset || attribute == Attribute::StringForRange ||
          attribute == Attribute::AttributedStringForRange || attribute == Attribute::BoundsForRange);
}

bool FakeAxElement::exposes(const QString& attribute) const {
  if (!isTextAttribute(attribute)) return false;
  // Each group of text attributes has its own flag, so a test can model a host that gives the
  // value but hides the range.
  if (attribute == Attribute::Value || attribute == Attribute::NumberOfCharacters) return state_->exposesValue;
  if (attribute == Attribute::SelectedTextRange || attribute == Attribute::BoundsForRange ||
      attribute == Attribute::CaretOffset)
    return state_->exposesRange;
  if (attribute == Attribute::SelectedText) return state_->exposesSelectedText;
  // StringForRange and AttributedStringForRange share one flag.
  return state_->exposesStringForRange;
}

Result FakeAxElement::copyAttributeValue(const QString& attribute) {
  // Counted before any error check, so a failed read still counts.
  state_->reads[attribute]++;
  // Injected errors win over every attribute, Role included.
  if (auto it = state_->readErrors.find(attribute); it != state_->readErrors.end()) return Result::failure(*it);
  if (attribute == Attribute::Role) return Result{Error::Success, state_->role};
  if (attribute == Attribute::Parent) {
    if (auto p = parent()) return Result{Error::Success, ax::ElementRef(p)};
    return Result::failure(Error::NoValue);
  }
  if (attribute == Attribute::Children) {
    ax::ElementList list;
    for (const auto& child : state_->children) list.append(child);
    // Counts the elements handed out, not the calls.
    state_->childrenListed += list.size();
    return Result{Error::Success, list};
  }
  // Stored attributes override IndexInParent and the text attributes, but not Role, Parent or
  // Children.
  if (auto it = state_->attributes.find(attribute); it != state_->attributes.end()) return Result{Error::Success, *it};
  if (attribute == Attribute::IndexInParent) return indexInParent();
  if (isTextAttribute(attribute)) {
    if (!exposes(attribute)) return Result::failure(Error::AttributeUnsupported);
    // Toolkit reports, when set, replace the plain answers below.
    if (auto reported = toolkitTextAttribute(attribute)) return *reported;
    if (attribute == Attribute::Value) return Result{Error::Success, state_->text};
    if (attribute == Attribute::NumberOfCharacters) return Result{Error::Success, double(state_->text.size())};
    if (attribute == Attribute::SelectedText) {
      // SelectedText and SelectedTextRange use the shifted reportedSelection; CaretOffset uses the
      // true selection.
      const Range reported = reportedSelection();
      return Result{Error::Success, state_->text.mid(reported.location, reported.length)};
    }
    if (attribute == Attribute::SelectedTextRange) return Result{Error::Success, reportedSelection()};
    if (attribute == Attribute::CaretOffset)
      return Result{Error::Success, double(state_->selection.location + state_->selection.length)};
  }
  return Result::failure(Error::AttributeUnsupported);
}

Result FakeAxElement::copyParameterizedAttributeValue(const QString& attribute, const ax::Value& parameter) {
  state_->reads[attribute]++;
  if (auto it = state_->readErrors.find(attribute); it != state_->readErrors.end()) return Result::failure(*it);
  if (attribute == Attribute::ChildrenInRange) {
    const Range* range = std::get_if<Range>(&parameter);
    // mid clamps a range past the end: {2, 10} over 3 children gives one child.
    if (!range || range->location < 0 || range->length < 0) return Result::failure(Error::IllegalArgument);
    ax::ElementList list;
    for (const auto& child : state_->children.mid(range->location, range->length)) list.append(child);
    state_->childrenListed += list.size();
    return Result{Error::Success, list};
  }
  if (!isTextAttribute(attribute) || !exposes(attribute))
    return Result::failure(Error::ParameterizedAttributeUnsupported);
  const Range* range = std::get_if<Range>(&parameter);
  // The range must be valid in the stored text; the Rect below then lays characters on one line of
  // fixed width.
  if (!range || !validRange(state_->text, *range)) return Result::failure(Error::IllegalArgument);
  if (attribute == Attribute::BoundsForRange)
    return Result{Error::Success, ax::Rect{state_->originX + kCharWidth * range->location, state_->originY,
                                           kCharWidth * range->length, kLineHeight}};
  return Result{Error::Success, state_->text.mid(range->location, range->length)};
}

Error FakeAxElement::replace(int64_t location, int64_t length, QString text) {
  // CRLF is replaced first, so a pair becomes one LF rather than two.
  if (state_->storesLineBreaksAsLF) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  state_->text.replace(location, length, text);
  // Uses the converted text's length, so the caret or selection matches what was stored.
  state_->selection = state_->selectsWrittenText ? Range{location, text.size()} : Range{location + text.size(), 0};
  return Error::Success;
}

Range FakeAxElement::reportedSelection() const {
  const int64_t size = state_->text.size();
  // reportedShift offsets the reported selection; with 10 units, selection {8, 2} and shift 1
  // report {9, 1}.
  const int64_t location = std::clamp<int64_t>(state_->selection.location + state_->reportedShift, 0, size);
  return Range{location, std::min<int64_t>(state_->selection.length, size - location)};
}

QString FakeAxElement::copySelection() const {
  // With an empty selection and copiesLine set, the caret's whole line is copied without its
  // newline; in "ab\ncd" with the caret at 4, start 3 and end 5 give "cd".
  if (state_->selection.length > 0 || !state_->copiesLine) return selectedText();
  const QString& text = state_->text;
  const int64_t caret = state_->selection.location;
  const int64_t start = text.lastIndexOf(QLatin1Char('\n'), caret - 1) + 1;
  int64_t end = text.indexOf(QLatin1Char('\n'), caret);
  if (end < 0) end = text.size();
  return text.mid(start, end - start);
}

Error FakeAxElement::setAttributeValue(const QString& attribute, const ax::Value& value) {
  // Every attempt is recorded, refused and failing ones included.
  state_->writes.append(Write{attribute, value});
  if (auto it = state_->writeErrors.find(attribute); it != state_->writeErrors.end()) return *it;
  // Going through isAttributeSettable lets setSettable decide writes too.
  if (!isAttributeSettable(attribute).settable) return Error::AttributeUnsupported;
  if (state_->hasText && attribute == Attribute::Value) {
    const QString* s = std::get_if<QString>(&value);
    if (!s) return Error::IllegalArgument;
    // ignoresWrites reports success and changes nothing.
    if (state_->ignoresWrites) return Error::Success;
    // A whole-value write becomes a single splice, so replace sets the selection around only the
    // changed part.
    const ax::TextSplice splice = ax::TextSplice::between(state_->text, *s);
    return replace(splice.location, splice.length, splice.inserted);
  }
  if (state_->hasText && attribute == Attribute::SelectedText) {
    const QString* s = std::get_if<QString>(&value);
    if (!s) return Error::IllegalArgument;
    if (state_->ignoresWrites) return Error::Success;
    return replace(state_->selection.location, state_->selection.length, *s);
  }
  if (state_->hasText && attribute == Attribute::SelectedTextRange) {
    const Range* r = std::get_if<Range>(&value);
    if (!r || !validRange(state_->text, *r)) return Error::IllegalArgument;
    if (!state_->ignoresWrites) state_->selection = *r;
    return Error::Success;
  }
  // Any other settable attribute is simply stored.
  state_->attributes.insert(attribute, value);
  return Error::Success;
}

ax::Settable FakeAxElement::isAttributeSettable(const QString& attribute) {
  // An explicit setSettable answer wins over every rule below.
  if (auto it = state_->settable.find(attribute); it != state_->settable.end()) return {Error::Success, *it};
  if (isTextAttribute(attribute)) {
    if (!exposes(attribute)) return {Error::AttributeUnsupported, false};
    return {Error::Success, attribute == Attribute::Value || attribute == Attribute::SelectedText ||
                                attribute == Attribute::SelectedTextRange};
  }
  // Structural and stored attributes exist but are read-only unless setSettable says otherwise.
  if (attribute == Attribute::Role || attribute == Attribute::Parent || attribute == Attribute::Children ||
      attribute == Attribute::IndexInParent || state_->attributes.contains(attribute))
    return {Error::Success, false};
  return {Error::AttributeUnsupported, false};
}

QStringList FakeAxElement::attributeNames() {
  QStringList names = {Attribute::Role, Attribute::Parent, Attribute::Children};
  // Only these four text attributes are listed, each only when exposed.
  if (state_->hasText) {
    for (const QString& a :
         {Attribute::Value, Attribute::NumberOfCharacters, Attribute::SelectedText, Attribute::SelectedTextRange})
      if (exposes(a)) names << a;
  }
  // Stored names follow in sorted order, so the list does not depend on hash order.
  QStringList plain = state_->attributes.keys();
  plain.sort();
  return names + plain;
}

void FakeAxElement::paste(const QString& text) {
  // paste ignores ignoresWrites and injected write errors; only ignoresInput blocks it.
  if (!state_->hasText || state_->ignoresInput) return;
  replace(state_->selection.location, state_->selection.length, text);
}

}  // namespace zq::platform::testing
