#include "platform/testing/FakePasteboard.h"

namespace zq::platform::testing {

std::optional<QString> FakePasteboard::string() {
  for (const auto& format : contents_.formats) {
    if (format.mimeType == kPlainText) return QString::fromUtf8(format.data);
  }
  return std::nullopt;
}

void FakePasteboard::clearContents() { setContents({}); }

void FakePasteboard::setString(const QString& text) { setContents(Contents{{{kPlainText, text.toUtf8()}}}); }

void FakePasteboard::setContents(const Contents& contents) {
  contents_ = contents;
  ++changeCount_;
  ++writes_;
}

}  // namespace zq::platform::testing
