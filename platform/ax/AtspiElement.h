#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <variant>

#include "platform/ax/Element.h"
#include "platform/ax/TextOffsets.h"
#include "platform/ax/ToolkitText.h"

// libatspi's object type, kept opaque here so that no GLib header leaks out of platform/ax.
typedef struct _AtspiAccessible AtspiAccessible;

namespace zq::ax {

// An element of another application on the AT-SPI bus. Every call is one or a few bus requests,
// each bounded by the time-out that AtspiSystem installs; a request that fails or times out
// answers Error::CannotComplete.
class AtspiElement final : public Element {
 public:
  // Takes its own reference to the accessible.
  explicit AtspiElement(AtspiAccessible* accessible);
  ~AtspiElement() override;
  AtspiElement(const AtspiElement&) = delete;
  AtspiElement& operator=(const AtspiElement&) = delete;

  static ElementRef make(AtspiAccessible* accessible);
  // Fills libatspi's interface cache for this object (one request).
  void prefetchInterfaces();

  Result copyAttributeValue(const QString& attribute) override;
  Result copyParameterizedAttributeValue(const QString& attribute, const Value& parameter) override;
  Error setAttributeValue(const QString& attribute, const Value& value) override;
  Settable isAttributeSettable(const QString& attribute) override;
  QStringList attributeNames() override;
  int64_t processIdentifier() const override;
  bool isEqual(const Element& other) const override;
  QString description() const override;

  AtspiAccessible* accessible() const { return accessible_; }
  // "Qt", "GTK", "Chromium", ...; empty when the application does not say.
  QString toolkitName() const;

 private:
  // The unit the toolkit's name suggests; the element's own answers may overrule it.
  TextOffsets::Unit usualUnit() const;
  // The whole text with its offset mapping; the error when it cannot be read.
  std::variant<Error, ToolkitText> readText() const;
  Result text() const;
  Result selectedRange(const ToolkitText& text) const;
  Result caretOffset() const;
  Result indexInParent() const;
  Result roleName() const;
  Error writeValue(const QString& newValue);
  Error replaceRange(const ToolkitText& current, int64_t location, int64_t length, const QString& replacement);
  Error selectRange(const Range& range);
  Result boundsForRange(const Value& parameter);
  Result stringForRange(const Value& parameter);
  // Up to maxCount children from index first: one request for the count and one per child.
  Result children(int64_t first, int64_t maxCount);
  bool isEditable() const;

  AtspiAccessible* accessible_ = nullptr;
  mutable QString toolkit_;
  mutable bool toolkitKnown_ = false;
  mutable int64_t pid_ = -1;
  // The last text read and how its offsets map, kept while the element reports the same text,
  // so the character count is asked for once per text.
  mutable std::optional<ToolkitText> lastText_;
};

}  // namespace zq::ax
