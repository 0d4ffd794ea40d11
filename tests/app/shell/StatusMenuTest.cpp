/*
 * Checks the menu that StatusMenuController builds through the fixture. describe turns each menu
 * into text rows, so item order, symbols, handlers, check states, visibility and key equivalents
 * are compared in one go. Tests cover states read at each opening, the offline notice from a
 * network monitor, key equivalents, the header subtitle and click, handlers receiving their own
 * action, rebuilding inside a signal, tray placement, the Super+F11 toggle, and dismissal of
 * submenus, tooltips and tours. A separate suite checks StatusMenuPlacement::topLeft on its own.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QNetworkAccessManager>
#include <QTest>

#include "app/actionmenu/ActionMenuNotificationNames.h"
#include "app/backend/NetworkStatusMonitor.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/DeveloperToolsToggleFilter.h"
#include "app/tooltips/TooltipButton.h"
#include "app/tooltips/TooltipFlowContent.h"
#include "app/tooltips/TooltipWindow.h"
#include "platform/testing/FakeNetworkPath.h"
#include "tests/app/shell/StatusMenuFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq::statusmenutest {
namespace {

using testsupport::StdoutCapture;

// Row lists compared as text, so a failure shows both menus readably.
std::string text(const QStringList& rows) { return rows.join(QLatin1Char('\n')).toStdString(); }

// The single line expected each time the menu is dismissed, whether by a second click or by
// dismissAllSubmenus.
const QString kClosedLine = QStringLiteral("[ZQ-Mac] Action Menu closed — dismissing all submenus");

// An 18×18 solid pixmap gives the destination an icon; without one the row gets no " icon" suffix,
// as the share rows below expect.
MessagingShareService::Destination destination(const QString& id, const QString& name, bool withIcon) {
  MessagingShareService::Destination d;
  d.id = id;
  d.displayName = name;
  if (withIcon) {
    QPixmap image(18, 18);
    image.fill(Qt::darkGreen);
    d.iconImage = QIcon(image);
  }
  return d;
}

class StatusMenuTest : public ::testing::Test {
 protected:
  StatusMenuFixture f;
};

// setUp alone builds the menu; Developer Tools starts hidden until Super+F11 is pressed while the
// menu is open.
TEST_F(StatusMenuTest, MainMenuOnlineWithTheDefaultBindings) {
  f.setUp();
  EXPECT_EQ(text(describe(f.menu())),
            text((QStringList{
                "[header] Zenquill v1.4.2.57",
                "---",
                "Polish Selected Text sym=wand.and.stars -> handlePolishSelectedText key=x mask=0x120000 "
                "shows=Super+Shift+X",
                "Fast Polish sym=wand.and.rays -> handleFastPolish key=c mask=0x120000 shows=Super+Shift+C",
                "Send Feedback sym=paperplane -> handleOpenSendFeedback",
                "More sym=ellipsis submenu=More",
                "Developer Tools sym=hammer submenu=Developer Tools hidden",
            })));
  EXPECT_EQ(f.menu().title(), "Zenquill");
}

TEST_F(StatusMenuTest, SubmenusListEveryItemInOrder) {
  // Traits, telemetry and the paused-shortcuts preference are set before setUp, so the first build
  // already shows pause on and telemetry off.
  f.traits = {{"concise", "Concise"}, {"friendly", "Friendly"}, {"formal", "Formal"}};
  f.desired = {"friendly", "formal"};
  f.telemetry = false;
  f.platform.preferences.setBool(AppDelegate::kGlobalShortcutsPausedKey, true);
  f.setUp();
  QMenu* more = submenu(f.menu(), "More");
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(text(describe(*more)), text((QStringList{
                                       "Open Zenquill App sym=rectangle.stack -> handleOpenActivityWindow",
                                       "---",
                                       "Privacy Policy sym=shield -> handleOpenPrivacyPolicy",
                                       "Terms & Conditions sym=doc.text -> handleOpenTerms",
                                       "Quit Zenquill sym=power -> handleQuitApp",
                                   })));
  QMenu* tools = submenu(f.menu(), "Developer Tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(
      text(describe(*tools)),
      text((QStringList{
          "Desired Writing Traits sym=text.alignleft submenu=Desired Writing Traits",
          "---",
          "Keyboard Shortcuts sym=keyboard -> handleOpenHotkeySettings",
          "Share With Friends sym=square.and.arrow.up submenu=Share With Friends",
          "---",
          "Pause Global Shortcuts sym=pause.fill -> handleToggleGlobalShortcuts on",
          "Local Telemetry Reporting sym=dot.radiowaves.left.and.right -> handleToggleLocalTelemetryReporting off",
          "Open Onboarding sym=sparkles -> handleOpenOnboarding",
          "---",
          "BundleID Strategies sym=list.bullet.rectangle -> handleOpenBundleIDManagement",
          "Debug AX sym=magnifyingglass -> handleDebugAX",
          "Polish Popup: Clear Snooze sym=sparkles -> handleClearPolishPopupSnooze",
          "---",
          "Tooltips sym=lightbulb submenu=Tooltips",
      })));
  // Check state follows desired: concise is not desired and shows off, friendly and formal show
  // on, and each row's data is its trait id.
  EXPECT_EQ(text(describe(*submenu(*tools, "Desired Writing Traits"))),
            text((QStringList{"Concise -> handleToggleTrait off data=concise",
                              "Friendly -> handleToggleTrait on data=friendly",
                              "Formal -> handleToggleTrait on data=formal"})));
  EXPECT_EQ(text(describe(*submenu(*tools, "Tooltips"))),
            text((QStringList{"Post-Onboarding -> handleShowPostOnboardingTooltips",
                              "Action Menu -> handleShowActionMenuTooltips",
                              "Onboarding Step 5 -> handleShowOnboardingStep5Tooltips",
                              "Desired Writing Traits -> handleShowDesiredWritingTraitsTooltips"})));
  // With no destinations only Copy Link is left, with no separator above it.
  EXPECT_EQ(text(describe(*submenu(*tools, "Share With Friends"))),
            text(QStringList{"Copy Link sym=doc.on.doc -> handleCopyShareLink"}));
}

TEST_F(StatusMenuTest, StatesFollowTheMomentOfOpening) {
  f.setUp();
  // Nothing in the catalogue, two destinations, preferences flipped after set-up.
  f.destinations = {destination("whatsapp", "WhatsApp", true), destination("mail", "Mail", false)};
  f.platform.preferences.setBool(AppDelegate::kGlobalShortcutsPausedKey, false);
  f.telemetry = true;
  // performClick rebuilds from the current values. No traits gives one disabled placeholder, and
  // the share list gains two destinations and a separator before Copy Link.
  f.controller->performClick();
  QMenu* tools = submenu(f.menu(), "Developer Tools");
  EXPECT_EQ(text(describe(*submenu(*tools, "Desired Writing Traits"))),
            text(QStringList{"No traits available disabled"}));
  EXPECT_EQ(text(describe(*submenu(*tools, "Share With Friends"))),
            text((QStringList{"WhatsApp icon -> handleShareDestination data=whatsapp",
                              "Mail -> handleShareDestination data=mail", "---",
                              "Copy Link sym=doc.on.doc -> handleCopyShareLink"})));
  const QStringList rows = describe(*tools);
  EXPECT_TRUE(rows.contains("Pause Global Shortcuts sym=pause.fill -> handleToggleGlobalShortcuts off"));
  EXPECT_TRUE(rows.contains(
      "Local Telemetry Reporting sym=dot.radiowaves.left.and.right -> handleToggleLocalTelemetryReporting on"));
  // Closes the menu opened above, so the test ends with nothing shown.
  f.controller->cancelMenuTracking();
}

TEST_F(StatusMenuTest, OfflineNoticeFollowsTheNetworkMonitorAtEachOpening) {
  platform::testing::FakeNetworkPath path;
  QNetworkAccessManager network;
  NetworkStatusMonitor monitor(f.platform.scheduler, path, network, [] { return QUrl(); });
  // The fixture's flag is replaced before setUp, so every build asks the monitor; row 1 is the
  // separator under the header when online and the offline notice when offline.
  f.services.isOffline = [&monitor] { return monitor.isOfflineNow(); };
  f.setUp();
  EXPECT_EQ(describe(f.menu()).at(1), "---");

  // Flipping the path shows nothing until the next performClick, which asks isOfflineNow again.
  monitor.setPathOnline(false);
  f.controller->performClick();
  EXPECT_EQ(describe(f.menu()).at(1), "[offline] You're offline. Check your connection to polish your writing.");
  f.controller->cancelMenuTracking();

  monitor.setPathOnline(true);
  f.controller->performClick();
  EXPECT_EQ(describe(f.menu()).at(1), "---");
  f.controller->cancelMenuTracking();
}

TEST_F(StatusMenuTest, KeyEquivalentsMirrorTheBindings) {
  struct Case {
    const char* name;
    std::optional<KeyboardShortcut> binding;
    std::optional<QString> key;
    uint64_t mask;
    QString label;
  };
  const uint64_t commandShift = KeyboardShortcut::kCommand | KeyboardShortcut::kShift;
  // The character is trimmed and lowercased (" C " gives "c"), and the mask keeps only modifier
  // bits. A binding without a character falls back to a key symbol: the return key gives the arrow
  // with label Super+Return, while space gives no key equivalent.
  const std::vector<Case> cases{
      {"default polish", KeyboardShortcut{7, commandShift, QStringLiteral("X")}, "x", commandShift, "Super+Shift+X"},
      {"character trimmed", KeyboardShortcut{8, KeyboardShortcut::kControl, QStringLiteral(" C ")}, "c",
       KeyboardShortcut::kControl, "Ctrl+C"},
      // Caps lock (0x10000) and function (0x800000) bits are dropped from the mask.
      {"other flags dropped", KeyboardShortcut{7, commandShift | 0x10000 | 0x800000, QStringLiteral("X")}, "x",
       commandShift, "Super+Shift+X"},
      {"no character, return key", KeyboardShortcut{36, KeyboardShortcut::kCommand, std::nullopt},
       QStringLiteral("\u21A9"), KeyboardShortcut::kCommand, "Super+Return"},
      // A blank character is no key, and its untrimmed display name is longer than one character.
      {"blank character", KeyboardShortcut{36, KeyboardShortcut::kCommand, QStringLiteral("  ")}, std::nullopt, 0, ""},
      {"no character, space", KeyboardShortcut{49, commandShift, std::nullopt}, std::nullopt, 0, ""},
      {"no binding", std::nullopt, std::nullopt, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // keyEquivalent gives nothing for no binding, a blank character or a key with no one-character
    // symbol; otherwise it gives key, masked modifiers and label.
    const auto key = StatusMenuBuilder::keyEquivalent(c.binding);
    ASSERT_EQ(key.has_value(), c.key.has_value());
    if (!key) continue;
    EXPECT_EQ(key->key, *c.key);
    EXPECT_EQ(key->modifierMask, c.mask);
    EXPECT_EQ(key->label, c.label);
  }

  // In the menu: a missing binding shows nothing and no Qt shortcut is ever registered.
  f.services.shortcuts = [] {
    HotkeyConfigurationService::Table table;
    table[ActionType::instantRewrite] = KeyboardShortcut{49, KeyboardShortcut::kCommand, std::nullopt};
    return table;
  };
  // The table holds one binding that has no key equivalent, so neither polish row gets a key
  // suffix.
  f.setUp();
  const QStringList rows = describe(f.menu());
  EXPECT_EQ(rows.at(2), "Polish Selected Text sym=wand.and.stars -> handlePolishSelectedText");
  EXPECT_EQ(rows.at(3), "Fast Polish sym=wand.and.rays -> handleFastPolish");
  // The key is shown only in the text after the tab; no action has a QAction shortcut, so the menu
  // never fires on those keys.
  for (QAction* action : f.menu().actions()) EXPECT_TRUE(action->shortcut().isEmpty());
}

TEST_F(StatusMenuTest, HeaderSubtitleFromVersionAndBuild) {
  struct Case {
    QString version;
    QString build;
    QString subtitle;
  };
  // Version and build are trimmed. A blank build is dropped ("v1.4.2"), a blank version leaves
  // just the build ("v57"), and when both are blank the subtitle falls back to "v0.0.0".
  for (const Case& c : std::vector<Case>{{"1.4.2", "57", "v1.4.2.57"},
                                         {" 1.4.2\n", "   ", "v1.4.2"},
                                         {"", "57", "v57"},
                                         {"", "", "v0.0.0"},
                                         {" ", "\t", "v0.0.0"}}) {
    // A fresh fixture per case, since the services are read when setUp builds the menu.
    StatusMenuFixture g;
    g.services.shortVersion = c.version;
    g.services.buildNumber = c.build;
    g.setUp();
    EXPECT_EQ(describe(g.menu()).at(0), "[header] Zenquill " + c.subtitle) << c.version.toStdString();
  }
}

TEST_F(StatusMenuTest, HeaderClickOpensTheProductSiteAndLeavesTheMenuOpen) {
  f.setUp();
  f.controller->performClick();
  auto* header =
      qobject_cast<MenuHeaderItemView*>(qobject_cast<QWidgetAction*>(f.menu().actions().at(0))->defaultWidget());
  ASSERT_NE(header, nullptr);
  // Press and release at (100,12), inside the 260×24 header row.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 12), header->mapToGlobal(QPointF(100, 12)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 12), header->mapToGlobal(QPointF(100, 12)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(header, &press);
  QApplication::sendEvent(header, &release);
  // The click opens the product site through the workspace, keeps the menu open and calls no
  // handler.
  EXPECT_EQ(f.workspace.openedURLs(), QList<QUrl>{QUrl("https://zenquill.example/")});
  EXPECT_TRUE(f.menu().isVisible());
  EXPECT_TRUE(f.target.calls.isEmpty());
  f.controller->cancelMenuTracking();

  // An address that does not parse opens nothing.
  StatusMenuFixture g;
  g.services.productSiteAddress = QStringLiteral("not an address");
  g.setUp();
  g.controller->performClick();
  auto* other =
      qobject_cast<MenuHeaderItemView*>(qobject_cast<QWidgetAction*>(g.menu().actions().at(0))->defaultWidget());
  QApplication::sendEvent(other, &press);
  EXPECT_TRUE(g.workspace.openedURLs().isEmpty());
  g.controller->cancelMenuTracking();
}

TEST_F(StatusMenuTest, EveryItemCallsItsHandlerWithItselfAsSender) {
  f.traits = {{"concise", "Concise"}};
  f.destinations = {destination("slack", "Slack", false)};
  f.setUp();
  QStringList expected;
  // Walks submenus depth-first and triggers each action that has a handler property, recording the
  // expected call in menu order; submenu rows and rows with no handler are skipped.
  std::function<void(QMenu&)> triggerAll = [&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (QMenu* sub = action->menu<QMenu*>()) {
        triggerAll(*sub);
        continue;
      }
      const QString handler = action->property(StatusMenuBuilder::kHandlerProperty).toString();
      if (handler.isEmpty()) continue;
      expected << handler + QLatin1Char(' ') + action->text();
      action->trigger();
    }
  };
  triggerAll(f.menu());
  EXPECT_EQ(f.target.calls, expected);
  // 3 main rows, 4 in More, 7 in Developer Tools, 1 trait, 4 tooltip rows, and one destination
  // plus Copy Link make 21.
  EXPECT_EQ(expected.size(), 21);
}

TEST_F(StatusMenuTest, RebuildingInsideAnItemsOwnSignalIsSafe) {
  f.traits = {{"concise", "Concise"}};
  f.setUp();
  // The hook rebuilds the whole menu while the trait item's triggered signal is still being
  // delivered.
  f.target.onToggleTrait = [this](QAction*) { f.controller->buildActionMenu(); };
  QPointer<QMenu> traits = submenu(*submenu(f.menu(), "Developer Tools"), "Desired Writing Traits");
  QPointer<QAction> item = traits->actions().at(0);
  item->trigger();
  // The old item and its menus stay alive until the event loop gets back, then go.
  EXPECT_FALSE(item.isNull());
  // Flushing deferred deletes removes the old item and its submenu only now, so they were
  // scheduled for deferred deletion rather than destroyed during the signal.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(item.isNull());
  EXPECT_TRUE(traits.isNull());
  // The rebuilt main menu has its 7 rows: header, separator, three actions, More and Developer
  // Tools.
  EXPECT_EQ(describe(f.menu()).size(), 7);
}

TEST_F(StatusMenuTest, SetUpGivesTheIconToolTipAndTourAnchor) {
  f.statusItem.geometry = QRect(700, 0, 24, 24);
  f.setUp();
  EXPECT_FALSE(f.statusItem.icon().isNull());
  EXPECT_EQ(f.statusItem.toolTip(), "Polish selected text");
  EXPECT_EQ(f.statusItem.showCount(), 1);
  // setUp registers the icon as the tour anchor. Its target reads the status item's geometry when
  // asked, so resetting the geometry below turns the same target off screen.
  const std::optional<TooltipAnchorData> anchor = f.tooltipAnchors.lookup(TooltipAnchorID::menuBarStatusItem);
  ASSERT_TRUE(anchor);
  const TooltipAnchorTarget target = anchor->viewBox->target();
  EXPECT_TRUE(target.isOnScreen());
  EXPECT_EQ(target.geometry(f.screens)->windowRect, QRectF(700, 0, 24, 24));
  // A tray that stops telling where the icon is: the anchor is off screen.
  f.statusItem.geometry.reset();
  EXPECT_FALSE(target.isOnScreen());

  // Without a tray: one line telling when the menu will appear.
  StatusMenuFixture g;
  // With no tray, setUp still shows the item once and logs one line.
  g.statusItem.trayAvailable = false;
  StdoutCapture out;
  g.setUp();
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac] No system tray yet; the Zenquill menu appears once a tray is running"});
  EXPECT_EQ(g.statusItem.showCount(), 1);
}

// The tours find the icon through the tray's geometry: below an icon in the upper half of its
// screen, above one in the lower half (a bottom panel); without a geometry the first step is centred
// and a later one waits for the icon as long as the status item's retries allow.
TEST_F(StatusMenuTest, ToursPointAtTheIconFromEitherHalfOfTheScreenOrWaitForIt) {
  // Screens are handed to the services so tours place cards against the fake 1280×800 screen.
  f.services.screens = &f.screens;
  f.setUp();
  TooltipChainManager::Options tour;
  tour.initialDelay = platform::Millis(0);
  const struct {
    const char* name;
    QRect icon;
    TooltipArrowEdge edge;
  } rows[] = {
      {"top panel", QRect(700, 0, 24, 24), TooltipArrowEdge::bottom},
      {"bottom panel", QRect(700, 776, 24, 24), TooltipArrowEdge::top},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // y 0 lies in the upper half of the 800-pixel screen and y 776 in the lower half. With a
    // bottom edge the card must start at or below the icon's bottom; with a top edge it must end
    // at or above the icon's top.
    f.statusItem.geometry = row.icon;
    f.tooltipChainManager.startChain({tooltipFlowContent(TooltipFlow::postOnboarding)}, tour);
    ASSERT_TRUE(f.tooltipManager.isPresented());
    EXPECT_EQ(f.tooltipManager.currentArrowEdge(), row.edge);
    const QRect card = f.tooltipManager.tooltipWindow()->geometry();
    if (row.edge == TooltipArrowEdge::bottom) {
      EXPECT_GE(card.top(), row.icon.bottom());
    } else {
      EXPECT_LE(card.bottom(), row.icon.top());
    }
  }

  f.statusItem.geometry.reset();
  // Two copies of the post-onboarding pages, so the chain has a step at index 1 that also needs
  // the missing anchor.
  TooltipContent twice = tooltipFlowContent(TooltipFlow::postOnboarding);
  twice.pages.append(tooltipFlowContent(TooltipFlow::postOnboarding).pages);
  StdoutCapture out;
  f.tooltipChainManager.startChain({twice}, tour);
  const bool presented = f.tooltipManager.isPresented();
  const QRect centred = presented ? f.tooltipManager.tooltipWindow()->geometry() : QRect();
  // The primary button moves to the second step, which then waits for the anchor.
  if (presented) QTest::mouseClick(f.tooltipManager.popoverView()->primaryButton(), Qt::LeftButton);
  // 90 steps of 100 ms move the fake clock 9 seconds. The checks expect the retries to run out in
  // that span: 40 retry lines, one skipped step and no active chain.
  for (int i = 0; i < 90; ++i) f.platform.scheduler.advance(platform::Millis(100));
  const QStringList lines = out.lines();
  ASSERT_TRUE(presented);
  // Centred on the 1280-wide screen: x 640 within one pixel.
  EXPECT_NEAR(centred.center().x(), 640, 1) << "centred";
  EXPECT_TRUE(
      lines.contains("[ZQ-Mac][TooltipChain] Anchor menuBarStatusItem view found but not in window (retry: 0)."));
  EXPECT_EQ(lines.filter("scheduling retry").size(), 40);
  EXPECT_TRUE(lines.contains("[ZQ-Mac][TooltipChain] Anchor missing/invalid at index 1, scheduling retry 40/40..."));
  EXPECT_EQ(lines.filter("skipping step").size(), 1);
  EXPECT_FALSE(f.tooltipChainManager.activeChainID());
}

TEST_F(StatusMenuTest, IconChainTakesTheFirstImageThatLoads) {
  // The shipped candidates load, and a missing path is passed over for the next one. When nothing
  // loads, the result is still an 18×18 image that is fully transparent at its centre.
  const QIcon shipped = StatusMenuBuilder::statusItemIconImage(f.services.iconCandidates);
  EXPECT_FALSE(shipped.pixmap(18, 18).isNull());
  const QIcon fallback =
      StatusMenuBuilder::statusItemIconImage({":/zenquill/icons/missing.svg", ":/zenquill/symbols/power.svg"});
  EXPECT_FALSE(fallback.pixmap(18, 18).isNull());
  const QImage empty = StatusMenuBuilder::statusItemIconImage({":/nothing.png"}).pixmap(18, 18).toImage();
  EXPECT_EQ(empty.size(), QSize(18, 18));
  EXPECT_EQ(qAlpha(empty.pixel(9, 9)), 0);
}

TEST_F(StatusMenuTest, ClickPopsTheMenuAtTheIconAndASecondClickClosesIt) {
  f.statusItem.geometry = QRect(700, 0, 24, 24);
  // One 1280×800 screen whose work area starts below a 24-pixel top panel.
  f.services.screenAreas = [] {
    return QList<StatusMenuPlacement::Screen>{{QRect(0, 0, 1280, 800), QRect(0, 24, 1280, 776)}};
  };
  f.setUp();
  f.statusItem.click();
  ASSERT_EQ(f.statusItem.popUps().size(), 1u);
  // At the icon's left edge and just under the panel: (700, 24).
  EXPECT_EQ(f.statusItem.popUps()[0].topLeft, QPoint(700, 24));
  EXPECT_TRUE(f.controller->isMenuOpen());
  EXPECT_TRUE(f.controller->isToggleMonitorInstalled());
  StdoutCapture out;
  // A second click on the open menu closes it instead of popping it up again, so popUps stays at
  // one and the toggle monitor is removed.
  f.statusItem.click();
  EXPECT_FALSE(f.controller->isMenuOpen());
  EXPECT_EQ(f.statusItem.popUps().size(), 1u);
  EXPECT_EQ(out.lines(), QStringList{kClosedLine});
  EXPECT_FALSE(f.controller->isToggleMonitorInstalled());
}

TEST(StatusMenuPlacementTest, PlacesTheMenuNextToTheIconInsideTheScreen) {
  using Screen = StatusMenuPlacement::Screen;
  // one has a 30-pixel panel at the top; bottomPanel has a 40-pixel panel at the bottom.
  const QList<Screen> one{{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)}};
  const QList<Screen> bottomPanel{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
  // A second screen to the right, shorter, with a panel at its top.
  const QList<Screen> two{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)},
                          {QRect(1920, 0, 1280, 1024), QRect(1920, 28, 1280, 996)}};
  const QSize menu(260, 300);
  struct Case {
    const char* name;
    QList<Screen> screens;
    std::optional<QRect> icon;
    QPoint pointer;
    QPoint expected;
  };
  // The menu is 260×300 throughout. Near the right edge, x is 1920−260 = 1660. At the bottom, y is
  // 1040−300 = 740. For an icon at y 900, y is 900−300 = 600. For a pointer at (1900,1070), the
  // menu opens away from the pointer: (1900−260, 1070−300) = (1640, 770).
  const std::vector<Case> cases{
      {"icon at the top: below it", one, QRect(1500, 30, 24, 24), {}, QPoint(1500, 54)},
      {"icon in the panel: below the panel", one, QRect(1500, 3, 24, 24), {}, QPoint(1500, 30)},
      {"icon at the bottom: above it", bottomPanel, QRect(1500, 1050, 24, 24), {}, QPoint(1500, 740)},
      {"near the right edge: kept inside", one, QRect(1900, 3, 20, 24), {}, QPoint(1660, 30)},
      {"near the left edge at the bottom", bottomPanel, QRect(-4, 1050, 24, 24), {}, QPoint(0, 740)},
      {"icon low in a tall free area: above it", one, QRect(1500, 900, 24, 24), {}, QPoint(1500, 600)},
      {"no rectangle: at the pointer", one, std::nullopt, QPoint(400, 500), QPoint(400, 500)},
      {"no rectangle near the corner: opens away", one, std::nullopt, QPoint(1900, 1070), QPoint(1640, 770)},
      {"second screen: its own panel", two, QRect(3150, 2, 22, 22), {}, QPoint(2940, 28)},
      {"pointer on the second screen", two, std::nullopt, QPoint(3000, 900), QPoint(2740, 600)},
      {"pointer off every screen: nearest", two, std::nullopt, QPoint(3400, 1200), QPoint(2940, 724)},
      {"no screen at all: as asked", {}, QRect(10, 10, 20, 20), {}, QPoint(10, 30)},
  };
  // Second screen: 3200−260 = 2940 under its 28-pixel panel. Pointer at (3000,900): 3000−260 =
  // 2740 and 900−300 = 600. Off every screen, the pointer is moved to the nearest screen: y
  // 1024−300 = 724. With no screen, the menu opens below the icon at y 30.
  for (const Case& c : cases) {
    EXPECT_EQ(StatusMenuPlacement::topLeft(menu, c.icon, c.pointer, c.screens), c.expected) << c.name;
  }
  // Taller than the available height: the top stays visible.
  EXPECT_EQ(StatusMenuPlacement::topLeft(QSize(200, 2000), QRect(100, 3, 20, 20), {}, one), QPoint(100, 30));
}

// Key presses as the open menu receives them; a filter on the menu sees what passes on.
class KeySpy : public QObject {
 public:
  QList<int> seen;

 protected:
  // Returns false, so the menu still handles every key; seen lists the keys that got this far.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) seen << static_cast<QKeyEvent*>(event)->key();
    return false;
  }
};

TEST_F(StatusMenuTest, SuperF11TogglesDeveloperToolsWhileTheMenuIsOpen) {
  f.setUp();
  f.controller->performClick();
  ASSERT_TRUE(f.menu().isVisible());
  KeySpy spy;
  f.menu().installEventFilter(&spy);
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&f.menu(), &event);
  };
  QAction* tools = f.controller->developerToolsMenuItem();
  ASSERT_NE(tools, nullptr);
  EXPECT_FALSE(tools->isVisible());

  StdoutCapture out;
  press(Qt::Key_F11, Qt::MetaModifier);
  EXPECT_TRUE(tools->isVisible());
  press(Qt::Key_F11, Qt::MetaModifier | Qt::KeypadModifier);  // other flags do not matter
  EXPECT_FALSE(tools->isVisible());
  EXPECT_TRUE(spy.seen.isEmpty());  // swallowed
  EXPECT_EQ(out.lines(), (QStringList{"[ZQ-Mac] Developer Tools toggle shortcut fired (Super+F11). visible=true",
                                      "[ZQ-Mac] Developer Tools toggle shortcut fired (Super+F11). visible=false"}));

  struct Pass {
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  // Super+F11 with Shift, Ctrl or Alt, plain F11 and Super+F10 are not the toggle, so each reaches
  // the menu.
  for (const Pass& p : std::vector<Pass>{{Qt::Key_F11, Qt::MetaModifier | Qt::ShiftModifier},
                                         {Qt::Key_F11, Qt::MetaModifier | Qt::ControlModifier},
                                         {Qt::Key_F11, Qt::MetaModifier | Qt::AltModifier},
                                         {Qt::Key_F11, Qt::NoModifier},
                                         {Qt::Key_F10, Qt::MetaModifier}}) {
    press(p.key, p.modifiers);
  }
  EXPECT_EQ(spy.seen, (QList<int>{Qt::Key_F11, Qt::Key_F11, Qt::Key_F11, Qt::Key_F11, Qt::Key_F10}));
  EXPECT_FALSE(tools->isVisible());

  // Shown, then the menu closes and opens again: hidden again.
  press(Qt::Key_F11, Qt::MetaModifier);
  EXPECT_TRUE(f.controller->isDeveloperToolsVisibleInCurrentMenuSession());
  f.controller->cancelMenuTracking();
  // Closing removes the key monitor; the next opening starts with Developer Tools hidden again.
  EXPECT_FALSE(f.controller->isToggleMonitorInstalled());
  f.controller->performClick();
  EXPECT_FALSE(f.controller->isDeveloperToolsVisibleInCurrentMenuSession());
  EXPECT_FALSE(f.controller->developerToolsMenuItem()->isVisible());
  f.controller->cancelMenuTracking();

  // Closed: the key is nobody's business.
  EXPECT_FALSE(DeveloperToolsToggleFilter::isToggle(Qt::Key_F12, Qt::MetaModifier));
}

TEST_F(StatusMenuTest, NestedDismissRunsOnceAndGuidedTooltipsWorkAfterwards) {
  f.setUp();
  f.controller->performClick();
  ASSERT_TRUE(f.controller->isToggleMonitorInstalled());
  TooltipContent content;
  content.pages.append(TooltipPage{QUuid::createUuid(), QStringLiteral("Open Zenquill"),
                                   QStringLiteral("Opens the menu."), std::nullopt});
  int tooltipHandlers = 0;
  // The last callback passed to show is expected to run once each time the shown tooltip is
  // dismissed.
  auto showTooltip = [&] {
    f.tooltipManager.show(content, TooltipArrowEdge::bottom, TooltipAnchorTarget(), false, true, {}, {},
                          [&] { ++tooltipHandlers; });
  };
  // A tour waiting for an anchor that never shows, and a tooltip on screen.
  int chainCompletions = 0;
  TooltipChainManager::Options tour;
  tour.completion = [&] { ++chainCompletions; };
  f.tooltipChainManager.startChain({content}, tour);
  ASSERT_TRUE(f.tooltipChainManager.activeChainID());
  showTooltip();
  ASSERT_TRUE(f.tooltipManager.isPresented());
  int posts = 0;
  // The observer calls dismissAllSubmenus again from inside the notification it posts; one log
  // line and one post show that the nested call does nothing more.
  auto token = f.platform.notifications.addObserver(ActionMenuNotificationNames::kActionMenuDismissAllSubmenus,
                                                    [&](const platform::Notification&) {
                                                      ++posts;
                                                      f.controller->dismissAllSubmenus();
                                                    });
  StdoutCapture out;
  f.controller->dismissAllSubmenus();
  EXPECT_EQ(out.lines(), QStringList{kClosedLine});
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(f.controller->isToggleMonitorInstalled());
  // The tooltip window is gone, its callback ran once, and the tour waiting for its anchor
  // completed and cleared its chain id.
  EXPECT_FALSE(f.tooltipManager.tooltipWindow());
  EXPECT_EQ(tooltipHandlers, 1);
  EXPECT_EQ(chainCompletions, 1);
  EXPECT_FALSE(f.tooltipChainManager.activeChainID());
  // Nothing left half-dismissed: the next tour can show its tooltip, and it is dismissed again.
  showTooltip();
  EXPECT_TRUE(f.tooltipManager.isPresented());

  // With nothing showing, it still posts and logs once.
  StdoutCapture again;
  // Even with the menu closed it posts and logs once, and it also dismisses the tooltip shown
  // above, so that tooltip's callback runs a second time.
  f.controller->dismissAllSubmenus();
  EXPECT_EQ(again.lines(), QStringList{kClosedLine});
  EXPECT_EQ(posts, 2);
  EXPECT_FALSE(f.tooltipManager.tooltipWindow());
  EXPECT_EQ(tooltipHandlers, 2);
  f.controller->cancelMenuTracking();
}

}  // namespace
}  // namespace zq::statusmenutest
