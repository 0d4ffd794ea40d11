#pragma once

#include <QString>

namespace zq {

// Why a JSON body did not decode as the record that was expected. `path` names the member in
// dotted form ("prompt.variables.targetsection", "professions[2].id"); empty for the body itself.
struct DecodingError {
  QString path;
  QString reason;

  QString description() const { return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason; }
  bool operator==(const DecodingError&) const = default;
};

}  // namespace zq
