#pragma once

#include <QList>

#include "app/accessibility/WrittenTextHighlighter.h"

namespace zq {

// Keeps the latest highlight requests instead of showing them (at most kKept, oldest dropped).
class RecordingHighlighter final : public WrittenTextHighlighter {
 public:
  static constexpr qsizetype kKept = 16;
  struct Call {
    ax::ElementRef element;
    std::optional<ax::Range> range;
    double durationSeconds = 0;
    Check check;
  };

  void highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds, Check check) override;

  const QList<Call>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  QList<Call> calls_;
};

}  // namespace zq
