#pragma once

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <optional>

#include "platform/x11/Pointer.h"

namespace zq::platform::testing {

// Records pointer moves; the screens it knows are the ones the test names, and a test can make
// every move answer a code of its choice.
class FakePointer final : public Pointer {
 public:
  struct Move {
    QString screen;
    QPointF point;
    bool operator==(const Move&) const = default;
  };

  void addScreen(const QString& name) { screens_.insert(name); }
  // Every later move answers `code` (0: moves again).
  void failWith(int32_t code) { failure_ = code; }

  int32_t moveTo(const QString& screenName, QPointF point) override {
    if (!screens_.contains(screenName)) return kNoScreen;
    if (failure_ != 0) return failure_;
    moves_.append({screenName, point});
    return 0;
  }

  const QList<Move>& moves() const { return moves_; }

 private:
  QSet<QString> screens_;
  int32_t failure_ = 0;
  QList<Move> moves_;
};

}  // namespace zq::platform::testing
