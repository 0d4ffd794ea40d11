#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/accessibility/SelectionSnapshot.h"
#include "platform/ax/Element.h"

namespace zq::ax {
class System;
}
namespace zq::platform {
class Scheduler;
}

namespace zq {

// Small synchronous readers of other applications' user interface. They keep no state, log
// nothing, never prompt, and answer nothing (or false) on every failure. Main thread only.
//
// A password field ("AXSecureTextField") never gives its text to these readers: what it holds
// must not reach the backend, the logs or the history.
class AXManager {
 public:
  AXManager() = delete;

  // The roles that count as native text, compared exactly.
  static const QStringList editableTextRoles;

  // The system-wide focused element; only an element value counts.
  static ax::ElementRef focusedElement(ax::System& system);
  // "AXSelectedTextRange" when it is a range.
  static std::optional<ax::Range> selectedRange(const ax::ElementRef& element);
  // Reads the range up to max(min(delays + 1, maxAttempts), 1) times, waiting on the scheduler
  // for delays[min(i, n - 1)] ms after failed attempt i; the first range wins.
  static QCoro::Task<std::optional<ax::Range>> selectedRangeWithRetry(platform::Scheduler& scheduler,
                                                                      ax::ElementRef element, int maxAttempts,
                                                                      QList<unsigned> delaysMs);
  // "AXBoundsForRange" for the range, in the top-left screen space.
  static std::optional<ax::Rect> boundsForRange(ax::Range range, const ax::ElementRef& element);
  // "AXCaretOffset" in UTF-16 units; nothing when the element reports none (or a negative one).
  static std::optional<int64_t> caretOffset(const ax::ElementRef& element);
  // "AXSelectedTextRange" and "AXCaretOffset" as the element answers them; nothing for no element.
  static SelectionSnapshot selectionSnapshot(const ax::ElementRef& element);
  // "AXSelectedText": any string counts, the empty one included; nothing for a password field.
  static std::optional<QString> selectedText(const ax::ElementRef& element);
  // A role among editableTextRoles, else a settable "AXValue", else a settable "AXSelectedText".
  static bool isEditableElement(const ax::ElementRef& element);
  // The element or one of its nearest maxDepth ancestors that is editable.
  static ax::ElementRef editableAncestor(const ax::ElementRef& element, int maxDepth);

  // Whether the element is a password field (its role reads "AXSecureTextField").
  static bool isSecureTextField(const ax::ElementRef& element);
};

}  // namespace zq
