#pragma once

#include <functional>
#include <memory>

#include "platform/ax/System.h"

namespace zq {

// The accessibility interface with answers kept and given again while nothing could have changed
// them: the caller's generation (input seen, the window in front) has not moved since they were
// read. Every read of another application is a request it must answer; a watcher that looks ten
// times a second then costs nothing while the person does nothing. We may not listen for the
// applications' own change events (registering any listener alters how Qt 5 applications handle
// keys), so input is what tells us to read again. Plain attributes and settable tests are kept;
// parameterised reads always go through. While reuse is off every read goes through and nothing
// is kept. Main thread only.
class ReusedAxAnswers final : public ax::System {
 public:
  ReusedAxAnswers(ax::System& inner, std::function<uint64_t()> generation);
  ~ReusedAxAnswers() override;

  void setReuseAllowed(bool allowed);
  // Reads that reached the inner interface (plain and settable), for tests and benchmarks.
  int innerReads() const;

  ax::ElementRef systemWide() override;
  ax::ElementRef applicationElement(int64_t pid) override { return inner_.applicationElement(pid); }
  bool isTrusted(bool prompt) override { return inner_.isTrusted(prompt); }

  struct Shared;

 private:
  ax::System& inner_;
  std::shared_ptr<Shared> shared_;
  ax::ElementRef systemWide_;
};

}  // namespace zq
