/*
 * Builds the rewrite controller's services for the running application by taking a base and
 * assigning functions that forward to the shared singletons: accessibility, capture, text writing,
 * per-application configuration, writing traits, network status, the suggestion provider,
 * telemetry, history, the loader and the suggestions window. Each function looks up its singleton
 * when called, not when built. The base's pointers, and the functions not assigned here
 * (onboardingState, refocusOnboarding, activateSelf, hotKeyHeld), pass through unchanged.
 */
#include "app/rewrite/RewriteControllerServices.h"

#include "app/accessibility/AXManager.h"
#include "app/accessibility/AccessibilityService.h"
#include "app/accessibility/CaptureCascade.h"
#include "app/accessibility/ClipboardCapture.h"
#include "app/accessibility/TextWriter.h"
#include "app/backend/BackendAPI.h"
#include "app/backend/ClientMetadata.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "app/preferences/LocalRewriteStore.h"
#include "app/rewrite/AIService.h"
#include "app/rewrite/SuggestionsWindowController.h"
#include "app/rewrite/VisualAnnotator.h"

namespace zq {

RewriteControllerServices sharedRewriteControllerServices(RewriteControllerServices s) {
  // Each call fetches the shared accessibility service again rather than holding a pointer to it.
  auto ax = [] { return &AccessibilityService::shared(); };
  s.currentHostKey = [ax] { return ax()->currentHostKey(); };
  s.hasFocusedElement = [ax] { return ax()->hasFocusedElement(); };
  // The focused text element, as the write guard compares it: the apply checks it is the same.
  s.focusedElement = [ax] {
    const ax::ElementRef focused = AXManager::focusedElement(ax()->system());
    // A null focused element is returned as it is.
    if (!focused) return focused;
    const ax::ElementRef resolved = ax()->resolveTextElement(focused, AccessibilityService::kResolveDepth);
    // When the text element cannot be resolved within kResolveDepth, the raw focused element is
    // used instead.
    return resolved ? resolved : focused;
  };
  s.isWebLikeHost = [ax] { return ax()->isWebLikeHost(); };
  s.openAccessibilitySettings = [ax] { ax()->openAccessibilitySettings(); };
  s.beginCaptureContext = [ax] { ax()->beginCaptureContext(); };
  // Clearing means setting the current capture context to null.
  s.clearCaptureContext = [ax] { ax()->setCurrentCaptureContext(nullptr); };
  s.captureSelection = [] { return CaptureCascade::shared().captureSelection(); };
  s.captureSelectionAXOnly = [] { return CaptureCascade::shared().captureSelectionAXOnly(); };
  s.captureSelectionByClipboard = [] { return ClipboardCapture::shared().captureSelectionByClipboard(); };
  s.readExistingClipboard = [] { return ClipboardCapture::shared().readExistingClipboard(); };
  s.copyHostSelection = [] { return ClipboardCapture::shared().copyCurrentSelection(); };

  s.replaceSelectedTextSmart = [](const QString& text) {
    return TextWriter::shared().replaceSelectedTextSmart(text, nullptr);
  };
  s.replaceSelectedTextInFull = [](int64_t location, int64_t length, const QString& text, const QString& expected) {
    return TextWriter::shared().replaceSelectedTextInFull(location, length, text, nullptr, expected);
  };
  s.replaceSelectedText = [](const QString& text) { return TextWriter::shared().replaceSelectedText(text); };
  s.insertByAXSmart = [](const QString& text, const CapturedText& captured) {
    return TextWriter::shared().insertByAXSmart(text, captured);
  };
  s.insertByPlainPaste = [](const QString& text) { return TextWriter::shared().insertByPlainPaste(text); };
  s.insertByDeleteThenPaste = [](const QString& text, std::optional<int64_t> location) {
    return TextWriter::shared().insertByDeleteThenPaste(text, location, false);
  };
  s.insertByTyping = [](const QString& text) { return TextWriter::shared().insertByTyping(text); };

  s.readStrategy = [](const QString& key) { return BundleIDConfigurationService::shared().readStrategy(key); };
  s.writeStrategy = [](const QString& key) { return BundleIDConfigurationService::shared().writeStrategy(key); };
  s.recordBundleUsage = [](const QString& key, const std::optional<QString>& name) {
    BundleIDConfigurationService::shared().recordBundleUsage(key, name);
  };
  s.recordTraitUsage = [](const QStringList& traitIDs, const std::optional<QString>& bundleID) {
    DesiredWritingTraitStore::shared().recordTraitUsage(traitIDs, bundleID);
  };

  s.isPathOnline = [] { return NetworkStatusMonitor::shared().isPathOnline(); };
  s.setHasRecentOfflineError = [](bool value) { NetworkStatusMonitor::shared().setHasRecentOfflineError(value); };
  // isOffline is read from the monitor type itself, while isPathOnline and the offline-error flag
  // go through the shared instance.
  s.isOffline = [] { return NetworkStatusMonitor::isOffline(); };

  s.provider = []() -> AISuggestionsProvider& { return AIService::provider(); };
  s.trackEvent = [](const QString& event, const QMap<QString, QString>& properties,
                    const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
    BackendAPI::shared().trackEvent(event, properties, hostBundleId, hostName);
  };
  s.installId = [] { return ClientMetadata::current().installId; };
  s.historyStore = [] { return &LocalRewriteStore::shared(); };

  s.showLoader = [] { VisualAnnotator::showLoader(); };
  s.hideLoader = [] { VisualAnnotator::hideLoader(); };
  // The base's virtualDesktops pointer is captured at build time. It must therefore be set before
  // this call; changing the field afterwards does not reach the suggestions window.
  s.presentSuggestionsWindow = [desktops = s.virtualDesktops](const QList<Suggestion>& suggestions,
                                                              std::function<void(const Suggestion&)> onSelect) {
    SuggestionsWindowController::present(suggestions, std::move(onSelect), desktops);
  };
  // The same struct is returned with its pointers untouched.
  return s;
}

}  // namespace zq
