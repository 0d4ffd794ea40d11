/*
 * Declares the abstract receiver for the status menu's items, with one pure virtual handler per
 * item, each given the QAction that fired. Handler is a pointer-to-member type, so code holding
 * only a target reference can store which method an item calls and invoke it later.
 */
#pragma once

class QAction;

namespace zq {

// What the status menu's items call, each with the item as sender. The application delegate
// implements them.
class StatusMenuTarget {
 public:
  using Handler = void (StatusMenuTarget::*)(QAction* sender);

  // The virtual destructor lets an implementation be deleted through a StatusMenuTarget pointer.
  virtual ~StatusMenuTarget() = default;

  virtual void handlePolishSelectedText(QAction* sender) = 0;
  virtual void handleFastPolish(QAction* sender) = 0;
  virtual void handleOpenSendFeedback(QAction* sender) = 0;
  virtual void handleOpenActivityWindow(QAction* sender) = 0;
  virtual void handleOpenHotkeySettings(QAction* sender) = 0;
  virtual void handleOpenPrivacyPolicy(QAction* sender) = 0;
  virtual void handleOpenTerms(QAction* sender) = 0;
  virtual void handleQuitApp(QAction* sender) = 0;
  virtual void handleOpenOnboarding(QAction* sender) = 0;
  virtual void handleOpenBundleIDManagement(QAction* sender) = 0;
  virtual void handleDebugAX(QAction* sender) = 0;
  virtual void handleClearPolishPopupSnooze(QAction* sender) = 0;
  virtual void handleShowPostOnboardingTooltips(QAction* sender) = 0;
  virtual void handleShowActionMenuTooltips(QAction* sender) = 0;
  virtual void handleShowOnboardingStep5Tooltips(QAction* sender) = 0;
  virtual void handleShowDesiredWritingTraitsTooltips(QAction* sender) = 0;
  // Items that share this one method can only be told apart through `sender`.
  virtual void handleToggleTrait(QAction* sender) = 0;
  virtual void handleToggleGlobalShortcuts(QAction* sender) = 0;
  virtual void handleToggleLocalTelemetryReporting(QAction* sender) = 0;
  // As with traits, the chosen destination has to be read from `sender`.
  virtual void handleShareDestination(QAction* sender) = 0;
  virtual void handleCopyShareLink(QAction* sender) = 0;
};

}  // namespace zq
