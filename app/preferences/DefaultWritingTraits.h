#pragma once

#include <QString>
#include <optional>
#include <set>

namespace zq {

// The writing traits an application starts with when none were stored for it: the built-in
// default set, or the traits of the first catalogue pattern that matches the application.
struct DefaultWritingTraits {
  enum class Source { hardcoded, fromFile };

  Source source = Source::hardcoded;
  std::optional<QString> pattern;  // the matching pattern's source text (fromFile only)
  std::set<QString> traitIDs;      // never empty for fromFile

  bool operator==(const DefaultWritingTraits&) const = default;
};

}  // namespace zq
