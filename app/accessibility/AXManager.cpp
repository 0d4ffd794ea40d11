/*
 * Stateless readers that ask one accessibility element for one attribute and turn the answer into
 * an optional, a bool or a null reference, guarding a null reference before any query.
 * selectionSnapshot combines selectedRange and caretOffset, and selectedRangeWithRetry polls
 * selectedRange between scheduler sleeps. editableAncestor climbs Parent links and tests
 * isEditableElement at each step. selectedText consults isSecureTextField first, so a password
 * field's selected text is never requested.
 */
#include "app/accessibility/AXManager.h"

#include <algorithm>

#include "platform/ax/Attribute.h"
#include "platform/ax/System.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

using ax::Attribute;

// Membership is tested with contains, here and in AccessibilityService's web-area verdict, so an
// element whose role is not listed counts as editable only through a settable attribute.
const QStringList AXManager::editableTextRoles = {
    QStringLiteral("AXTextArea"), QStringLiteral("AXTextField"),    QStringLiteral("AXSecureTextField"),
    QStringLiteral("AXTextView"), QStringLiteral("AXEditableText"), QStringLiteral("AXTextEditor"),
};

ax::ElementRef AXManager::focusedElement(ax::System& system) {
  const ax::ElementRef systemWide = system.systemWide();
  if (!systemWide) return nullptr;
  return systemWide->copyAttributeValue(Attribute::FocusedUIElement).element();
}

std::optional<ax::Range> AXManager::selectedRange(const ax::ElementRef& element) {
  if (!element) return std::nullopt;
  return element->copyAttributeValue(Attribute::SelectedTextRange).range();
}

// A negative or non-numeric answer yields nothing, and the cast truncates toward zero, so a
// reported 12.7 becomes 12.
std::optional<int64_t> AXManager::caretOffset(const ax::ElementRef& element) {
  if (!element) return std::nullopt;
  const auto caret = element->copyAttributeValue(Attribute::CaretOffset).as<double>();
  if (!caret || *caret < 0) return std::nullopt;
  return static_cast<int64_t>(*caret);
}

SelectionSnapshot AXManager::selectionSnapshot(const ax::ElementRef& element) {
  if (!element) return {};
  return SelectionSnapshot{selectedRange(element), caretOffset(element)};
}

QCoro::Task<std::optional<ax::Range>> AXManager::selectedRangeWithRetry(platform::Scheduler& scheduler,
                                                                        ax::ElementRef element, int maxAttempts,
                                                                        QList<unsigned> delaysMs) {
  const qsizetype delayCount = delaysMs.size();
  // With three delays and maxAttempts 5 this is max(min(4, 5), 1) = 4 reads; with maxAttempts 0,
  // or no delays, exactly one read happens and no sleep.
  const qsizetype attempts = std::max<qsizetype>(std::min<qsizetype>(delayCount + 1, maxAttempts), 1);
  for (qsizetype i = 0; i < attempts; ++i) {
    if (auto range = selectedRange(element)) co_return range;
    // No sleep follows the last read. A sleep happens only while i + 1 < attempts ≤ delayCount +
    // 1, so i never passes delayCount - 1 and the clamp never indexes an empty list.
    if (i + 1 < attempts) co_await scheduler.sleep(platform::Millis(delaysMs.at(std::min(i, delayCount - 1))));
  }
  co_return std::nullopt;
}

std::optional<ax::Rect> AXManager::boundsForRange(ax::Range range, const ax::ElementRef& element) {
  if (!element) return std::nullopt;
  return element->copyParameterizedAttributeValue(Attribute::BoundsForRange, range).rect();
}

std::optional<QString> AXManager::selectedText(const ax::ElementRef& element) {
  if (!element || isSecureTextField(element)) return std::nullopt;
  return element->copyAttributeValue(Attribute::SelectedText).string();
}

bool AXManager::isEditableElement(const ax::ElementRef& element) {
  if (!element) return false;
  if (auto role = element->copyAttributeValue(Attribute::Role).string(); role && editableTextRoles.contains(*role))
    return true;
  // A settable check counts only when it reports success; an error leaves the next attribute to
  // decide.
  for (const QString& attribute : {Attribute::Value, Attribute::SelectedText}) {
    const ax::Settable settable = element->isAttributeSettable(attribute);
    if (settable.error == ax::Error::Success && settable.settable) return true;
  }
  return false;
}

ax::ElementRef AXManager::editableAncestor(const ax::ElementRef& element, int maxDepth) {
  ax::ElementRef current = element;
  // moved counts parent steps taken: with maxDepth 2 the element, its parent and its grandparent
  // are tested, and a missing parent ends the climb with null.
  for (int moved = 0; current; ++moved) {
    if (isEditableElement(current)) return current;
    if (moved >= maxDepth) return nullptr;
    current = current->copyAttributeValue(Attribute::Parent).element();
  }
  return nullptr;
}

bool AXManager::isSecureTextField(const ax::ElementRef& element) {
  // An unreadable role is an empty optional, which compares unequal to the secure role, so the
  // answer is false.
  return element && element->copyAttributeValue(Attribute::Role).string() == ax::Role::SecureTextField;
}

}  // namespace zq
