/*
 * Finds a minimal replacement by matching the longest common prefix, then the longest common
 * suffix that does not overlap it. Each is pulled back by one unit when it would end between the
 * halves of a surrogate pair.
 */
#include "platform/ax/TextSplice.h"

#include <algorithm>

namespace zq::ax {

TextSplice TextSplice::between(const QString& before, const QString& after) {
  const int64_t shorter = std::min(before.size(), after.size());
  int64_t prefix = 0;
  while (prefix < shorter && before.at(prefix) == after.at(prefix)) ++prefix;
  // Never end the common prefix between the two halves of a pair.
  if (prefix > 0 && before.at(prefix - 1).isHighSurrogate()) --prefix;
  int64_t suffix = 0;
  // The bound shorter - prefix keeps the two ends apart; "aa" to "aaa" gives prefix 2, suffix 0,
  // location 2, length 0 and inserted "a".
  while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
    ++suffix;
  if (suffix > 0 && before.at(before.size() - suffix).isLowSurrogate()) --suffix;
  TextSplice splice;
  splice.location = prefix;
  splice.length = before.size() - prefix - suffix;
  splice.inserted = after.mid(prefix, after.size() - prefix - suffix);
  return splice;
}

QString TextSplice::applyTo(const QString& text) const {
  QString result = text;
  result.replace(location, length, inserted);
  return result;
}

}  // namespace zq::ax
