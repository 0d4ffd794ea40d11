#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace zq {

// What tells one selection from another for the polish button. Both strings hold up to 200
// characters of the person's selected text: they stay in memory, never in logs or events.
class PolishPopoverSignature {
 public:
  // Grapheme clusters of the trimmed selection kept in a signature.
  static constexpr int kMaxCharacters = 200;

  PolishPopoverSignature() = delete;

  // The trimmed text cut to kMaxCharacters, "|", the location, "|", the length.
  static QString selectionSignature(const std::optional<QString>& text, int64_t location, int64_t length);
  // The signature, "|", and the mouse-up time in seconds in its shortest exact decimal form: one
  // token belongs to one drag-selection.
  static QString telemetryToken(const QString& signature, double mouseUpTime);
};

}  // namespace zq
