/*
 * Widget tests for the strategy management window, its rows and the controller that shows it, all
 * built on the settings fixture's store and manual scheduler. WindowFixture opens the store,
 * builds the window at 1350 by 700 and runs one scheduler turn so the rows exist; row() then finds
 * a row by bundle id. Tests drive the widgets directly, by emitting picker signals, clicking
 * buttons and setting search text, run the scheduler so store writes and reloads land, and check
 * the store, the header labels and the rows. Some tests also save screenshots after letting queued
 * events run.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "app/settings/BundleIDManagementWindow.h"
#include "app/settings/BundleIDManagementWindowController.h"
#include "app/settings/BundleIDRowView.h"
#include "app/settings/SettingsWindowPresenter.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshots.h"

namespace zq::settingstest {
namespace {

using testsupport::Screenshots;

// Lets queued layout and show requests run first, as the event loop would before painting.
QString snapshot(QWidget& widget, const QString& name) {
  // Without this, queued layout and show events would not have run and the screenshot could catch
  // a half-laid-out window.
  QCoreApplication::processEvents();
  return Screenshots::save(widget, name);
}

std::vector<BundleIDConfiguration> sampleRecords() {
  // Each sample exercises one kind of entry: none, read and write overrides, a browser document
  // key, a malformed key, traits only, usage counts only, and an explicit automatic read. Four of
  // them count as overrides, matching the header check below.
  BundleIDConfiguration editor = record("org.gnome.TextEditor", "Text Editor", 2, 9);
  BundleIDConfiguration mail = record("org.gnome.Evolution", "Evolution", 1, 8);
  mail.readStrategyOverride = ReadStrategy::clipboardCopy;
  mail.writeStrategyOverride = WriteStrategy::axSmart;
  BundleIDConfiguration docs = record("firefox-esr[docs.google.com]", "Firefox (Google Docs)", 3, 7);
  docs.writeStrategyOverride = WriteStrategy::deleteThenPaste;
  // A "[" without a closing "]", so the row gets no link marker.
  BundleIDConfiguration half = record("firefox-esr[half", "Half Key", 3, 6);
  BundleIDConfiguration traits = record("com.slack.Slack", "Slack", 4, 5);
  traits.traitStates = std::map<QString, bool>{{"concise", true}};
  BundleIDConfiguration counts = record("org.kde.kwrite", "KWrite", 5, 4);
  counts.traitUsageCounts = std::map<QString, qint64>{{"concise", 2}};
  BundleIDConfiguration automatic = record("org.libreoffice.Writer", "Writer", 6, 3);
  // An explicit automatic read is still an override: the row is highlighted and shows a read
  // description.
  automatic.readStrategyOverride = ReadStrategy::automatic;
  return {editor, mail, docs, half, traits, counts, automatic};
}

struct WindowFixture : SettingsFixture {
  std::unique_ptr<BundleIDManagementWindow> window;

  BundleIDManagementWindow& make(const std::vector<BundleIDConfiguration>& records = sampleRecords()) {
    open(records);
    window = std::make_unique<BundleIDManagementWindow>(services(), chooser);
    window->resize(1350, 700);
    // The first load runs on a later scheduler turn, so one turn is needed before rows exist.
    platform.scheduler.runPending();
    return *window;
  }

  // Looks the row up anew on each call, so it finds whatever row the window holds at the time;
  // nullptr when no row has that key.
  BundleIDRowView* row(const QString& key) {
    for (BundleIDRowView* r : window->rows()) {
      if (r->configuration().bundleId == key) return r;
    }
    return nullptr;
  }
};

// The two dates in the person's locale: the abbreviated date and the short time of day.
TEST(BundleIDRowDates, FollowThePersonsLocale) {
  // A fixed local time, so the expected strings do not depend on the clock.
  const QDateTime at(QDate(2026, 12, 14), QTime(15, 5, 42), Qt::LocalTime);
  struct Row {
    const char* locale;
    QString discovered;
    QString lastUsed;
  };
  for (const Row& row :
       {Row{"en_US", "Dec 14, 2026", "Dec 14, 2026, 3:05 PM"}, Row{"de_DE", "14. Dez. 2026", "14. Dez. 2026, 15:05"}}) {
    SCOPED_TRACE(row.locale);
    const QLocale locale(QString::fromLatin1(row.locale));
    EXPECT_EQ(BundleIDRowView::discoveredText(at, locale), row.discovered);
    EXPECT_EQ(BundleIDRowView::lastUsedText(at, locale), row.lastUsed);
  }
}

TEST(BundleIDManagementWindow, RowsShowOverridesLinkMarksAndDescriptions) {
  WindowFixture f;
  BundleIDManagementWindow& window = f.make();
  window.show();
  ASSERT_EQ(window.rows().size(), 7u);
  EXPECT_EQ(window.totalLabel()->text(), "Total discovered: 7");
  EXPECT_EQ(window.overridesLabel()->text(), "With overrides: 4");

  struct Expect {
    QString key;
    bool highlighted;
    bool link;
    QString readShown;
    bool readDescription;
    bool writeDescription;
  };
  // Highlighting follows the override count: Evolution, the documents key, Slack through its
  // traits, and Writer through its automatic read; KWrite's usage counts alone leave it plain.
  const Expect rows[] = {
      {"org.gnome.TextEditor", false, false, "Automatic", false, false},
      {"org.gnome.Evolution", true, false, "Clipboard Copy", true, true},
      {"firefox-esr[docs.google.com]", true, true, "Automatic", false, true},
      {"firefox-esr[half", false, false, "Automatic", false, false},
      {"com.slack.Slack", true, false, "Automatic", false, false},  // traits only
      {"org.kde.kwrite", false, false, "Automatic", false, false},  // usage counts only
      {"org.libreoffice.Writer", true, false, "Automatic", true, false},
  };
  for (const Expect& e : rows) {
    BundleIDRowView* row = f.row(e.key);
    ASSERT_NE(row, nullptr) << e.key.toStdString();
    EXPECT_EQ(row->isHighlighted(), e.highlighted) << e.key.toStdString();
    EXPECT_EQ(row->linkMarker() != nullptr, e.link) << e.key.toStdString();
    EXPECT_EQ(row->readPicker()->currentText(), e.readShown) << e.key.toStdString();
    EXPECT_EQ(row->readDescription() != nullptr, e.readDescription) << e.key.toStdString();
    EXPECT_EQ(row->writeDescription() != nullptr, e.writeDescription) << e.key.toStdString();
  }
  // Newlines are turned into spaces because the description is wrapped over lines.
  EXPECT_EQ(f.row("org.gnome.Evolution")->readDescription()->text().replace('\n', ' '),
            "Use only clipboard-based capture (synthetic Ctrl+C)");
  EXPECT_EQ(f.row("firefox-esr[docs.google.com]")->linkMarker()->toolTip(), "URL-specific configuration");
  // A long description keeps to two lines.
  EXPECT_LE(f.row("org.gnome.Evolution")->writeDescription()->text().count('\n'), 1);
  EXPECT_FALSE(snapshot(window, "settings-strategies-overrides").isEmpty());
}

TEST(BundleIDManagementWindow, PickersStoreTheChoiceAndAutomaticClearsIt) {
  WindowFixture f;
  f.make();
  // Emitting activated stands for a person's choice; index 4 maps to AX with Clipboard Fallback,
  // and the picker shows it after the reload.
  emit f.row("org.gnome.TextEditor")->readPicker()->activated(4);
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.store->readStrategy("org.gnome.TextEditor"), ReadStrategy::axWithClipboardFallback);
  EXPECT_EQ(f.row("org.gnome.TextEditor")->readPicker()->currentText(), "AX with Clipboard Fallback");

  // Index 0 is Automatic, which removes the write override, and with it the write description.
  emit f.row("org.gnome.Evolution")->writePicker()->activated(0);
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.store->writeStrategy("org.gnome.Evolution"), std::nullopt);
  EXPECT_EQ(f.row("org.gnome.Evolution")->writeDescription(), nullptr);
}

TEST(BundleIDManagementWindow, SearchIgnoresCaseFindsKeysAndLeavesTheStatistics) {
  WindowFixture f;
  BundleIDManagementWindow& window = f.make();
  window.show();
  struct Case {
    QString text;
    QStringList keys;
  };
  // The search matches names as well as keys: a single space finds the three entries whose names
  // contain one, and an empty search gives all entries in sorted order.
  const Case cases[] = {
      {"text", {"org.gnome.TextEditor"}},
      {"TEXT", {"org.gnome.TextEditor"}},
      {"gnome.evo", {"org.gnome.Evolution"}},  // a key fragment the name lacks
      {" ", {"org.gnome.TextEditor", "firefox-esr[docs.google.com]", "firefox-esr[half"}},
      {"", keys(window.viewModel().sortedConfigurations())},
  };
  for (const Case& c : cases) {
    // Setting the text filters at once; no scheduler turn is run before the rows are checked.
    window.searchField()->setText(c.text);
    EXPECT_EQ(keys(window.filteredConfigurations()), c.keys) << c.text.toStdString();
    EXPECT_EQ(int(window.rows().size()), int(c.keys.size())) << c.text.toStdString();
  }
  // The totals describe the whole store, not the rows the filter leaves.
  window.searchField()->setText("no such application");
  EXPECT_TRUE(window.rows().empty());
  EXPECT_EQ(window.totalLabel()->text(), "Total discovered: 7");
  EXPECT_EQ(window.overridesLabel()->text(), "With overrides: 4");
  EXPECT_FALSE(snapshot(window, "settings-strategies-search-no-match").isEmpty());
}

TEST(BundleIDManagementWindow, ResetAsksFirstAndRemoveDoesNot) {
  WindowFixture f;
  BundleIDManagementWindow& window = f.make();
  window.show();
  f.row("org.gnome.Evolution")->resetButton()->click();
  QMessageBox* alert = window.openMessage();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->windowTitle(), "Reset to Default");
  EXPECT_TRUE(alert->informativeText().startsWith("This will remove all strategy overrides"));
  EXPECT_FALSE(snapshot(window, "settings-strategies-reset-alert-window").isEmpty());
  EXPECT_FALSE(snapshot(*alert, "settings-strategies-reset-alert").isEmpty());
  // Cancel leaves the override in place.
  alert->button(QMessageBox::Cancel)->click();
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.store->readStrategy("org.gnome.Evolution"), ReadStrategy::clipboardCopy);

  f.row("org.gnome.Evolution")->resetButton()->click();
  alert = window.openMessage();
  ASSERT_NE(alert, nullptr);
  QAbstractButton* reset = nullptr;
  // The confirming button is found by its destructive role rather than its position.
  for (QAbstractButton* button : alert->buttons()) {
    if (alert->buttonRole(button) == QMessageBox::DestructiveRole) reset = button;
  }
  ASSERT_NE(reset, nullptr);
  EXPECT_EQ(reset->text(), "Reset");
  reset->click();
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.store->readStrategy("org.gnome.Evolution"), std::nullopt);
  EXPECT_FALSE(window.bundleIdToReset());
  // With Evolution reset, overrides fall from 4 to 3.
  EXPECT_EQ(window.overridesLabel()->text(), "With overrides: 3");

  // Remove asks nothing: after one scheduler turn the row is gone and the total falls from 7 to 6.
  f.row("org.kde.kwrite")->removeButton()->click();
  f.platform.scheduler.runPending();
  EXPECT_EQ(f.row("org.kde.kwrite"), nullptr);
  EXPECT_EQ(window.totalLabel()->text(), "Total discovered: 6");
}

TEST(BundleIDManagementWindow, AnEmptyStoreShowsTheHeaderAndZeroes) {
  WindowFixture f;
  BundleIDManagementWindow& window = f.make({});
  EXPECT_TRUE(window.rows().empty());
  EXPECT_EQ(window.totalLabel()->text(), "Total discovered: 0");
  EXPECT_EQ(window.overridesLabel()->text(), "With overrides: 0");
  // The minimum size holds even when there are no rows.
  EXPECT_GE(window.minimumWidth(), 1250);
  EXPECT_GE(window.minimumHeight(), 600);
}

TEST(SettingsWindowPresenter, ShowShowCloseRestoresThePolicyOfTheFirstShow) {
  SettingsFixture f;
  f.open({record("a", "A", 1, 1)});
  SettingsWindowServices services;
  services.scheduler = &f.platform.scheduler;
  services.preferences = &f.platform.preferences;
  services.notifications = &f.platform.notifications;
  services.workspace = &f.workspace;
  services.activationPolicy = &f.activationPolicy;
  services.bundleIDConfiguration = f.store.get();
  services.fileChooser = &f.chooser;
  BundleIDManagementWindowController controller(services);
  using Policy = platform::ActivationPolicy::Policy;

  controller.show();
  controller.show();
  EXPECT_EQ(f.activationPolicy.activationPolicy(), Policy::regular);
  EXPECT_TRUE(controller.window().isVisible());
  EXPECT_EQ(controller.window().windowTitle(), "BundleID Strategy Management");
  EXPECT_EQ(controller.window().size(), QSize(1350, 700));
  // Runs any delayed activation before the close, so it cannot land after the policy is restored.
  f.platform.scheduler.advance(SettingsWindowPresenter::kSecondActivationDelay);

  // By the close, two switches to regular have been recorded; the close adds the return to
  // accessory.
  controller.window().close();
  EXPECT_FALSE(controller.window().isVisible());
  EXPECT_EQ(f.activationPolicy.activationPolicy(), Policy::accessory);
  EXPECT_EQ(f.activationPolicy.changes(), std::vector<Policy>({Policy::regular, Policy::regular, Policy::accessory}));

  // The same window again, with the sort it was left with.
  controller.window().viewModel().toggleSort(SortColumn::application);
  controller.show();
  EXPECT_EQ(controller.window().viewModel().sortColumn(), SortColumn::application);
  controller.window().close();
  EXPECT_EQ(f.activationPolicy.activationPolicy(), Policy::accessory);
  // A close with nothing remembered changes nothing.
  controller.window().close();
  // Three changes up to the first close, plus regular for the second show and accessory for its
  // close, make five; the last close adds none.
  EXPECT_EQ(f.activationPolicy.changes().size(), 5u);
}

}  // namespace
}  // namespace zq::settingstest
