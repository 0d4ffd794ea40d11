/*
 * Gathers every service the feedback form and window use into one object, with the real tooltip
 * manager, tour manager and anchor registry wired to fake platform pieces. Usage events from the
 * reporter that events() builds and from the tour manager land in the same sent list and calls
 * log, so a test sees one ordered record of events, tooltip dismissals and tour ends. Construction
 * adds the screen and publishes the registry as the shared one; destruction withdraws it after
 * dismissing any tooltip. Everything events() and services() hand out points into the fixture and
 * must not outlive it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/backend/UsageEventReporter.h"
#include "app/feedback/SendFeedbackWindowServices.h"
#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipManager.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/QtPrinters.h"

namespace zq::feedbacktest {

// The form's and the window's neighbours as fakes on virtual time: usage events recorded with the
// host the workspace has in front (tour events too), the real guided-tooltip manager, tour runner
// and anchor registry (shared while the fixture lives, as the application shares its own), one
// 1280 × 800 screen.
struct FeedbackFixture {
  // One usage event as recorded: its name and properties with the host bundle id and host name
  // passed along with it.
  struct Event {
    QString name;
    QMap<QString, QString> properties;
    std::optional<QString> hostBundleId;
    std::optional<QString> hostName;
  };

  FeedbackFixture() {
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 770));
    // The constructor body runs after every member is built, so anchors already exists when it
    // becomes the shared registry.
    TooltipAnchorRegistry::setShared(&anchors);
  }
  ~FeedbackFixture() {
    // The destructor body runs before the members are destroyed, so the tooltip is dismissed and
    // the shared pointer cleared while tooltips and anchors still exist; then widgets queued with
    // deleteLater are deleted.
    tooltips.dismiss();
    TooltipAnchorRegistry::setShared(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The person works in this application (pid 0: none in front).
  void putInFront(qint64 pid, const QString& bundleId, const QString& name) {
    platform::RunningApplication app;
    app.processIdentifier = pid;
    app.bundleIdentifier = bundleId;
    app.localizedName = name;
    // Added and then brought to front, so the host lookups in events() find it as the frontmost
    // application.
    workspace.addApplication(app);
    workspace.bringToFront(pid);
  }

  UsageEventReporter events() {
    // Three callbacks capturing this: where an event is recorded, which host is in front, and what
    // that host is called.
    return UsageEventReporter(
        [this](const QString& name, const QMap<QString, QString>& properties, const std::optional<QString>& host,
               const std::optional<QString>& hostName) {
          sent.push_back({name, properties, host, hostName});
          calls << QStringLiteral("event ") + name;
        },
        [this]() -> std::optional<QString> {
          const std::optional<platform::RunningApplication> front = workspace.frontmostApplication();
          // No front application, or one whose bundle id is empty, gives no host.
          if (!front || front->bundleIdentifier.isEmpty()) return std::nullopt;
          return front->bundleIdentifier;
        },
        [this](const QString& id) {
          for (const platform::RunningApplication& app : workspace.runningApplications()) {
            // Uses the name of a running application with that id and a non-empty name, and falls
            // back to the id itself.
            if (app.bundleIdentifier == id && !app.localizedName.isEmpty()) return app.localizedName;
          }
          return id;
        });
  }

  // Shows a one-page guided tooltip centred on the screen; answers whether it is on screen.
  bool showTooltip() {
    TooltipContent content;
    content.pages = {
        TooltipPage{QUuid::createUuid(), QStringLiteral("Tip"), QStringLiteral("A guided tooltip."), std::nullopt}};
    // The dismissal callback counts in tooltipDismissals and logs to calls, so tests can order it
    // against events.
    tooltips.show(content, TooltipArrowEdge::leading, TooltipAnchorTarget(), false, true, {}, {}, [this] {
      ++tooltipDismissals;
      calls << QStringLiteral("tooltip dismissed");
    });
    // Read straight after show, without letting virtual time pass.
    return tooltips.isPresented();
  }

  // Starts a tour of one unanchored page, not the form's, whose end is recorded.
  void startOtherTour() {
    TooltipContent content;
    content.pages = {
        TooltipPage{QUuid::createUuid(), QStringLiteral("Other"), QStringLiteral("Another tour."), std::nullopt}};
    TooltipChainManager::Options options;
    options.name = QStringLiteral("Other Flow");
    options.completion = [this] { calls << QStringLiteral("other tour ended"); };
    // Its completion appends "other tour ended" to calls.
    chains.startChain({content}, std::move(options));
  }
  // Lets virtual time pass and the posted work run.
  void advance(platform::Millis by) {
    // Timers due within the span fire first, then queued events run, then widgets scheduled for
    // deletion go, so a test sees the state after all three.
    platform.scheduler.advance(by);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // "Send Feedback 1 / 2" while a guided tooltip shows, empty otherwise.
  QString shownTooltip() const {
    // Empty while nothing is presented; otherwise the card is dereferenced and must exist.
    if (!tooltips.isPresented()) return {};
    const TooltipPopoverView* card = tooltips.popoverView();
    // The title, a space and the page counter, for example "Send Feedback 1 / 2".
    return card->titleLabel()->text() + QLatin1Char(' ') +
           TooltipPopoverView::counterText(card->content(), card->currentPageIndex());
  }

  SendFeedbackWindowServices services() {
    SendFeedbackWindowServices s;
    s.scheduler = &platform.scheduler;
    s.notifications = &platform.notifications;
    s.screens = &screens;
    s.panels = &panels;
    s.inputMonitor = &inputMonitor;
    s.workspace = &workspace;
    s.activationPolicy = &activationPolicy;
    // A fresh reporter that writes into sent and calls, like the tour manager's callback.
    s.events = events();
    s.tooltipManager = &tooltips;
    s.chainManager = &chains;
    return s;
  }

  QStringList eventNames() const {
    QStringList names;
    for (const Event& e : sent) names << e.name;
    return names;
  }

  platform::testing::TestPlatform platform;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  platform::testing::FakeInputMonitor inputMonitor;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeActivationPolicy activationPolicy;
  // Declared after the fakes it is given, since members are built in declaration order.
  TooltipManager tooltips{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  int tooltipDismissals = 0;
  TooltipAnchorRegistry anchors;
  // Built after tooltips and anchors, which it takes; its event callback matches the one in
  // events(), so tour events share the same log.
  TooltipChainManager chains{{&platform.scheduler, &screens, &tooltips, &anchors,
                              [this](const QString& name, const QMap<QString, QString>& properties,
                                     const std::optional<QString>& host, const std::optional<QString>& hostName) {
                                sent.push_back({name, properties, host, hostName});
                                calls << QStringLiteral("event ") + name;
                              }}};
  // Every usage event from the reporter or the tour manager, in the order it arrived.
  std::vector<Event> sent;
  // Event names, tooltip dismissals, tour ends and the tests' own entries, in order.
  QStringList calls;
};

}  // namespace zq::feedbacktest
