/*
 * Answers the system-wide element's attributes. The two focus attributes go to the owning
 * AtspiSystem, and the role is answered here; every other name and every parameterised attribute
 * is refused.
 */
#include "platform/ax/AtspiSystemWide.h"

#include "platform/ax/AtspiSystem.h"
#include "platform/ax/Attribute.h"

namespace zq::ax {

Result AtspiSystemWide::copyAttributeValue(const QString& attribute) {
  // Both focus reads are delegated to the AtspiSystem this element refers to, so they share its
  // cached focus and its bounded walk.
  if (attribute == Attribute::FocusedUIElement) return system_.focusedElement();
  if (attribute == Attribute::FocusedApplication) return system_.focusedApplication();
  if (attribute == Attribute::Role) return Result{Error::Success, QString(Role::SystemWide)};
  return Result::failure(Error::AttributeUnsupported);
}

Result AtspiSystemWide::copyParameterizedAttributeValue(const QString&, const Value&) {
  return Result::failure(Error::ParameterizedAttributeUnsupported);
}

Error AtspiSystemWide::setAttributeValue(const QString& attribute, const Value& value) {
  if (attribute == Attribute::FocusedApplication) return system_.setFocusedApplication(value);
  return Error::AttributeUnsupported;
}

Settable AtspiSystemWide::isAttributeSettable(const QString& attribute) {
  if (attribute == Attribute::FocusedApplication) return {Error::Success, true};
  // FocusedUIElement and Role can be read but not written. Any other name answers
  // AttributeUnsupported, matching copyAttributeValue.
  if (attribute == Attribute::FocusedUIElement || attribute == Attribute::Role) return {Error::Success, false};
  return {Error::AttributeUnsupported, false};
}

QStringList AtspiSystemWide::attributeNames() {
  return {Attribute::Role, Attribute::FocusedUIElement, Attribute::FocusedApplication};
}

}  // namespace zq::ax
