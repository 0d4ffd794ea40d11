#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "app/tooltips/TooltipAnchorTarget.h"
#include "app/tooltips/TooltipArrowEdge.h"
#include "app/tooltips/TooltipContent.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

namespace platform {
class Screens;
}
class TooltipAnchorRegistry;
class TooltipManager;

// What the chain manager runs on; all but `log` are required and outlive the manager.
struct TooltipChainServices {
  platform::Scheduler* scheduler = nullptr;
  const platform::Screens* screens = nullptr;
  TooltipManager* tooltipManager = nullptr;
  TooltipAnchorRegistry* anchors = nullptr;
  // The usage-event entry point (event, properties, host bundle identifier, host name).
  std::function<void(const QString& event, const QMap<QString, QString>& properties,
                     const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName)>
      trackEvent;
  // Where the chain's lines go; logLine when unset.
  std::function<void(const QString& line)> log;
};

// Walks a guided tour (a chain of steps, one tooltip each) across the registered anchors: shows
// one step at a time through the tooltip manager, waits and retries while a step's anchor is not
// on screen, falls back to a substitute anchor, skips a step whose anchor never shows up, moves on
// and back when the person presses the tooltip's buttons, ends the chain when they close it, and
// reports a tour that ran to its end and showed something ("tooltip_flow_completed"). Only the
// active chain may show anything: every deferred step checks that it still is. The application
// makes one. Main thread only.
class TooltipChainManager : public QObject {
  Q_OBJECT

 public:
  // Before the chain's first tooltip when the caller gives no delay.
  static constexpr platform::Millis kDefaultInitialDelay{350};
  // The least pause before the next or previous step shows.
  static constexpr platform::Millis kMinimumStepDelay{50};
  // Between two attempts to find a step's anchor, and how many retries a step gets (the status
  // item, which the tray may show late, gets more).
  static constexpr platform::Millis kRetryInterval{200};
  static constexpr int kRetryLimit = 20;
  static constexpr int kMenuBarRetryLimit = 40;
  static const QString kCompletedEvent;  // "tooltip_flow_completed"
  static const QString kLogPrefix;       // "[ZQ-Mac][TooltipChain] "

  // How a caller wants its chain run.
  struct Options {
    // Sent with the completion event; none: no event.
    std::optional<QString> name;
    // Used when a step's own anchor cannot be found; empty: none.
    TooltipAnchorTarget fallbackAnchor;
    TooltipArrowEdge fallbackArrowEdge = TooltipArrowEdge::leading;
    // Before the first tooltip; none: kDefaultInitialDelay; negative counts as 0.
    std::optional<platform::Millis> initialDelay;
    // Keeps the tooltip above the anchor's window and moving with it.
    bool attachToParentWindow = false;
    // Pause before the next or previous step; below kMinimumStepDelay counts as that.
    platform::Millis stepDelay = kMinimumStepDelay;
    // Runs once, when the chain first shows a tooltip.
    std::function<void()> onFirstTooltipShown;
    // Runs once when the chain ends, however it ends.
    std::function<void()> completion;
  };

  // What every step of one chain passes on unchanged.
  struct Chain {
    QUuid id;
    QList<TooltipContent> steps;
    TooltipAnchorTarget fallbackAnchor;
    TooltipArrowEdge fallbackArrowEdge = TooltipArrowEdge::leading;
    std::optional<platform::Millis> initialDelay;
    bool attachToParentWindow = false;
    platform::Millis stepDelay = kMinimumStepDelay;
    std::function<void()> onFirstTooltipShown;
    // Runs at the end when no completion was stored for the chain.
    std::function<void()> completion;
  };

  explicit TooltipChainManager(TooltipChainServices services, QObject* parent = nullptr);
  ~TooltipChainManager() override;

  // Starts a chain of `contents`: ends the active chain, closes the tooltip, makes the new chain
  // the active one with its name and completion, cuts the contents into linked steps
  // (makeSteps) and shows the first. Answers the chain's identity.
  QUuid startChain(const QList<TooltipContent>& contents, Options options);
  // Ends the active chain, if any: its completion runs; no event, no line, no window closed.
  void cancelActiveChain();

  // A content with an anchored page becomes one step per page (that page alone, from page 0);
  // any other stays one step. Every step but the last has a next step, every step but the first
  // a previous one.
  static QList<TooltipContent> makeSteps(const QList<TooltipContent>& contents);

  // Shows step `index` of `chain` (or ends the chain when `index` is outside its steps) after
  // `retryCount` attempts to find its anchor.
  void showStep(int index, const std::shared_ptr<const Chain>& chain, int retryCount);

  std::optional<QUuid> activeChainID() const { return activeChainID_; }
  const QSet<QUuid>& chainFirstTooltipShown() const { return chainFirstTooltipShown_; }
  const QHash<QUuid, std::function<void()>>& chainCompletions() const { return chainCompletions_; }
  const QHash<QUuid, QString>& chainNames() const { return chainNames_; }

 private:
  struct Resolution {
    TooltipAnchorTarget anchor;
    TooltipArrowEdge arrowEdge = TooltipArrowEdge::leading;
    bool centerOnScreen = false;
  };

  void presentStep(int index, const std::shared_ptr<const Chain>& chain, const Resolution& resolution,
                   const std::shared_ptr<bool>& stepAdvanced);
  void finishChain(const QUuid& chainID, const std::function<void()>& fallbackCompletion);
  void advanceToNextStep(int index, const std::shared_ptr<const Chain>& chain,
                         const std::shared_ptr<bool>& stepAdvanced);
  void returnToPreviousStep(int index, const std::shared_ptr<const Chain>& chain,
                            const std::shared_ptr<bool>& stepAdvanced);
  void handleTooltipDismissed(int index, const std::shared_ptr<const Chain>& chain,
                              const std::shared_ptr<bool>& stepAdvanced);
  // Runs showStep for `index` after the chain's step delay, while the chain is still the active one.
  void scheduleStep(int index, const std::shared_ptr<const Chain>& chain, platform::Millis delay, int retryCount);
  // Bottom (the card under the item) unless the item sits in the lower half of its screen.
  TooltipArrowEdge menuBarArrowEdge(const TooltipAnchorTarget& anchor) const;
  void log(const QString& line) const;

  TooltipChainServices services_;
  std::optional<QUuid> activeChainID_;
  QSet<QUuid> chainFirstTooltipShown_;
  QHash<QUuid, std::function<void()>> chainCompletions_;
  QHash<QUuid, QString> chainNames_;
};

}  // namespace zq
