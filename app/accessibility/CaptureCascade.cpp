#include "app/accessibility/CaptureCascade.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/ClipboardCapture.h"
#include "platform/ax/Attribute.h"
#include "platform/ax/System.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/TextMetrics.h"

namespace zq {

namespace {

using ax::Attribute;

CaptureCascade* sharedCascade = nullptr;

// Whether a UTF-16 position falls between the two halves of a surrogate pair.
bool splitsPair(const QString& text, int64_t position) {
  return position > 0 && position < text.size() && text[position - 1].isHighSurrogate() &&
         text[position].isLowSurrogate();
}

// The text in a UTF-16 range, when the range lies on string positions of the text.
std::optional<QString> textInRange(const QString& text, ax::Range range) {
  if (range.location < 0 || range.length < 0 || range.location + range.length > text.size()) return std::nullopt;
  if (splitsPair(text, range.location) || splitsPair(text, range.location + range.length)) return std::nullopt;
  return text.mid(range.location, range.length);
}

// Line breaks in one form, so that CR LF and LF copies of one text compare equal.
QString sameLineBreaks(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

CaptureCascade::CaptureCascade(AccessibilityService& service, ClipboardCapture& clipboard)
    : service_(service), clipboard_(clipboard) {}

CaptureCascade& CaptureCascade::shared() {
  if (!sharedCascade) {
    std::fputs("CaptureCascade::shared() used before the composition root installed one\n", stderr);
    std::abort();
  }
  return *sharedCascade;
}

void CaptureCascade::setShared(CaptureCascade* cascade) { sharedCascade = cascade; }

QString CaptureCascade::contextWindow(const QString& text, int64_t location, int64_t length, int64_t radius) {
  const int64_t total = text.size();
  const int64_t l = std::clamp<int64_t>(location, 0, total);
  const int64_t n = std::clamp<int64_t>(length, 0, total - l);
  const int64_t start = l - std::min(l, radius);
  const int64_t selectionEnd = std::min(l + n, total);
  const int64_t after = std::min(total - selectionEnd, radius);
  const int64_t end = std::min(selectionEnd + after, total);
  return textInRange(text, {start, std::max<int64_t>(end - start, 0)}).value_or(text);
}

std::optional<CapturedText> CaptureCascade::captureSelection() { return capture(false); }

std::optional<CapturedText> CaptureCascade::captureSelectionAXOnly() { return capture(true); }

std::optional<QString> CaptureCascade::selectionDoubt(const ax::ElementRef& target, const QString& selectedText) {
  if (selectedText.isEmpty()) return std::nullopt;
  if (service_.selectionSpansSiblings(target)) return QStringLiteral("siblings");
  if (const std::optional<QString> primary = clipboard_.frontmostPrimaryText();
      primary && sameLineBreaks(*primary) != sameLineBreaks(selectedText))
    return QStringLiteral("primary");
  return std::nullopt;
}

std::optional<CapturedText> CaptureCascade::capture(bool axOnly) {
  CaptureActivationContextRef context = service_.currentCaptureContext();
  const bool reuse = context != nullptr;
  if (!reuse) context = service_.beginCaptureContext();
  const QString prefix = QStringLiteral("[ZQ-Mac][Capture] context=") + context->idString();
  const QString stagePrefix = axOnly ? QStringLiteral(" stage=ax-only-") : QStringLiteral(" stage=");
  auto log = [&](const QString& words) { logLine(prefix + words); };
  auto finish = [&](std::optional<CapturedText> result) {
    if (axOnly)
      service_.endAXOnlyCaptureContext(!reuse, context->idString());
    else
      service_.endCaptureContext(!reuse, context->idString());
    return result;
  };

  log(stagePrefix + QStringLiteral("start") + QStringLiteral(" reuseContext=") +
      (reuse ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(" host=") +
      context->bundleIdentifier.value_or(QStringLiteral("unknown")));

  const ax::ElementRef systemWide = service_.system().systemWide();
  const ax::ElementRef focused =
      systemWide ? systemWide->copyAttributeValue(Attribute::FocusedUIElement).element() : nullptr;
  if (focused && !axOnly) {
    const std::optional<QString> role = focused->copyAttributeValue(Attribute::Role).string();
    logLine(QStringLiteral("[ZQ-Mac][Capture] focused element role: ") +
            (role ? QStringLiteral("Optional(") + *role + QStringLiteral(")") : QStringLiteral("nil")));
  }
  if (!focused) {
    if (axOnly) {
      log(QStringLiteral(" stage=ax-only-noFocusedElement"));
      return finish(std::nullopt);
    }
    log(QStringLiteral(" stage=noFocusedElement"));
    return finish(clipboard_.captureViaClipboardFallback(context));
  }

  // A password field is never captured, by any route: the readers give none of its text, and
  // the copy that would otherwise follow must not reach it either.
  if (ClipboardCapture::logSecureFieldRefusal(service_.secureFieldAtFocus(focused))) return finish(std::nullopt);

  ax::ElementRef target = service_.resolveTextElement(focused, kResolveDepth);
  if (!target) target = focused;

  // The selection cannot be trusted: copy instead (the full capture) or give nothing.
  auto unreadable = [&](const QString& check) {
    log(stagePrefix + QStringLiteral("selectionUnreadable check=") + check);
    if (axOnly) return finish(std::nullopt);
    log(QStringLiteral(" stage=fallback-dispatch"));
    return finish(clipboard_.captureViaClipboardFallback(context, true));
  };
  // A stage's read passes the checks before its line is logged and its record returned.
  auto accept = [&](const QString& stage, const QString& measured, CapturedText captured,
                    const QString& suffix = {}) -> std::optional<CapturedText> {
    if (const std::optional<QString> doubt = selectionDoubt(target, captured.selectedText)) return unreadable(*doubt);
    log(stagePrefix + stage + QStringLiteral(" len=%1").arg(graphemeCount(measured)) + suffix);
    return finish(std::move(captured));
  };

  // 1. Web content: the text-marker selection.
  const ax::Result marker = target->copyAttributeValue(Attribute::SelectedTextMarkerRange);
  if (marker.ok() && !std::holds_alternative<std::monostate>(marker.value)) {
    std::optional<QString> s = service_.stringForTextMarkerRange(target, marker.value);
    if (!s) s = service_.attributedStringForTextMarkerRange(target, marker.value);
    if (s) {
      const QString fullText = service_.valueString(target).value_or(*s);
      const int64_t found = s->isEmpty() ? -1 : fullText.indexOf(*s);
      const ax::Range range{std::max<int64_t>(found, 0), s->size()};
      return accept(
          QStringLiteral("textMarker"), *s,
          CapturedText{*s, contextWindow(fullText, range.location, range.length, kContextRadius), fullText, range});
    }
  }

  std::optional<ax::Range> range = AXManager::selectedRange(target);
  if (range) {
    // A host whose selection offsets go wrong (after characters beyond U+FFFF, say) still
    // places the caret right: a caret at neither end betrays the selection.
    if (const std::optional<int64_t> caret = AXManager::caretOffset(target);
        caret && *caret != range->location && *caret != range->location + range->length)
      return unreadable(QStringLiteral("caret"));
    // 2. The range within the value.
    if (const std::optional<QString> value = service_.valueString(target)) {
      if (const std::optional<QString> selected = textInRange(*value, *range)) {
        return accept(QStringLiteral("selectedRange+value"), *selected,
                      CapturedText{*selected, contextWindow(*value, range->location, range->length, kContextRadius),
                                   *value, *range, true});
      }
    }
    // 3. The host's string for the range.
    if (const std::optional<QString> s = service_.stringForRange(target, *range)) {
      const QString fullText = service_.valueString(target).value_or(*s);
      return accept(QStringLiteral("selectedRange+string"), *s,
                    CapturedText{*s, contextWindow(fullText, range->location, range->length, kContextRadius), fullText,
                                 *range, true});
    }
    // 4. The attributed string for the range.
    range = AXManager::selectedRange(target);
    if (range) {
      if (const std::optional<QString> s = service_.attributedStringForRange(target, *range)) {
        const QString fullText = service_.valueString(target).value_or(*s);
        return accept(QStringLiteral("attributedRange"), *s,
                      CapturedText{*s, contextWindow(fullText, range->location, range->length, kContextRadius),
                                   fullText, *range, true});
      }
    }
  }

  // 5. Only the selected text: its place is found in the value, or inferred.
  if (const std::optional<QString> s = AXManager::selectedText(target)) {
    const std::optional<QString> value = service_.valueString(target);
    const int64_t found = (value && !s->isEmpty()) ? value->indexOf(*s) : -1;
    if (found >= 0) {
      const ax::Range place{found, s->size()};
      return accept(
          QStringLiteral("selectedTextAttribute"), *s,
          CapturedText{*s, contextWindow(*value, place.location, place.length, kContextRadius), *value, place});
    }
    return accept(QStringLiteral("selectedTextAttribute"), *s, CapturedText::selectionOnly(*s),
                  QStringLiteral(" inferredRange=1"));
  }

  if (axOnly) {
    log(QStringLiteral(" stage=ax-only-failed"));
    return finish(std::nullopt);
  }
  log(QStringLiteral(" stage=axCascadeEmpty"));
  log(QStringLiteral(" stage=fallback-dispatch"));
  std::optional<CapturedText> copied = clipboard_.captureViaClipboardFallback(context, true);
  // The editor prompt is scheduled only once the copy is done: the copy's wait serves the event
  // loop, and an alert shown during it would take the focus from the host before the copy
  // keystroke reaches it.
  service_.promptEditorAccessibilitySupportIfNeeded();
  return finish(std::move(copied));
}

}  // namespace zq
