/*
 * Tests for the traits submenu, the professional writing style submenu and the feedback category
 * picker, plus the hover bubbles they show and screenshots of them. SubmenuFixture gives every
 * menu the same stores and usage-event reporter. Their callbacks append readable lines to `calls`
 * and events to `sent`, so a test can check which side effects happened and in what order. Tests
 * change `state`, `professions` or `bundle` to drive the menus. HoverHelp installs a shared
 * tooltip manager on fakes for the scope of a test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include "app/actionmenu/submenus/FeedbackCategoryMenu.h"
#include "app/actionmenu/submenus/FeedbackCategoryPicker.h"
#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/ProfessionalWritingStyleSubmenu.h"
#include "app/actionmenu/submenus/ResetButton.h"
#include "app/actionmenu/submenus/SubmenuChrome.h"
#include "app/actionmenu/submenus/SubmenuScrollableOptions.h"
#include "app/actionmenu/submenus/TraitsSubmenu.h"
#include "app/tooltips/HoverTooltipManager.h"
#include "app/tooltips/HoverTooltipModifier.h"
#include "app/tooltips/TooltipAnchorModifier.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "app/ui/StyledButton.h"
#include "platform/testing/FakeInputMonitor.h"
#include "platform/testing/FakePanels.h"
#include "platform/testing/FakeScreens.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/Screenshots.h"
#include "tests/support/StdoutCapture.h"

using zq::DesiredWritingProfession;
using zq::DesiredWritingTrait;
using zq::MenuRow;
using zq::ProfessionalWritingStyleSubmenu;
using zq::TraitsSubmenu;

namespace {

// One usage event as the reporter's sink receives it; host and hostName stay separate so a test
// can see each of them missing.
struct Event {
  QString name;
  QMap<QString, QString> properties;
  std::optional<QString> host;
  std::optional<QString> hostName;
};

// The stores and the event sink of the submenus, recorded.
class SubmenuFixture : public ::testing::Test {
 protected:
  // Builds nine traits whose label is the id with a capital first letter and whose prompt line
  // reads "- Label: Write id."; for "natural" that is "Natural" and "- Natural: Write natural.",
  // and the first test expects the hover text "Write natural." from it.
  SubmenuFixture() {
    for (const char* id :
         {"clear", "natural", "concise", "detailed", "simple", "accurate", "friendly", "professional", "persuasive"}) {
      QString label = QString::fromLatin1(id);
      // Only the first character is raised: "clear" becomes "Clear".
      label[0] = label[0].toUpper();
      catalogue.push_back({id, label, QStringLiteral("- %1: Write %2.").arg(label, id), false});
    }
    // The descriptions cover the tooltip cases: legal has text padded with spaces, medical has
    // only whitespace, and the others have none.
    professions = {{"general", "General", std::nullopt},
                   {"legal", "Legal", QStringLiteral(" Courts and contracts. ")},
                   {"medical", "Medical", QStringLiteral("  \n ")},
                   {"academic", "Academic", std::nullopt},
                   {"technical", "Technical", std::nullopt}};
    stores.orderedTraits = [this] { return catalogue; };
    // A std::set iterates sorted, so the line lists ids alphabetically whatever the toggle order;
    // an empty set gives "save  track=1" with two spaces, and the bool prints as 1 or 0.
    stores.saveDesiredWritingTraitIDs = [this](const std::set<QString>& ids, bool track) {
      calls << QStringLiteral("save %1 track=%2").arg(QStringList(ids.begin(), ids.end()).join(',')).arg(track);
    };
    stores.cacheTraitStatesForActiveBundle = [this] { calls << "cache"; };
    stores.professions = [this] { return professions; };
    // Trims and lowercases the id and keeps it only if a profession has that id; otherwise it
    // answers "general", e.g. " Legal " gives "legal" and "gone" gives "general".
    stores.normalizedProfessionID = [this](const std::optional<QString>& id) {
      const QString value = id.value_or(QString()).trimmed().toLower();
      for (const auto& p : professions) {
        if (p.id == value) return value;
      }
      return QStringLiteral("general");
    };
    // Records the id so that storedProfessionID returns it afterwards, as a persisted choice
    // would.
    stores.selectProfession = [this](const QString& id, bool) {
      stored = id;
      calls << "select " + id;
    };
    stores.storedProfessionID = [this] { return stored; };
    stores.resolvedBundleID = [this] { return bundle; };
    stores.setProfession = [this](const QString& id, const QString& bundleID) {
      calls << "setProfession " + id + " " + bundleID;
    };
    // The sink records each event and logs its name into `calls`, so event order shows up among
    // the store calls; the bundle comes from `bundle`, and a host's name is its id plus " App".
    events = zq::UsageEventReporter(
        [this](const QString& name, const QMap<QString, QString>& properties, const std::optional<QString>& host,
               const std::optional<QString>& hostName) {
          sent.push_back({name, properties, host, hostName});
          calls << "event " + name;
        },
        [this] { return bundle; }, [](const QString& id) { return id + " App"; });
  }

  // The trait selection and display name that the menus read and write; tests set it before
  // building a menu.
  zq::SubmenuTraitState state;
  std::vector<DesiredWritingTrait> catalogue;
  std::vector<DesiredWritingProfession> professions;
  zq::SubmenuStores stores;
  zq::UsageEventReporter events;
  std::optional<QString> stored;
  // Tests reset this to simulate having no active application.
  std::optional<QString> bundle = QStringLiteral("org.example.Editor");
  std::vector<Event> sent;
  QStringList calls;
};

// A shared hover-bubble manager on fakes while it lives.
struct HoverHelp {
  // Members are built in declaration order, so platform, screens and panels exist before the
  // manager that holds pointers to them.
  zq::platform::testing::TestPlatform platform;
  zq::platform::testing::FakeScreens screens;
  zq::platform::testing::FakePanels panels;
  zq::HoverTooltipManager manager{{&platform.scheduler, &platform.notifications, &screens, &panels}};
  // A screen has to exist before a bubble can be placed; the manager becomes the shared one that
  // the rows' hover modifiers use.
  HoverHelp() {
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 1280, 800));
    zq::HoverTooltipManager::setShared(&manager);
  }
  // Clears the shared pointer so no later code reaches the manager after this object is gone.
  ~HoverHelp() { zq::HoverTooltipManager::setShared(nullptr); }
  // Raises a bubble at a fixed spot so a test can check that some action takes it down.
  void showOne() {
    manager.show(QStringLiteral("Help"), zq::HoverTooltipResolvedPlacement::below, std::nullopt, std::nullopt,
                 QRectF(100, 100, 20, 20), nullptr);
  }
};

// Rows are named by their item ids, so this gives the row order in a form that is easy to compare.
QStringList rowTexts(const QList<MenuRow*>& rows) {
  QStringList texts;
  for (MenuRow* row : rows) texts << row->objectName();
  return texts;
}

// Selected traits come first in selection order and the rest follow in catalogue order; toggling
// changes the checkmark but never the order.
TEST_F(SubmenuFixture, TraitTogglesKeepTheOrderAndStoreEverywhere) {
  state.selectedTraitIDs = {"natural", "friendly"};
  int sizeChanges = 0;
  // The callback counts requests to refit the size; the 220 here is the width at which the row
  // tooltips wrap, as the bubble test below shows with 180.
  TraitsSubmenu menu(state, stores, events, {}, {std::nullopt, 220.0, [&] { ++sizeChanges; }});
  menu.appear();
  EXPECT_GE(sizeChanges, 1);
  EXPECT_EQ(rowTexts(menu.rows()), QStringList({"natural", "friendly", "clear", "concise", "detailed", "simple",
                                                "accurate", "professional", "persuasive"}));
  calls.clear();
  // Index 2 is "clear", the first unselected trait after the two selected ones.
  menu.rows().at(2)->activate();  // Clear on
  // The event is sent before the save, and the save already holds the new set of three ids,
  // tracked, followed by the cache.
  EXPECT_EQ(calls, QStringList({"event action_menu_trait_toggled", "save clear,friendly,natural track=1", "cache"}));
  EXPECT_EQ(sent.back().properties.value("state"), "on");
  EXPECT_EQ(sent.back().properties.value("traitId"), "clear");
  EXPECT_EQ(sent.back().properties.value("surface"), "action_menu.traits");
  EXPECT_EQ(sent.back().host, "org.example.Editor");
  EXPECT_EQ(sent.back().hostName, "org.example.Editor App");
  EXPECT_EQ(rowTexts(menu.rows()).at(2), "clear") << "the row does not move";
  EXPECT_EQ(menu.rows().at(2)->trailingSymbol(), "checkmark");

  // Every trait off is allowed.
  for (const QString& id : {"clear", "friendly", "natural"}) menu.toggleTrait(id, false);
  EXPECT_TRUE(state.selectedTraitIDs.empty());
  EXPECT_EQ(calls.filter("save ").last(), "save  track=1");

  // Accessibility: the value and a press action per row.
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(menu.rows().at(0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->text(QAccessible::Value), "Off");
  ASSERT_TRUE(row->actionInterface());
  row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(row->text(QAccessible::Value), "On");

  // The first row carries its own tooltip anchor and a help bubble on its right, and the menu
  // itself is marked as a tooltip container.
  EXPECT_EQ(zq::TooltipAnchorModifier::anchorOf(*menu.rows().at(0)), zq::TooltipAnchorID::traitNatural);
  const zq::HoverTooltipModifier* help = zq::HoverTooltipModifier::of(*menu.rows().at(0));
  ASSERT_TRUE(help);
  EXPECT_EQ(help->text(), "Write natural.");
  EXPECT_EQ(help->placement(), zq::HoverTooltipPlacement::right);
  EXPECT_TRUE(zq::TooltipContainerModifier::isContainer(menu));
}

// Each of save, suggest and close sends its event before running its actions, and each one
// dismisses an open hover bubble.
TEST_F(SubmenuFixture, TraitControlsSendTheirEventThenActInOrder) {
  QStringList order;
  TraitsSubmenu::Actions actions{[&] { order << "close"; }, [&] { order << "refresh"; }, [&] { order << "suggest"; }};
  TraitsSubmenu menu(state, stores, events, actions, {});
  // Each control takes down a hover bubble that is up.
  HoverHelp hover;
  for (const std::function<void()>& press :
       std::vector<std::function<void()>>{[&] { menu.saveButton()->click(); }, [&] { menu.suggestRow()->activate(); },
                                          [&] { menu.closeButton()->click(); }}) {
    // A new bubble is raised before each press so that each control is checked on its own.
    hover.showOne();
    press();
    EXPECT_FALSE(hover.manager.window());
  }
  // The four entries come from three presses in the order save, suggest, close.
  EXPECT_EQ(order, QStringList({"refresh", "close", "suggest", "close"}));
  QStringList names;
  for (const Event& e : sent) names << e.name;
  EXPECT_EQ(names, QStringList({"action_menu_traits_save_and_refresh_pressed", "action_menu_suggest_trait_pressed",
                                "action_menu_traits_done_pressed"}));
  EXPECT_EQ(sent[1].properties, (QMap<QString, QString>{{"category", "feature"},
                                                        {"source", "status_item"},
                                                        {"surface", "action_menu.traits"},
                                                        {"control", "suggest_trait"},
                                                        {"control_type", "submenu_item"}}));
  // Without an active bundle the event carries no host, and the host name falls back to "Current
  // Application".
  bundle.reset();
  menu.closeButton()->click();
  EXPECT_FALSE(sent.back().host);
  EXPECT_EQ(sent.back().hostName, "Current Application");
}

// With a height limit the options get whatever the measured chrome leaves; they scroll only when
// all rows need more than that.
TEST_F(SubmenuFixture, ListScrollsOnlyWhenTheRowsWouldNotFitAndChromeChangesAreThresholded) {
  int sizeChanges = 0;
  TraitsSubmenu menu(state, stores, events, {}, {300.0, std::nullopt, [&] { ++sizeChanges; }});
  // With a 300 limit, chrome measured at 40 and 70 leaves 180 for the list; nine rows need 252, so
  // it scrolls.
  menu.chromeMeasured(true, 40);
  menu.chromeMeasured(false, 70);
  EXPECT_EQ(menu.optionsMaxHeight(), 180);
  EXPECT_TRUE(menu.isScrolling()) << "nine rows need 252 points";
  const int before = sizeChanges;
  // A change of 0.4 asks for no refit, while a change of 0.6 asks for exactly one.
  menu.chromeMeasured(true, 40.4);
  EXPECT_EQ(sizeChanges, before);
  menu.chromeMeasured(true, 40.6);
  EXPECT_EQ(sizeChanges, before + 1);

  // With no height limit there is no maximum and the list never scrolls, whatever the chrome
  // measures.
  TraitsSubmenu unlimited(state, stores, events, {}, {});
  unlimited.chromeMeasured(true, 40);
  EXPECT_FALSE(unlimited.optionsMaxHeight());
  EXPECT_FALSE(unlimited.isScrolling());
}

// The stored profession is listed first and the rest keep catalogue order; choosing another only
// moves the checkmark, and the choice is stored both globally and for the active application.
TEST_F(SubmenuFixture, ProfessionChoiceMovesOnlyTheCheckmarkAndStoresForTheApplication) {
  stored = QStringLiteral("medical");
  ProfessionalWritingStyleSubmenu menu(state, stores, events, {}, {}, {});
  menu.appear();
  EXPECT_EQ(rowTexts(menu.rows()), QStringList({"medical", "general", "legal", "academic", "technical"}));
  EXPECT_EQ(menu.rows().at(0)->trailingSymbol(), "checkmark");
  calls.clear();
  menu.rows().at(2)->activate();  // legal
  // Event first, then the stored choice, then the choice for the application with its bundle id.
  EXPECT_EQ(calls, QStringList({"event action_menu_profession_selected", "select legal",
                                "setProfession legal org.example.Editor"}));
  EXPECT_EQ(sent.back().properties.value("professionId"), "legal");
  EXPECT_EQ(rowTexts(menu.rows()).at(0), "medical");
  EXPECT_EQ(menu.rows().at(2)->trailingSymbol(), "checkmark");
  EXPECT_EQ(menu.rows().at(0)->trailingSymbol(), "");
  QAccessibleInterface* row = QAccessible::queryAccessibleInterface(menu.rows().at(2));
  EXPECT_EQ(row->text(QAccessible::Value), "Selected");

  // Tooltips only for a description with text, trimmed.
  EXPECT_EQ(zq::HoverTooltipModifier::textOf(*menu.rows().at(2)), "Courts and contracts.");
  EXPECT_FALSE(zq::HoverTooltipModifier::of(*menu.rows().at(0)));

  // With no bundle the global choice is still stored, but setProfession is skipped and a line is
  // printed instead.
  bundle.reset();
  zq::testsupport::StdoutCapture out;
  menu.selectProfession("general");
  EXPECT_EQ(out.lines(), QStringList{"[ZQ-Mac][Profession] Unable to cache profession - no active bundleID"});
  EXPECT_EQ(stored, "general");
}

TEST_F(SubmenuFixture, ProfessionControlsCallSaveRefreshAndCloseInOrder) {
  QStringList order;
  ProfessionalWritingStyleSubmenu::Actions actions{[&] { order << "close"; }, [&] { order << "save"; },
                                                   [&] { order << "refresh"; }, [&] { order << "add"; }};
  // The last argument puts "legal" first; "gone" names no profession and gets no row.
  ProfessionalWritingStyleSubmenu menu(state, stores, events, actions, {}, {"legal", "gone"});
  EXPECT_EQ(rowTexts(menu.rows()), QStringList({"legal", "general", "medical", "academic", "technical"}));
  menu.saveButton()->click();
  menu.suggestRow()->activate();
  menu.closeButton()->click();
  // Six entries from three presses: save gives save, refresh and close; the suggest row gives add
  // and close; close gives close.
  EXPECT_EQ(order, QStringList({"save", "refresh", "close", "add", "close", "close"}));
  // The second event belongs to the suggest row.
  EXPECT_EQ(sent[1].properties.value("control"), "profession_add_style");

  // A catalogue that grows while open lists the newcomer last and asks for a refit.
  int sizeChanges = 0;
  // The ids passed at construction fix the leading row, so an appended profession can only appear
  // at the end.
  ProfessionalWritingStyleSubmenu growing(state, stores, events, {},
                                          {std::nullopt, std::nullopt, [&] { ++sizeChanges; }}, {"legal"});
  professions.push_back({"creative", "Creative", std::nullopt});
  state.notifyChanged();  // how a refresh reaches an open menu: the state it shows changes
  EXPECT_EQ(rowTexts(growing.rows()).last(), "creative");
  // The added row causes exactly one refit request.
  EXPECT_EQ(sizeChanges, 1);
}

// Adds a real window with a child widget that can serve as the picker's anchor, on an 800x600 fake
// screen.
class CategoryPickerTest : public SubmenuFixture {
 protected:
  void SetUp() override {
    screens.addScreen(QStringLiteral("main"), QRect(0, 0, 800, 600));
    window.setGeometry(100, 100, 400, 300);
    button = new QWidget(&window);
    button->setGeometry(20, 20, 100, 24);
    window.show();
  }
  void TearDown() override {
    // Dismisses any open menu and flushes deferred deletes so its widgets are gone before the
    // fixture's members are destroyed.
    controllers.category.dismiss();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  zq::platform::testing::TestPlatform platform;
  zq::platform::testing::FakeScreens screens;
  zq::platform::testing::FakePanels panels;
  zq::platform::testing::FakeInputMonitor monitor;
  // The controllers are built on the fakes declared just above them, which therefore have to come
  // first.
  zq::SendFeedbackControllers controllers{zq::SubmenuServices{&platform.scheduler, &screens, &panels, &monitor}};
  QWidget window;
  QWidget* button = nullptr;
};

TEST_F(CategoryPickerTest, ButtonTogglesTheMenuAndARowChoosesAndCloses) {
  std::optional<zq::FeedbackCategory> changed;
  zq::FeedbackCategoryPicker picker(controllers, events, [&](zq::FeedbackCategory c) { changed = c; });
  // Pressing before an anchor is set shows nothing, but it still sends the pressed event, which
  // the count of four below relies on.
  picker.pressCategoryButton();
  EXPECT_FALSE(controllers.category.isPresented()) << "no anchor yet: nothing shown";
  picker.setAnchor(button);
  picker.pressCategoryButton();
  ASSERT_TRUE(controllers.category.isPresented());
  auto* chrome = qobject_cast<zq::SubmenuChrome*>(controllers.category.window()->content());
  ASSERT_TRUE(chrome);
  EXPECT_EQ(chrome->width(), 140);
  auto* menu = qobject_cast<zq::FeedbackCategoryMenu*>(chrome->content());
  QStringList labels;
  // A "*" marks the row with a checkmark, so the default category Bug is the checked one.
  for (MenuRow* row : menu->rows()) labels << row->text() + (row->trailingSymbol().isEmpty() ? "" : "*");
  EXPECT_EQ(labels, QStringList({"Bug*", "Feature", "Tweak", "Support"}));

  // A press while the menu is open closes it.
  picker.pressCategoryButton();
  EXPECT_FALSE(controllers.category.window()) << "pressed again: closed";
  // Reopens the menu and activates row 2, "Tweak", which picks it, reports it and closes the menu.
  picker.pressCategoryButton();
  qobject_cast<zq::FeedbackCategoryMenu*>(
      qobject_cast<zq::SubmenuChrome*>(controllers.category.window()->content())->content())
      ->rows()
      .at(2)
      ->activate();
  EXPECT_EQ(changed, zq::FeedbackCategory::tweak);
  EXPECT_EQ(picker.category(), zq::FeedbackCategory::tweak);
  EXPECT_FALSE(controllers.category.window());
  QStringList names;
  for (const Event& e : sent) names << e.name;
  // Four presses: the one without an anchor, open, close and reopen.
  EXPECT_EQ(names.count("send_feedback_window_category_menu_pressed"), 4);
  EXPECT_EQ(sent.back().name, "send_feedback_window_category_selected");
  EXPECT_EQ(sent.back().properties.value("category"), "tweak");
  EXPECT_EQ(sent.back().properties.value("control_type"), "row");
}

// Pictures for a person to look at, under the build folder.
QString screenshotPath(const QString& name) {
  // Uses ZQ_BINARY_DIR when it is set and the working directory otherwise, and creates the folder
  // if needed.
  const QString dir = qEnvironmentVariable("ZQ_BINARY_DIR", QDir::currentPath()) + "/screenshots";
  QDir().mkpath(dir);
  return dir + "/" + name + ".png";
}

// Fits the widget to its contents, gives it its preferred height and draws it with a 20-pixel grey
// margin on every side.
void save(QWidget& widget, const QString& name) {
  widget.adjustSize();
  widget.resize(widget.width(), widget.sizeHint().height());
  QImage canvas(widget.size() + QSize(40, 40), QImage::Format_ARGB32);
  canvas.fill(QColor(226, 230, 236));
  QPainter painter(&canvas);
  painter.drawPixmap(20, 20, widget.grab());
  painter.end();
  EXPECT_TRUE(canvas.save(screenshotPath(name)));
}

// A hovered trait row shows its prompt text without the "- Label: " part, to the right of the row,
// wrapped at the submenu's tooltip width.
TEST_F(SubmenuFixture, TraitRowShowsItsWrappedBubbleOnTheRight) {
  HoverHelp hover;
  // A long prompt line, so the 180 wrap width has to break it over several lines.
  catalogue[0].promptLine =
      QStringLiteral("- Clear: State ideas plainly, define terms, and resolve ambiguity right away.");
  auto* traits = new TraitsSubmenu(state, stores, events, {}, {std::nullopt, 180.0, {}});
  zq::SubmenuChrome panel(traits, TraitsSubmenu::kWidth);
  panel.move(300, 200);
  panel.show();
  QCoreApplication::processEvents();
  hover.platform.scheduler.runPending();  // where the rows are
  MenuRow* row = traits->rows().at(0);
  // The enter event is delivered synchronously; the following runPending lets the manager's
  // scheduled show happen.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(row, &enter);
  hover.platform.scheduler.runPending();
  ASSERT_TRUE(hover.manager.window());
  EXPECT_EQ(hover.manager.currentPlacement(), zq::HoverTooltipResolvedPlacement::right);
  EXPECT_EQ(hover.manager.bubble()->text(), "State ideas plainly, define terms, and resolve ambiguity right away.");
  EXPECT_GT(hover.manager.bubble()->lineCount(), 1);
  const QRect bubble = hover.manager.window()->geometry();
  const QRect rowOnScreen(row->mapToGlobal(QPoint(0, 0)), row->size());
  // QRect::right() is the last pixel inside the row, hence the +1 before the 5-pixel gap.
  EXPECT_EQ(bubble.left(), rowOnScreen.right() + 1 + 5) << "5 right of the row";
  // 180 is the wrap width passed to the submenu, and the extra 16 is added on top of it.
  EXPECT_EQ(bubble.width(), 180 + 16) << "wrapped at the submenu's tooltip width";

  // The panel with its bubble beside it, for a person to look at.
  QImage image(QSize(bubble.right() - 300 + 24, panel.height()) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(QColor(170, 185, 200));
  panel.render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  // The bubble is drawn at its offset from the panel's origin (300, 200), so both appear as they
  // do on screen.
  hover.manager.bubble()->render(&image, bubble.topLeft() - QPoint(300, 200), QRegion(), QWidget::DrawChildren);
  EXPECT_FALSE(zq::testsupport::Screenshots::save(image, "hover-bubble-traits-row-right").isEmpty());
}

TEST_F(SubmenuFixture, Pictures) {
  state.selectedTraitIDs = {"natural", "concise"};
  state.currentAppDisplayName = QStringLiteral("Text Editor");
  // A height limit of 230 is less than the 252 that nine rows need, so the list scrolls.
  auto* traits = new TraitsSubmenu(state, stores, events, {}, {230.0, 220.0, {}});
  zq::SubmenuChrome traitsPanel(traits, TraitsSubmenu::kWidth);
  traitsPanel.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(traitsPanel.width(), 220);
  EXPECT_TRUE(traits->isScrolling());
  save(traitsPanel, "submenu-traits-scrolling");
  // Scrolls the list by 60 so the second picture shows the middle rows.
  traits->findChild<zq::SubmenuScrollableOptions*>()->verticalScrollBar()->setValue(60);
  save(traitsPanel, "submenu-traits-scrolled");

  stored = QStringLiteral("legal");
  auto* style = new ProfessionalWritingStyleSubmenu(state, stores, events, {}, {}, {});
  zq::SubmenuChrome stylePanel(style, ProfessionalWritingStyleSubmenu::kWidth);
  stylePanel.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(stylePanel.width(), 250);
  save(stylePanel, "submenu-writing-style");

  // Made with Feature checked and no callback; it has no parent, so it is deleted by hand.
  QWidget* category = zq::FeedbackCategoryMenu::makeContent(zq::FeedbackCategory::feature, {});
  category->show();
  EXPECT_EQ(category->width(), 140);
  save(*category, "submenu-feedback-category");
  delete category;
}

}  // namespace
