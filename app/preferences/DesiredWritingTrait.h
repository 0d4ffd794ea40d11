#pragma once

#include <QString>

namespace zq {

// One quality the user wants in a rewrite. `id` is the persisted and wire form.
struct DesiredWritingTrait {
  QString id;
  QString label;
  QString promptLine;  // how the trait is described to the rewrite service
  bool isSecondary = false;

  bool operator==(const DesiredWritingTrait&) const = default;
};

}  // namespace zq
