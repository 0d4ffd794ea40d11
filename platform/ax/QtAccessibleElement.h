#pragma once

#include <QAccessible>

#include "platform/ax/Element.h"

class QAccessibleInterface;

namespace zq::ax {

// An element of this process's own windows, served from Qt's in-process accessibility interface
// with the same attribute semantics as the bus adapter (ranges in UTF-16 units, rectangles in
// screen points). Holds the interface by id, so an element whose widget is gone answers
// Error::InvalidUIElement instead of touching freed memory.
class QtAccessibleElement final : public Element {
 public:
  explicit QtAccessibleElement(QAccessible::Id id) : id_(id) {}
  static ElementRef make(QAccessibleInterface* interface);

  Result copyAttributeValue(const QString& attribute) override;
  Result copyParameterizedAttributeValue(const QString& attribute, const Value& parameter) override;
  Error setAttributeValue(const QString& attribute, const Value& value) override;
  Settable isAttributeSettable(const QString& attribute) override;
  QStringList attributeNames() override;
  int64_t processIdentifier() const override;
  bool isEqual(const Element& other) const override;
  QString description() const override;

 private:
  QAccessibleInterface* interface() const;
  QAccessible::Id id_;
};

}  // namespace zq::ax
