// The frontmost-application observer wired to the real writing-preference stores, as the
// composition root wires them.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/BundleTraitDefaults.h"
#include "app/preferences/DesiredWritingProfessionStore.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "tests/app/shell/ShellFixture.h"

namespace zq::shelltest {
namespace {

using platform::Millis;

// Builds the real configuration service and the trait and profession stores on the fixture's
// scheduler, notifications and preferences; the configuration file sits in a temporary directory
// that is removed when the test ends.
TEST(FrontmostPreferences, PostsBundleTraitAndProfessionChangesInOrderAndAppliesThem) {
  ShellFixture f;
  QTemporaryDir dir;
  BundleIDConfigurationService configuration(f.platform.scheduler, f.platform.notifications, f.platform.preferences,
                                             QDir(dir.path()).filePath("config.json"));
  BundleTraitDefaults defaults;
  DesiredWritingTraitStore traits(f.platform.preferences, f.platform.notifications, configuration, defaults);
  DesiredWritingProfessionStore professions(f.platform.scheduler, f.platform.preferences, f.platform.notifications,
                                            configuration, traits);

  const QString editor = QStringLiteral("org.gnome.TextEditor");
  // Stores usage, two trait states and a profession for the editor identifier, so activating that
  // application has something to apply.
  configuration.recordBundleUsage(editor, QStringLiteral("Text Editor"));
  configuration.storeTraitStates(std::map<QString, bool>{{"concise", true}, {"natural", false}}, editor);
  configuration.setProfession(QStringLiteral("technical"), editor);

  AppDelegateServices services = f.services();
  // The four service hooks are pointed at the real stores instead of the fixture's fakes, so the
  // delegate's frontmost-application observer drives them.
  services.setActiveBundleID = [&](const QString& id) { traits.setActiveBundleID(id); };
  services.resolvedBundleID = [&] { return traits.resolvedBundleID(); };
  services.applyTraitStates = [&](const QString& id) { traits.applyTraitStates(id); };
  services.applyProfession = [&](const QString& id) { professions.applyProfession(id); };
  AppDelegate delegate(std::move(services));
  {
    StdoutCapture quiet;
    delegate.performStartup();
    // Advancing 200 ms runs the launch follow-ups before the observers below are added, so
    // notifications from start-up are not counted.
    f.platform.scheduler.advance(Millis(200));
  }

  QStringList posted;
  std::vector<platform::NotificationCenter::Token> tokens;
  for (const QString& name :
       {DesiredWritingTraitStore::kBundleIDDidChange, DesiredWritingTraitStore::kTraitStateDidChange,
        DesiredWritingTraitStore::kProfessionStateDidChange}) {
    // Each observer appends the notification's name, so posted keeps the order across all three
    // kinds.
    tokens.push_back(f.platform.notifications.addObserver(
        name, [&posted](const platform::Notification& note) { posted << note.name; }));
  }

  {
    StdoutCapture quiet;
    f.workspace.addApplication(app(31, editor, "Text Editor"));
    f.workspace.bringToFront(31);
    // The bounded runUntilIdle lets deferred store work run, and waitUntilIdle is then called on
    // the configuration service before the checks.
    f.platform.scheduler.runUntilIdle(Millis(1000));
    configuration.waitUntilIdle();
  }

  // Exactly one of each, in the order bundle, trait, profession.
  EXPECT_EQ(posted, (QStringList{"BundleIDDidChange", "TraitStateDidChange", "ProfessionStateDidChange"}));
  EXPECT_EQ(traits.activeBundleID(), editor);
  // Only the trait stored true becomes desired; the one stored false is left out.
  EXPECT_EQ(traits.desiredWritingTraitIDs(), (std::set<QString>{"concise"}));
  EXPECT_EQ(professions.selectedProfession().id, "technical");
  // The focus logger recorded the activation too.
  ASSERT_FALSE(f.recordedUsage.empty());
  EXPECT_EQ(f.recordedUsage.back().first, editor);
}

}  // namespace
}  // namespace zq::shelltest
