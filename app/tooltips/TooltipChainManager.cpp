/*
 * Runs one guided tour at a time. `startChain` cuts contents into steps and calls `showStep`.
 * `showStep` resolves the step's anchor (registered view, then fallback, then retry, centre or
 * skip) and passes a resolution to `presentStep`. `presentStep` shows the tooltip with Next, Back
 * and dismiss callbacks. Those callbacks and every retry come back through `scheduleStep`, which
 * drops them once another chain is active. Per-chain state (first tooltip shown, name, completion)
 * is keyed by the chain's id and removed when the chain ends.
 */
#include "app/tooltips/TooltipChainManager.h"

#include <QPointer>
#include <algorithm>

#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipManager.h"
#include "platform/desktop/Screens.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/LogLine.h"

namespace zq {

const QString TooltipChainManager::kCompletedEvent = QStringLiteral("tooltip_flow_completed");
const QString TooltipChainManager::kLogPrefix = QStringLiteral("[ZQ-Mac][TooltipChain] ");

namespace {

platform::Millis effectiveStepDelay(platform::Millis stepDelay) {
  // A `stepDelay` of 0 or less, or anything under 50 ms, becomes `kMinimumStepDelay`.
  return std::max(stepDelay, TooltipChainManager::kMinimumStepDelay);
}

}  // namespace

TooltipChainManager::TooltipChainManager(TooltipChainServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Only `log` and `trackEvent` may be empty; the other services are dereferenced without checks.
  Q_ASSERT(services_.scheduler && services_.screens && services_.tooltipManager && services_.anchors);
}

TooltipChainManager::~TooltipChainManager() = default;

void TooltipChainManager::log(const QString& line) const {
  if (services_.log) {
    services_.log(kLogPrefix + line);
  } else {
    logLine(kLogPrefix + line);
  }
}

QList<TooltipContent> TooltipChainManager::makeSteps(const QList<TooltipContent>& contents) {
  QList<TooltipContent> steps;
  for (const TooltipContent& content : contents) {
    // One anchored page splits the whole content, so that content's unanchored pages also become
    // steps of their own.
    const bool anchored = std::any_of(content.pages.begin(), content.pages.end(),
                                      [](const TooltipPage& page) { return page.anchorID.has_value(); });
    if (!anchored) {
      steps << content;
      continue;
    }
    for (const TooltipPage& page : content.pages) {
      TooltipContent step;
      step.pages = {page};
      steps << step;
    }
  }
  // Linking runs after splitting, so the flags describe positions in the final list. An unanchored
  // card plus a card with 3 anchored pages give 4 steps: the first has no previous step and the
  // last has no next.
  for (qsizetype i = 0; i < steps.size(); ++i) {
    steps[i].hasNextStep = i + 1 < steps.size();
    steps[i].hasPreviousStep = i > 0;
  }
  return steps;
}

QUuid TooltipChainManager::startChain(const QList<TooltipContent>& contents, Options options) {
  // Ending the old chain runs its completion and leaves its pending callbacks facing a different
  // active id.
  cancelActiveChain();
  services_.tooltipManager->dismiss();

  auto chain = std::make_shared<Chain>();
  chain->id = QUuid::createUuid();
  activeChainID_ = chain->id;
  // Names and completions are kept by the manager under the id, so every way of ending the chain
  // can remove them.
  if (options.name) chainNames_.insert(chain->id, *options.name);
  if (options.completion) chainCompletions_.insert(chain->id, std::move(options.completion));

  chain->steps = makeSteps(contents);
  chain->fallbackAnchor = std::move(options.fallbackAnchor);
  chain->fallbackArrowEdge = options.fallbackArrowEdge;
  chain->initialDelay = options.initialDelay;
  chain->attachToParentWindow = options.attachToParentWindow;
  chain->stepDelay = options.stepDelay;
  chain->onFirstTooltipShown = std::move(options.onFirstTooltipShown);
  // `showStep` may end the chain at once when there are no steps; the id is still returned.
  const QUuid id = chain->id;
  showStep(0, chain, 0);
  return id;
}

void TooltipChainManager::cancelActiveChain() {
  if (!activeChainID_) return;
  // The active id is cleared before `finishChain`, so the completion already sees no active chain.
  const QUuid chainID = *std::exchange(activeChainID_, std::nullopt);
  chainFirstTooltipShown_.remove(chainID);
  chainNames_.remove(chainID);
  // Only a stored completion can run here, since no fallback is passed.
  finishChain(chainID, {});
}

// The completion is moved out and erased before it runs, so a completion that starts or cancels a
// chain cannot make it run twice.
void TooltipChainManager::finishChain(const QUuid& chainID, const std::function<void()>& fallbackCompletion) {
  const auto stored = chainCompletions_.find(chainID);
  if (stored != chainCompletions_.end()) {
    const std::function<void()> completion = std::move(stored.value());
    chainCompletions_.erase(stored);
    if (completion) completion();
  } else if (fallbackCompletion) {
    fallbackCompletion();
  }
}

void TooltipChainManager::showStep(int index, const std::shared_ptr<const Chain>& chain, int retryCount) {
  const QUuid chainID = chain->id;
  // An index past either end ends the chain: Next on the last step reaches `steps.size()`, and a
  // chain with no steps ends at index 0.
  if (index < 0 || index >= chain->steps.size()) {
    // Read before the chain forgets it: a tour that never showed anything is not reported as
    // completed, though its completion still runs.
    const bool showedSomething = chainFirstTooltipShown_.contains(chainID);
    if (activeChainID_ == chainID) activeChainID_.reset();
    chainFirstTooltipShown_.remove(chainID);
    const auto name = chainNames_.find(chainID);
    if (name != chainNames_.end()) {
      const QString group = name.value();
      chainNames_.erase(name);
      if (showedSomething && services_.trackEvent) {
        // Sent only for a named chain that showed a tooltip, with no host bundle id and the
        // build's bundle name as host name.
        services_.trackEvent(kCompletedEvent, {{QStringLiteral("group"), group}}, std::nullopt,
                             QString::fromUtf8(platform::BuildInfo::kBundleName));
      }
    }
    finishChain(chainID, chain->completion);
    return;
  }

  const platform::Millis stepDelay = effectiveStepDelay(chain->stepDelay);
  const TooltipContent& step = chain->steps[index];
  // A step with no pages, or whose first page has no anchor, goes straight to the fallback anchor.
  const std::optional<TooltipAnchorID> anchorID = step.pages.isEmpty() ? std::nullopt : step.pages.first().anchorID;
  const bool isMenuBarStep = anchorID == TooltipAnchorID::menuBarStatusItem;
  // Only a status-item step that opens the chain may be centred instead of retried.
  const bool isFirstMenuBarStep = isMenuBarStep && index == 0;

  Resolution resolution;
  // The starting edge is leading when there is no fallback anchor, otherwise the fallback's edge.
  resolution.arrowEdge = chain->fallbackAnchor.isEmpty() ? TooltipArrowEdge::leading : chain->fallbackArrowEdge;
  bool resolved = false;
  if (anchorID) {
    const std::optional<TooltipAnchorData> entry = services_.anchors->lookup(*anchorID);
    const WeakViewBox* box = entry && entry->viewBox ? entry->viewBox.get() : nullptr;
    const QString name = tooltipAnchorIDName(*anchorID);
    // The view must be found and on screen. Found-but-off-screen and not-found log different
    // lines, but both go on to the fallback.
    if (box && box->isFound() && box->isOnScreen()) {
      resolution.anchor = box->target();
      resolution.arrowEdge = isMenuBarStep ? TooltipArrowEdge::bottom : TooltipArrowEdge::trailing;
      resolved = true;
    } else if (box && box->isFound()) {
      log(QStringLiteral("Anchor %1 view found but not in window (retry: %2).").arg(name).arg(retryCount));
    } else {
      log(QStringLiteral("Anchor %1 not found at index %2 (retry: %3).").arg(name).arg(index).arg(retryCount));
    }
  }
  if (!resolved && !chain->fallbackAnchor.isEmpty()) {
    if (chain->fallbackAnchor.isOnScreen()) {
      resolution.anchor = chain->fallbackAnchor;
      resolution.arrowEdge = chain->fallbackArrowEdge;
      resolved = true;
      log(QStringLiteral("Using fallback anchor at index %1.").arg(index));
    } else {
      log(QStringLiteral("Fallback anchor view not in window (retry: %1).").arg(retryCount));
    }
  }
  // Status-item steps take the edge from where the anchor sits, overriding the branches above,
  // fallback included.
  if (isMenuBarStep) resolution.arrowEdge = menuBarArrowEdge(resolution.anchor);

  if (!resolved) {
    if (isFirstMenuBarStep) {
      log(QStringLiteral("Centering menu bar tooltip without resolved anchor (index %1)").arg(index));
      resolution.anchor = TooltipAnchorTarget();
      resolution.centerOnScreen = true;
    } else {
      // A status-item step gives up after 40 retries 200 ms apart (about 8 s), and any other step
      // after 20 (about 4 s). Giving up moves to the next step with a fresh count.
      const int limit = isMenuBarStep ? kMenuBarRetryLimit : kRetryLimit;
      if (retryCount >= limit) {
        log(QStringLiteral("Anchor resolution failed after retries at index %1, skipping step.").arg(index));
        showStep(index + 1, chain, 0);
        return;
      }
      log(QStringLiteral("Anchor missing/invalid at index %1, scheduling retry %2/%3...")
              .arg(index)
              .arg(retryCount + 1)
              .arg(limit));
      scheduleStep(index, chain, kRetryInterval, retryCount + 1);
      return;
    }
  }

  // One flag per shown step, shared by its three callbacks, tells the dismiss callback that Next
  // or Back has already moved on.
  const auto stepAdvanced = std::make_shared<bool>(false);
  const platform::Millis initialDelay =
      std::max(chain->initialDelay.value_or(kDefaultInitialDelay), platform::Millis(0));
  // The delay applies only before the chain's first tooltip; returning to step 0 later shows at
  // once.
  if (index == 0 && !chainFirstTooltipShown_.contains(chainID) && initialDelay > platform::Millis(0)) {
    QPointer<TooltipChainManager> self(this);
    // `presentStep` checks that the chain is still active when this deferred call runs.
    services_.scheduler->after(initialDelay, [self, index, chain, resolution, stepAdvanced] {
      if (self) self->presentStep(index, chain, resolution, stepAdvanced);
    });
    return;
  }
  presentStep(index, chain, resolution, stepAdvanced);
}

TooltipArrowEdge TooltipChainManager::menuBarArrowEdge(const TooltipAnchorTarget& anchor) const {
  // The card goes under an item in a bar at the top and over one in a panel at the bottom.
  if (const std::optional<TooltipAnchorGeometry> geometry = anchor.geometry(*services_.screens)) {
    // The screen is chosen by the centre of the anchor's screen rectangle.
    const QPointF centre = geometry->screenRect.center();
    if (const std::optional<platform::ScreenInfo> screen = services_.screens->screenContaining(centre)) {
      // The placement space grows upwards: the lower half has the smaller y.
      if (centre.y() < screen->frame.center().y()) return TooltipArrowEdge::top;
    }
  }
  // Without geometry or a screen, the card goes under the item.
  return TooltipArrowEdge::bottom;
}

void TooltipChainManager::scheduleStep(int index, const std::shared_ptr<const Chain>& chain, platform::Millis delay,
                                       int retryCount) {
  QPointer<TooltipChainManager> self(this);
  services_.scheduler->after(delay, [self, index, chain, retryCount] {
    // A retry or step change queued for an earlier chain is dropped once another chain, or none,
    // is active.
    if (!self || self->activeChainID_ != chain->id) return;
    self->showStep(index, chain, retryCount);
  });
}

void TooltipChainManager::presentStep(int index, const std::shared_ptr<const Chain>& chain,
                                      const Resolution& resolution, const std::shared_ptr<bool>& stepAdvanced) {
  if (activeChainID_ != chain->id) return;
  // The set makes `onFirstTooltipShown` run once per chain and later decides whether the
  // completion event is sent.
  if (!chainFirstTooltipShown_.contains(chain->id)) {
    chainFirstTooltipShown_.insert(chain->id);
    if (chain->onFirstTooltipShown) chain->onFirstTooltipShown();
  }
  TooltipContent content = chain->steps[index];
  // The copy gets its place in the whole tour so the card's counter spans every step.
  content.globalStepIndex = index;
  content.totalGlobalSteps = int(chain->steps.size());
  QPointer<TooltipChainManager> self(this);
  services_.tooltipManager->show(
      content, resolution.arrowEdge, resolution.anchor, chain->attachToParentWindow, resolution.centerOnScreen,
      [self, index, chain, stepAdvanced] {
        if (self) self->advanceToNextStep(index, chain, stepAdvanced);
      },
      [self, index, chain, stepAdvanced] {
        if (self) self->returnToPreviousStep(index, chain, stepAdvanced);
      },
      [self, index, chain, stepAdvanced] {
        if (self) self->handleTooltipDismissed(index, chain, stepAdvanced);
      });
}

void TooltipChainManager::advanceToNextStep(int index, const std::shared_ptr<const Chain>& chain,
                                            const std::shared_ptr<bool>& stepAdvanced) {
  *stepAdvanced = true;
  // The flag set above keeps this tooltip's dismissal from cancelling the chain. Past the last
  // step, `showStep` ends the chain.
  scheduleStep(index + 1, chain, effectiveStepDelay(chain->stepDelay), 0);
}

void TooltipChainManager::returnToPreviousStep(int index, const std::shared_ptr<const Chain>& chain,
                                               const std::shared_ptr<bool>& stepAdvanced) {
  // Back from the first step, or from a chain no longer active, does nothing.
  if (activeChainID_ != chain->id || index == 0) return;
  *stepAdvanced = true;
  // The tooltip is closed here. The flag set just before keeps that dismissal from ending the
  // chain.
  services_.tooltipManager->dismiss();
  scheduleStep(index - 1, chain, effectiveStepDelay(chain->stepDelay), 0);
}

void TooltipChainManager::handleTooltipDismissed(int index, const std::shared_ptr<const Chain>& chain,
                                                 const std::shared_ptr<bool>& stepAdvanced) {
  // A dismissal after Next or Back is part of moving on; any other dismissal of the active chain's
  // tooltip ends it.
  if (activeChainID_ != chain->id || *stepAdvanced) return;
  log(QStringLiteral("Tooltip dismissed at index %1, cancelling chain.").arg(index));
  activeChainID_.reset();
  chainFirstTooltipShown_.remove(chain->id);
  chainNames_.remove(chain->id);
  // No completion event is sent; a stored completion runs in preference to `chain->completion`.
  finishChain(chain->id, chain->completion);
}

}  // namespace zq
