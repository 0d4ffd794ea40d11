#pragma once

#include <memory>
#include <utility>
#include <variant>

#include "platform/ax/Element.h"
#include "platform/ax/System.h"

namespace zq::testsupport {

// An element that hands every call to the element it wraps, and wraps every element it answers
// the same way, so a whole host seen through it behaves as the derived class says. Tests derive
// from it (ForwardingElement<TheirElement>) and override only what their host does differently.
template <class Derived>
class ForwardingElement : public ax::Element {
 public:
  explicit ForwardingElement(ax::ElementRef inner) : inner_(std::move(inner)) {}
  static ax::ElementRef wrap(const ax::ElementRef& e) { return e ? std::make_shared<Derived>(e) : e; }

  ax::Result copyAttributeValue(const QString& a) override { return wrapResult(inner_->copyAttributeValue(a)); }
  ax::Result copyParameterizedAttributeValue(const QString& a, const ax::Value& p) override {
    return wrapResult(inner_->copyParameterizedAttributeValue(a, p));
  }
  ax::Error setAttributeValue(const QString& a, const ax::Value& v) override { return inner_->setAttributeValue(a, v); }
  ax::Settable isAttributeSettable(const QString& a) override { return inner_->isAttributeSettable(a); }
  QStringList attributeNames() override { return inner_->attributeNames(); }
  int64_t processIdentifier() const override { return inner_->processIdentifier(); }
  bool isEqual(const Element& other) const override {
    const auto* o = dynamic_cast<const ForwardingElement*>(&other);
    return o && inner_->isEqual(*o->inner_);
  }
  QString description() const override { return inner_->description(); }

 protected:
  static ax::Result wrapResult(ax::Result r) {
    if (auto* e = std::get_if<ax::ElementRef>(&r.value)) *e = wrap(*e);
    if (auto* list = std::get_if<ax::ElementList>(&r.value))
      for (auto& e : *list) e = wrap(e);
    return r;
  }
  const ax::ElementRef& inner() const { return inner_; }

 private:
  ax::ElementRef inner_;
};

// A system whose every element is seen through ElementType (a ForwardingElement).
template <class ElementType>
class ForwardingSystem final : public ax::System {
 public:
  explicit ForwardingSystem(ax::System& inner) : inner_(inner) {}
  ax::ElementRef systemWide() override { return ElementType::wrap(inner_.systemWide()); }
  ax::ElementRef applicationElement(int64_t pid) override { return ElementType::wrap(inner_.applicationElement(pid)); }
  bool isTrusted(bool prompt) override { return inner_.isTrusted(prompt); }

 private:
  ax::System& inner_;
};

}  // namespace zq::testsupport
