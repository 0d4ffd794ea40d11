/*
 * Declares the system-wide element, a stateless view that borrows an AtspiSystem and forwards the
 * focus reads and the focused-application write to it.
 */
#pragma once

#include "platform/ax/Element.h"

namespace zq::ax {

class AtspiSystem;

// The system-wide element: "AXFocusedUIElement" and the settable "AXFocusedApplication".
class AtspiSystemWide final : public Element {
 public:
  // Only a reference is kept, so the AtspiSystem must outlive this element.
  explicit AtspiSystemWide(AtspiSystem& system) : system_(system) {}

  Result copyAttributeValue(const QString& attribute) override;
  Result copyParameterizedAttributeValue(const QString& attribute, const Value& parameter) override;
  Error setAttributeValue(const QString& attribute, const Value& value) override;
  Settable isAttributeSettable(const QString& attribute) override;
  QStringList attributeNames() override;
  int64_t processIdentifier() const override { return 0; }
  // Only the dynamic type is checked, so any two system-wide elements are equal, whichever
  // AtspiSystem they refer to.
  bool isEqual(const Element& other) const override { return dynamic_cast<const AtspiSystemWide*>(&other); }
  QString description() const override { return QStringLiteral("<AXUIElement system-wide>"); }

 private:
  AtspiSystem& system_;
};

}  // namespace zq::ax
