/*
 * Shared fixture for the status menu tests. It wires a handler target that records calls, fake
 * platform pieces, tooltip managers and services into a StatusMenuController, and offers helpers
 * that flatten a QMenu into one text row per item. The services read the fixture's own fields
 * through lambdas, so a test can change offline, telemetry, traits, desired traits or destinations
 * after setUp and see the change at the next opening. setUp must run before menu(), which
 * dereferences the controller.
 */
#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QWidgetAction>
#include <memory>

#include "app/shell/MenuHeaderItemView.h"
#include "app/shell/OfflineErrorMenuItemView.h"
#include "app/shell/StatusMenu.h"
#include "app/shell/StatusMenuBuilder.h"
#include "app/shell/StatusMenuController.h"
#include "app/shell/StatusMenuTarget.h"
#include "app/tooltips/TooltipAnchorRegistry.h"
#include "app/tooltips/TooltipChainManager.h"
#include "app/tooltips/TooltipManager.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/FakeStatusItem.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::statusmenutest {

// Records every handler call as "<handler> <item title>".
class RecordingTarget final : public StatusMenuTarget {
 public:
  // Each call appends "<handler> <sender text>", with empty text for a null sender, so tests can
  // compare the exact order of calls.
  QStringList calls;
  // Optional hook run after handleToggleTrait has recorded its call, used to rebuild the menu from
  // inside an item's own signal.
  std::function<void(QAction*)> onToggleTrait;

// Generates one recording override per handler. The stringised name matches the action's handler
// property, which is what lets the trigger test build its expected calls from the menu itself.
#define ZQ_RECORD(name) \
  void name(QAction* sender) override { calls << QStringLiteral(#name " ") + (sender ? sender->text() : QString()); }
  ZQ_RECORD(handlePolishSelectedText)
  ZQ_RECORD(handleFastPolish)
  ZQ_RECORD(handleOpenSendFeedback)
  ZQ_RECORD(handleOpenActivityWindow)
  ZQ_RECORD(handleOpenHotkeySettings)
  ZQ_RECORD(handleOpenPrivacyPolicy)
  ZQ_RECORD(handleOpenTerms)
  ZQ_RECORD(handleQuitApp)
  ZQ_RECORD(handleOpenOnboarding)
  ZQ_RECORD(handleOpenBundleIDManagement)
  ZQ_RECORD(handleDebugAX)
  ZQ_RECORD(handleClearPolishPopupSnooze)
  ZQ_RECORD(handleShowPostOnboardingTooltips)
  ZQ_RECORD(handleShowActionMenuTooltips)
  ZQ_RECORD(handleShowOnboardingStep5Tooltips)
  ZQ_RECORD(handleShowDesiredWritingTraitsTooltips)
  ZQ_RECORD(handleToggleGlobalShortcuts)
  ZQ_RECORD(handleToggleLocalTelemetryReporting)
  ZQ_RECORD(handleShareDestination)
  ZQ_RECORD(handleCopyShareLink)
#undef ZQ_RECORD
  void handleToggleTrait(QAction* sender) override {
    calls << QStringLiteral("handleToggleTrait ") + sender->text();
    if (onToggleTrait) onToggleTrait(sender);
  }
};

// A status item, its menu and everything the menu reads, as fakes.
struct StatusMenuFixture {
  platform::testing::TestPlatform platform;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeStatusItem statusItem;
  RecordingTarget target;
  platform::testing::FakeScreens screens;
  platform::testing::FakePanels panels;
  // Declared after platform, screens and panels because its initialiser takes their addresses, and
  // members are initialised in declaration order.
  TooltipManager tooltipManager{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  TooltipAnchorRegistry tooltipAnchors;
  // Needs tooltipManager and tooltipAnchors, declared just above, to exist already.
  TooltipChainManager tooltipChainManager{{&platform.scheduler, &screens, &tooltipManager, &tooltipAnchors, {}, {}}};
  StatusMenuServices services;
  // Null until setUp; each setUp replaces it with a new controller over the services as they are
  // at that moment.
  std::unique_ptr<StatusMenuController> controller;

  StatusMenuFixture() {
    // A single 1280×800 screen; a tour card with no anchor is centred on it at x 640.
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1280, 800));
    services.statusItem = &statusItem;
    services.shortVersion = QStringLiteral("1.4.2");
    services.buildNumber = QStringLiteral("57");
    services.productSiteAddress = QStringLiteral("https://zenquill.example/");
    services.shortcuts = [] { return HotkeyConfigurationService::defaultShortcuts(); };
    // These lambdas capture this, so the fixture must stay where it is while a controller can call
    // them.
    services.isOffline = [this] { return offline; };
    services.isTelemetryEnabled = [this] { return telemetry; };
    services.orderedTraits = [this] { return traits; };
    services.desiredTraitIDs = [this] { return desired; };
    services.shareDestinations = [this] { return destinations; };
  }

  // Builds the controller over the services as they are now and sets the item up.
  StatusMenuController& setUp() {
    StatusMenuController::Collaborators c;
    c.target = &target;
    c.preferences = &platform.preferences;
    c.workspace = &workspace;
    c.notifications = &platform.notifications;
    c.tooltipManager = &tooltipManager;
    c.tooltipChainManager = &tooltipChainManager;
    c.tooltipAnchors = &tooltipAnchors;
    controller = std::make_unique<StatusMenuController>(services, c);
    controller->setupStatusItem();
    return *controller;
  }

  StatusMenu& menu() { return *controller->menu(); }

  bool offline = false;
  bool telemetry = true;
  std::vector<StatusMenuServices::Trait> traits;
  std::set<QString> desired;
  QList<MessagingShareService::Destination> destinations;
};

// The item's title as shown, without the shortcut column or mnemonic escapes.
inline QString visibleTitle(const QAction& action) {
  // Keeps the part before the first tab and unescapes "&&". For example, "Terms &&
  // Conditions\tCtrl+T" becomes "Terms & Conditions".
  return action.text().section(QLatin1Char('\t'), 0, 0).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The submenu an item opens, found by its visible title.
inline QMenu* submenu(QMenu& menu, const QString& title) {
  for (QAction* action : menu.actions()) {
    // Matches only items that open a submenu, so a plain item with the same title is skipped;
    // gives nullptr when nothing matches.
    if (visibleTitle(*action) == title && action->menu<QMenu*>()) return action->menu<QMenu*>();
  }
  return nullptr;
}

// One line per item: what a person sees and what the item does.
inline QStringList describe(QMenu& menu) {
  QStringList rows;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      rows << QStringLiteral("---");
      continue;
    }
    // Widget rows carry no title of their own, so header and offline notice are described from
    // their views; any other widget is just "[widget]".
    if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
      QWidget* widget = widgetAction->defaultWidget();
      if (auto* header = qobject_cast<MenuHeaderItemView*>(widget)) {
        rows << QStringLiteral("[header] ") + header->title() + QLatin1Char(' ') + header->subtitle();
      } else if (auto* offline = qobject_cast<OfflineErrorMenuItemView*>(widget)) {
        rows << QStringLiteral("[offline] ") + offline->message();
      } else {
        rows << QStringLiteral("[widget]");
      }
      continue;
    }
    QString row = visibleTitle(*action);
    const QString symbol = action->property(StatusMenuBuilder::kSymbolProperty).toString();
    // "(none)" marks a symbol name whose icon did not load; an icon without a symbol name is shown
    // as " icon" instead.
    if (!symbol.isEmpty()) row += QStringLiteral(" sym=") + symbol + (action->icon().isNull() ? "(none)" : "");
    if (symbol.isEmpty() && !action->icon().isNull()) row += QStringLiteral(" icon");
    const QString handler = action->property(StatusMenuBuilder::kHandlerProperty).toString();
    if (!handler.isEmpty()) row += QStringLiteral(" -> ") + handler;
    if (action->menu<QMenu*>()) row += QStringLiteral(" submenu=") + action->menu<QMenu*>()->title();
    if (action->isCheckable()) row += action->isChecked() ? QStringLiteral(" on") : QStringLiteral(" off");
    // Qt disables hidden items by itself; only a visible disabled item says something.
    if (action->isVisible() && !action->isEnabled()) row += QStringLiteral(" disabled");
    if (!action->isVisible()) row += QStringLiteral(" hidden");
    // Per-item data, such as a trait or destination id, is shown so tests can tell which item a
    // shared handler acts on.
    if (action->data().isValid()) row += QStringLiteral(" data=") + action->data().toString();
    const QVariant key = action->property(StatusMenuBuilder::kKeyEquivalentProperty);
    if (key.isValid()) {
      // The mask is printed in hex and "shows" is the text after the tab, giving rows like "key=x
      // mask=0x… shows=Super+Shift+X".
      row += QStringLiteral(" key=") + key.toString() + QStringLiteral(" mask=0x") +
             QString::number(action->property(StatusMenuBuilder::kKeyEquivalentMaskProperty).toULongLong(), 16) +
             QStringLiteral(" shows=") + action->text().section(QLatin1Char('\t'), 1);
    }
    rows << row;
  }
  return rows;
}

}  // namespace zq::statusmenutest
