/*
 * All clipboard writes go through setContents, which raises the change and write counts and makes
 * this process the owner; copyFrom then sets another owner. PRIMARY is kept apart and never
 * changes the counts.
 */
#include "platform/testing/FakePasteboard.h"

namespace zq::platform::testing {

std::optional<QString> FakePasteboard::string() {
  // Formats are tried in kTextFormats order, so the earliest listed text type present wins,
  // whatever its position in the contents.
  for (const QString& type : kTextFormats)
    for (const auto& format : contents_.formats)
      if (format.mimeType == type) return QString::fromUtf8(format.data);
  return std::nullopt;
}

void FakePasteboard::setPrimaryString(const QString& text) { selectPrimary(text, kOwnProcess); }

void FakePasteboard::selectPrimary(const QString& text, int64_t ownerProcess) {
  primary_ = text;
  primaryOwner_ = ownerProcess;
}

void FakePasteboard::clearPrimary() {
  primary_.reset();
  primaryOwner_.reset();
}

void FakePasteboard::clearContents() { setContents({}); }

void FakePasteboard::setString(const QString& text) { setContents(Contents{{{kPlainText, text.toUtf8()}}}); }

void FakePasteboard::copyFrom(int64_t ownerProcess, const Contents& contents) {
  setContents(contents);
  clipboardOwner_ = ownerProcess;
}

void FakePasteboard::setContents(const Contents& contents) {
  contents_ = contents;
  clipboardOwner_ = kOwnProcess;
  ++changeCount_;
  ++writes_;
}

}  // namespace zq::platform::testing
