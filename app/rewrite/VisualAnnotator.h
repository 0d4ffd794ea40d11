#pragma once

#include <functional>
#include <optional>

#include "platform/ax/Element.h"
#include "platform/ax/Value.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// Visual feedback at the person's text in another application: a short highlight over freshly
// written text (retried while the host has not reported the new geometry yet), and the loader at
// the current selection. Works through the shared overlay engine; main thread only.
class VisualAnnotator {
 public:
  VisualAnnotator() = delete;

  using Guard = std::function<bool()>;

  static constexpr double kHighlightDuration = 1.2;  // what every caller passes
  static constexpr int kAttemptLimit = 3;
  static constexpr platform::Millis kFirstRetryDelay{20};
  static constexpr platform::Millis kSecondRetryDelay{40};
  static constexpr platform::Millis kLaterRetryDelay{80};

  // Shows the highlight over the range of the element (else the focused element and its
  // selection), unless the guard says the write is no longer current. A duration above 0 removes
  // this highlight (and only it) after that many seconds.
  static void highlight(ax::ElementRef element, std::optional<ax::Range> range, double durationSeconds, Guard guard);

  // Both hop to the main queue first, so a hide queued after a show runs after it.
  static void showLoader();
  static void hideLoader();

 private:
  enum class Attempt { shown, stopped, retry };
  static Attempt attempt(const ax::ElementRef& element, const std::optional<ax::Range>& range, double durationSeconds,
                         const Guard& guard);
  static void highlightRetry(int attempt, int attemptLimit, ax::ElementRef element, std::optional<ax::Range> range,
                             double durationSeconds, Guard guard);
};

}  // namespace zq
