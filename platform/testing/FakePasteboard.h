#pragma once

#include "platform/desktop/Pasteboard.h"

namespace zq::platform::testing {

// An in-memory clipboard with a change count. Every write raises the count, as a real clipboard
// does when its owner changes.
class FakePasteboard final : public Pasteboard {
 public:
  static inline const QString kPlainText = QStringLiteral("text/plain");

  int64_t changeCount() override { return changeCount_; }
  std::optional<QString> string() override;
  void clearContents() override;
  void setString(const QString& text) override;
  Contents contents() override { return contents_; }
  void setContents(const Contents& contents) override;

  // Number of writes of any kind (clear, string, contents).
  int writeCount() const { return writes_; }

 private:
  Contents contents_;
  int64_t changeCount_ = 0;
  int writes_ = 0;
};

}  // namespace zq::platform::testing
