#pragma once

#include "platform/desktop/Pasteboard.h"

namespace zq::platform::testing {

// An in-memory clipboard with a change count, and PRIMARY with its owner's process. Every write
// raises the count, as a real clipboard does when its owner changes.
class FakePasteboard final : public Pasteboard {
 public:
  static inline const QString kPlainText = QStringLiteral("text/plain");

  int64_t changeCount() override { return changeCount_; }
  std::optional<QString> string() override;
  void clearContents() override;
  void setString(const QString& text) override;
  Contents contents() override { return contents_; }
  void setContents(const Contents& contents) override;
  std::optional<QString> primaryString() override {
    ++primaryReads_;
    return primary_;
  }
  // Makes this process (kOwnProcess) PRIMARY's owner.
  void setPrimaryString(const QString& text) override;
  std::optional<int64_t> primaryOwnerProcess() override { return primaryOwner_; }
  // Our own writes make us the owner (kOwnProcess); copyFrom makes another process the owner.
  std::optional<int64_t> clipboardOwnerProcess() override { return clipboardOwner_; }
  // An application copies: the clipboard holds the contents and belongs to that process.
  void copyFrom(int64_t ownerProcess, const Contents& contents);

  static constexpr int64_t kOwnProcess = 1;
  // What an application selecting text does: PRIMARY holds it and belongs to that process.
  void selectPrimary(const QString& text, int64_t ownerProcess);
  void clearPrimary();

  // Number of writes of any kind (clear, string, contents).
  int writeCount() const { return writes_; }
  // Number of PRIMARY reads.
  int primaryReads() const { return primaryReads_; }

 private:
  std::optional<QString> primary_;
  std::optional<int64_t> primaryOwner_;
  int primaryReads_ = 0;
  Contents contents_;
  std::optional<int64_t> clipboardOwner_;
  int64_t changeCount_ = 0;
  int writes_ = 0;
};

}  // namespace zq::platform::testing
