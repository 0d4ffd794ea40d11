#pragma once

#include <QString>
#include <cstdint>

namespace zq::ax {

// The smallest change that turns one text into another: remove `length` UTF-16 units at
// `location`, then insert `inserted` there. Bounds never split a surrogate pair, so the change
// can be sent to toolkits that count code points. Writes use it so that formatting and embedded
// objects outside the change survive.
struct TextSplice {
  int64_t location = 0;
  int64_t length = 0;
  QString inserted;

  bool isEmpty() const { return length == 0 && inserted.isEmpty(); }
  bool operator==(const TextSplice&) const = default;

  static TextSplice between(const QString& before, const QString& after);
  QString applyTo(const QString& text) const;
};

}  // namespace zq::ax
