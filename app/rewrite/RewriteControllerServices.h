#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/accessibility/CapturedText.h"
#include "app/accessibility/SelectionCopy.h"
#include "app/preferences/ReadStrategy.h"
#include "app/preferences/WriteStrategy.h"
#include "app/rewrite/Suggestion.h"
#include "platform/ax/Element.h"

namespace zq {

namespace platform {
class Scheduler;
class NotificationCenter;
class Workspace;
class Pasteboard;
class VirtualDesktops;
}  // namespace platform
namespace ax {
class System;
}
class AISuggestionsProvider;
class LocalRewriteStore;
class OverlayEngine;
class UndoManagerService;

// Where onboarding stands, as the rewrite controller reads it.
struct OnboardingSnapshot {
  bool isActive = false;
  std::optional<int> currentStep;
  int currentStage = 0;
};

// Everything the rewrite controller uses of the rest of the program. The composition root fills
// it from the shared services (sharedRewriteControllerServices); tests wire fakes and scripted
// functions. Every function must be set.
struct RewriteControllerServices {
  platform::Scheduler* scheduler = nullptr;
  platform::NotificationCenter* notifications = nullptr;
  platform::Workspace* workspace = nullptr;
  // The system-wide element takes "AXFocusedApplication" on a refocus.
  ax::System* accessibility = nullptr;
  platform::Pasteboard* pasteboard = nullptr;
  // Where the suggestions window is put on every desktop; null: it stays on the one it opens on.
  platform::VirtualDesktops* virtualDesktops = nullptr;
  OverlayEngine* overlay = nullptr;
  // Null: the shared one.
  UndoManagerService* undo = nullptr;
  QString mainBundleIdentifier;

  // Onboarding.
  std::function<OnboardingSnapshot()> onboardingState;
  std::function<void()> refocusOnboarding;

  // The application in front, read through the accessibility layer.
  std::function<std::optional<QString>()> currentHostKey;
  std::function<bool()> hasFocusedElement;
  std::function<ax::ElementRef()> focusedElement;
  // Yes, no, or undetermined for the focused element.
  std::function<std::optional<bool>()> isWebLikeHost;
  std::function<void()> openAccessibilitySettings;

  // Captures; one capture context spans a request's capture step.
  std::function<void()> beginCaptureContext;
  std::function<void()> clearCaptureContext;
  std::function<std::optional<CapturedText>()> captureSelection;
  std::function<std::optional<CapturedText>()> captureSelectionAXOnly;
  std::function<std::optional<CapturedText>()> captureSelectionByClipboard;
  std::function<std::optional<CapturedText>()> readExistingClipboard;
  // What the host's selection in front holds now, by the capture's guarded copy.
  std::function<SelectionCopy()> copyHostSelection;

  // Writes into the application in front.
  std::function<bool(const QString& text)> replaceSelectedTextSmart;
  // expectedSelection: what the range held when it was captured.
  std::function<bool(int64_t location, int64_t length, const QString& text, const QString& expectedSelection)>
      replaceSelectedTextInFull;
  std::function<bool(const QString& text)> replaceSelectedText;
  std::function<bool(const QString& text, const CapturedText& captured)> insertByAXSmart;
  std::function<bool(const QString& text)> insertByPlainPaste;
  // location: where the pasted text begins, when the capture's range says so.
  std::function<bool(const QString& text, std::optional<int64_t> location)> insertByDeleteThenPaste;
  std::function<bool(const QString& text)> insertByTyping;

  // Per-application configuration and writing preferences.
  std::function<std::optional<ReadStrategy>(const QString& key)> readStrategy;
  std::function<std::optional<WriteStrategy>(const QString& key)> writeStrategy;
  std::function<void(const QString& key, const std::optional<QString>& name)> recordBundleUsage;
  std::function<void(const QStringList& traitIDs, const std::optional<QString>& bundleID)> recordTraitUsage;

  // Network status.
  std::function<bool()> isPathOnline;
  std::function<void(bool)> setHasRecentOfflineError;
  std::function<bool()> isOffline;

  // Suggestions, usage events, history.
  std::function<AISuggestionsProvider&()> provider;
  std::function<void(const QString& event, const QMap<QString, QString>& properties,
                     const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>
      trackEvent;
  std::function<QString()> installId;
  std::function<LocalRewriteStore*()> historyStore;

  // Progress and the suggestions window.
  std::function<void()> showLoader;
  std::function<void()> hideLoader;
  std::function<void(const QList<Suggestion>& suggestions, std::function<void(const Suggestion&)> onSelect)>
      presentSuggestionsWindow;
  // Brings this application forward ahead of others.
  std::function<void()> activateSelf;
  // Whether the key of the hot key that started us is still down (the keyboard is ours until it
  // is released); unset: never.
  std::function<bool()> hotKeyHeld;
};

// The services of the running application: the shared accessibility, capture, write, preference,
// network, suggestion, telemetry and history services. The given pointers are kept as they are.
RewriteControllerServices sharedRewriteControllerServices(RewriteControllerServices base);

}  // namespace zq
