#pragma once

#include <QPointF>
#include <QString>
#include <cstdint>

namespace zq::platform {

// Moves the person's pointer the way a real mouse move does: applications, and a panel that hides
// until the pointer touches its screen edge, see ordinary motion. Main thread only.
class Pointer {
 public:
  // The screen asked for is not among the displays (any more).
  static constexpr int32_t kNoScreen = 1000;
  // The display server would not take the move (no connection, no synthetic-input extension).
  static constexpr int32_t kRefused = 1001;

  virtual ~Pointer() = default;

  // Moves the pointer to `point`, in logical pixels from the top-left corner of the screen named
  // `screenName`. Answers 0 on success, else one of the codes above.
  virtual int32_t moveTo(const QString& screenName, QPointF point) = 0;
};

}  // namespace zq::platform
