#pragma once

#include <functional>

namespace zq {

// The table of actions that the status menu and the global hot keys run, in menu order.
struct ActionMenuActions {
  using Action = std::function<void()>;
  Action onNext;
  Action onInstantRewrite;
  Action onLike;
  Action onUndoRewrite;
  Action onUndo;
  Action onOpenActivityWindow;
  Action onOpenOnboarding;
  Action onDebugAX;
  Action onOpenBundleIDManagement;
  Action onOpenHotkeySettings;
  Action onOpenSendFeedback;
  Action onShowPostOnboardingTooltips;
  Action onShowActionMenuTooltips;
  Action onShowOnboardingStep5Tooltips;
  Action onShowDesiredWritingTraitsTooltips;
  Action onClearPolishPopoverSnooze;
};

}  // namespace zq
