#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/ax/Value.h"

namespace zq::ax {

// One accessibility element of some application (or the system-wide element). Reads and writes
// go by attribute name and answer an error code; nothing here throws. Every call is synchronous
// and bounded: an application that does not answer in time gives Error::CannotComplete.
//
// Two notions of sameness: reference identity (the same ElementRef pointer) and platform
// equality (isEqual: the same object in the same application, whichever reference names it).
class Element : public std::enable_shared_from_this<Element> {
 public:
  virtual ~Element() = default;

  virtual Result copyAttributeValue(const QString& attribute) = 0;
  virtual Result copyParameterizedAttributeValue(const QString& attribute, const Value& parameter) = 0;
  virtual Error setAttributeValue(const QString& attribute, const Value& value) = 0;
  virtual Settable isAttributeSettable(const QString& attribute) = 0;
  // Names of the attributes this element answers, in a stable order; empty when it cannot tell.
  virtual QStringList attributeNames() = 0;
  // The owning process, 0 when unknown (the system-wide element).
  virtual int64_t processIdentifier() const = 0;
  virtual bool isEqual(const Element& other) const = 0;
  // Any readable identification for diagnostics; never contains the element's text.
  virtual QString description() const = 0;
};

inline bool sameReference(const ElementRef& a, const ElementRef& b) { return a.get() == b.get(); }
inline bool platformEqual(const ElementRef& a, const ElementRef& b) {
  if (!a || !b) return a == b;
  return a.get() == b.get() || a->isEqual(*b);
}

}  // namespace zq::ax
