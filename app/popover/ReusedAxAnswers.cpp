/*
 * Wraps accessibility elements so that plain attribute reads and settable tests are answered from
 * per-element caches. All wrappers made by one ReusedAxAnswers share one Shared record, whose
 * epoch advances whenever the caller's generation function returns a new value. An element that
 * sees a new epoch drops its cache before reading. Elements returned inside answers are wrapped in
 * turn, so caching extends across a walk of the tree.
 */
#include "app/popover/ReusedAxAnswers.h"

#include <QHash>

namespace zq {

struct ReusedAxAnswers::Shared {
  std::function<uint64_t()> generation;
  bool allowed = false;
  uint64_t lastGeneration = 0;
  // Raised whenever kept answers stop being valid.
  uint64_t epoch = 1;
  int innerReads = 0;

  // Polled on every cacheable read; any change in generation, up or down, raises the epoch. With
  // no generation function, the generation reads as 0. While reuse is off it answers 0, which
  // means answers are neither used nor kept.
  uint64_t currentEpoch() {
    const uint64_t now = generation ? generation() : 0;
    if (now != lastGeneration) {
      lastGeneration = now;
      ++epoch;
    }
    return allowed ? epoch : 0;
  }
};

namespace {

using Shared = ReusedAxAnswers::Shared;

// One element whose plain reads are kept for the current epoch. Elements in its answers are
// handed out wrapped the same way, so a walk up the tree is kept too.
class ReusedElement final : public ax::Element {
 public:
  ReusedElement(ax::ElementRef inner, std::shared_ptr<Shared> shared)
      : inner_(std::move(inner)), shared_(std::move(shared)) {}

  const ax::ElementRef& inner() const { return inner_; }

  ax::Result copyAttributeValue(const QString& attribute) override {
    const uint64_t epoch = validEpoch();
    if (epoch != 0) {
      auto kept = values_.constFind(attribute);
      if (kept != values_.cend()) return *kept;
    }
    // Counts only reads that reach the inner element; a cache hit has already returned above.
    ++shared_->innerReads;
    ax::Result result = wrap(inner_->copyAttributeValue(attribute));
    // The result is kept as read, whatever it holds, until the epoch moves or a write clears it.
    if (epoch != 0) values_.insert(attribute, result);
    return result;
  }
  ax::Result copyParameterizedAttributeValue(const QString& attribute, const ax::Value& parameter) override {
    // Parameterised reads always go through and are not counted, but elements in their answers are
    // still wrapped.
    return wrap(inner_->copyParameterizedAttributeValue(attribute, parameter));
  }
  ax::Error setAttributeValue(const QString& attribute, const ax::Value& value) override {
    // A write may change any attribute of this element, so all of its kept answers are dropped
    // first.
    values_.clear();
    settable_.clear();
    return inner_->setAttributeValue(attribute, value);
  }
  ax::Settable isAttributeSettable(const QString& attribute) override {
    const uint64_t epoch = validEpoch();
    if (epoch != 0) {
      auto kept = settable_.constFind(attribute);
      if (kept != settable_.cend()) return *kept;
    }
    ++shared_->innerReads;
    const ax::Settable result = inner_->isAttributeSettable(attribute);
    if (epoch != 0) settable_.insert(attribute, result);
    return result;
  }
  QStringList attributeNames() override { return inner_->attributeNames(); }
  int64_t processIdentifier() const override { return inner_->processIdentifier(); }
  bool isEqual(const Element& other) const override {
    // Reads hand out fresh wrappers for the same platform element, so two wrappers compare by
    // their inner elements.
    if (const auto* reused = dynamic_cast<const ReusedElement*>(&other))
      return ax::platformEqual(inner_, reused->inner_);
    return inner_->isEqual(other);
  }
  QString description() const override { return inner_->description(); }

 private:
  // The epoch the kept answers may be used in (0: none may); drops answers of an older one.
  uint64_t validEpoch() {
    const uint64_t epoch = shared_->currentEpoch();
    if (epoch != epoch_) {
      values_.clear();
      settable_.clear();
      epoch_ = epoch;
    }
    return epoch;
  }
  ax::ElementRef wrapElement(const ax::ElementRef& element) const {
    // A null reference stays null rather than being wrapped.
    if (!element) return element;
    return std::make_shared<ReusedElement>(element, shared_);
  }
  ax::Result wrap(ax::Result result) const {
    if (auto* element = std::get_if<ax::ElementRef>(&result.value)) {
      *element = wrapElement(*element);
    } else if (auto* list = std::get_if<ax::ElementList>(&result.value)) {
      for (ax::ElementRef& entry : *list) entry = wrapElement(entry);
    }
    return result;
  }

  ax::ElementRef inner_;
  std::shared_ptr<Shared> shared_;
  uint64_t epoch_ = 0;
  QHash<QString, ax::Result> values_;
  QHash<QString, ax::Settable> settable_;
};

}  // namespace

ReusedAxAnswers::ReusedAxAnswers(ax::System& inner, std::function<uint64_t()> generation)
    : inner_(inner), shared_(std::make_shared<Shared>()) {
  shared_->generation = std::move(generation);
}

ReusedAxAnswers::~ReusedAxAnswers() = default;

void ReusedAxAnswers::setReuseAllowed(bool allowed) { shared_->allowed = allowed; }

int ReusedAxAnswers::innerReads() const { return shared_->innerReads; }

ax::ElementRef ReusedAxAnswers::systemWide() {
  // One system-wide element for as long as we live, so its focus answer is kept between ticks.
  if (!systemWide_) systemWide_ = std::make_shared<ReusedElement>(inner_.systemWide(), shared_);
  return systemWide_;
}

}  // namespace zq
