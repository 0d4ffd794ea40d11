/*
 * Tests the trait state model against scripted sources and a test notification centre. The model
 * reads traits, profession and the current application through callbacks, both at construction and
 * on each of three notifications. It signals only when a value really differs, logs bundle changes
 * to standard output, and removes its observers when destroyed. A test changes a field of Scripted
 * and then posts the notification that makes the model read it again.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QVariantMap>

#include "app/actionmenu/TraitStateModel.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

// The values the callbacks return. The defaults give two traits, the "general" profession and
// neither an active nor a resolved bundle.
struct Scripted {
  std::set<QString> traits{QStringLiteral("natural"), QStringLiteral("friendly")};
  QString profession = QStringLiteral("general");
  std::optional<QString> active;
  std::optional<QString> resolved;

  // Each callback captures this and reads the field at call time, so a later change is seen on the
  // next read; Scripted must outlive any model built from it. Display names get a "Name of "
  // prefix, so a test can tell which id was named.
  TraitStateSources sources() {
    TraitStateSources s;
    s.desiredTraitIDs = [this] { return traits; };
    s.selectedProfessionID = [this] { return profession; };
    s.activeBundleID = [this] { return active; };
    s.resolvedBundleID = [this] { return resolved; };
    s.bundleDisplayName = [](const QString& id) { return QStringLiteral("Name of ") + id; };
    return s;
  }
};

class TraitStateModelTest : public ::testing::Test {
 protected:
  platform::testing::TestPlatform platform;
  Scripted scripted;
};

TEST_F(TraitStateModelTest, LoadsFromTheStoresAndPrefersTheActiveApplication) {
  // With both ids set, the active one wins over the resolved one.
  scripted.active = QStringLiteral("org.example.Active");
  scripted.resolved = QStringLiteral("org.example.Front");
  scripted.profession = QStringLiteral("legal");
  TraitStateModel model(scripted.sources(), platform.notifications);
  EXPECT_EQ(model.selectedTraitIDs(), scripted.traits);
  EXPECT_EQ(model.selectedProfessionID(), "legal");
  EXPECT_EQ(model.currentBundleID(), "org.example.Active");
  EXPECT_EQ(model.currentAppDisplayName(), "Name of org.example.Active");

  // A second model is needed because the first read its ids only at construction and no
  // notification was posted.
  scripted.active.reset();
  TraitStateModel fallback(scripted.sources(), platform.notifications);
  EXPECT_EQ(fallback.currentBundleID(), "org.example.Front");
}

TEST_F(TraitStateModelTest, FollowsTheThreeNotificationsAndSignalsOnlyRealChanges) {
  TraitStateModel model(scripted.sources(), platform.notifications);
  QSignalSpy traits(&model, &TraitStateModel::selectedTraitIDsChanged);
  QSignalSpy profession(&model, &TraitStateModel::selectedProfessionIDChanged);

  // The set is unchanged, so the post is read but no signal is emitted.
  platform.notifications.post(QStringLiteral("TraitStateDidChange"));
  EXPECT_EQ(traits.count(), 0);  // same set
  scripted.traits = {QStringLiteral("concise")};
  platform.notifications.post(QStringLiteral("TraitStateDidChange"));
  EXPECT_EQ(traits.count(), 1);
  EXPECT_EQ(model.selectedTraitIDs(), scripted.traits);

  scripted.profession = QStringLiteral("medical");
  platform.notifications.post(QStringLiteral("ProfessionStateDidChange"));
  EXPECT_EQ(profession.count(), 1);
  EXPECT_EQ(model.selectedProfessionID(), "medical");

  testsupport::StdoutCapture out;
  // The bundleId in the user info becomes the current id. The three lines log that id, the old and
  // new display names, and the new trigger in upper case without braces. The old name is "Current
  // Application" because this fixture scripts no bundle id.
  platform.notifications.post(QStringLiteral("BundleIDDidChange"), {},
                              QVariantMap{{QStringLiteral("bundleId"), QStringLiteral("org.example.Mail")}});
  const QStringList lines = out.lines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0],
            "[ZQ-Mac][ActionMenu] Received bundleIDDidChange notification, refreshing bundle ID to org.example.Mail");
  EXPECT_EQ(lines[1],
            "[ZQ-Mac][ActionMenu] Refreshing bundle ID display: 'Current Application' -> 'Name of "
            "org.example.Mail'");
  EXPECT_EQ(lines[2], "[ZQ-Mac][ActionMenu] Forced view update with new trigger: " +
                          model.viewUpdateTrigger().toString(QUuid::WithoutBraces).toUpper());
  EXPECT_EQ(model.currentBundleID(), "org.example.Mail");
}

TEST_F(TraitStateModelTest, ABundleChangeWithoutATextIdLogsNilAndRefreshesFromTheFallbacks) {
  TraitStateModel model(scripted.sources(), platform.notifications);
  // A missing key and a non-string value both count as no id. The log prints nil, and because
  // neither an active nor a resolved id is scripted, the current id stays empty.
  for (const QVariantMap& info : {QVariantMap{}, QVariantMap{{QStringLiteral("bundleId"), 42}}}) {
    testsupport::StdoutCapture out;
    platform.notifications.post(QStringLiteral("BundleIDDidChange"), {}, info);
    const QStringList lines = out.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "[ZQ-Mac][ActionMenu] Received bundleIDDidChange notification, refreshing bundle ID to nil");
    EXPECT_EQ(lines[1],
              "[ZQ-Mac][ActionMenu] Refreshing bundle ID display: 'Current Application' -> 'Current Application'");
    EXPECT_FALSE(model.currentBundleID());
  }
}

TEST_F(TraitStateModelTest, EveryRefreshReplacesTheTriggerAndAnEmptyIdReadsCurrentApplication) {
  TraitStateModel model(scripted.sources(), platform.notifications);
  QSignalSpy trigger(&model, &TraitStateModel::viewUpdateTriggerChanged);
  const QUuid first = model.viewUpdateTrigger();
  // Refreshing with the same id still makes a new trigger and emits a signal each time, so every
  // refresh forces a view update.
  model.refreshBundleID(QStringLiteral("org.example.Mail"));
  const QUuid second = model.viewUpdateTrigger();
  model.refreshBundleID(QStringLiteral("org.example.Mail"));
  EXPECT_EQ(trigger.count(), 2);
  EXPECT_NE(first, second);
  EXPECT_NE(second, model.viewUpdateTrigger());

  // An empty string is shown as no particular application.
  model.setCurrentBundleID(QString());
  EXPECT_EQ(model.currentAppDisplayName(), "Current Application");
}

TEST_F(TraitStateModelTest, ObserversGoAwayWithTheModel) {
  {
    TraitStateModel model(scripted.sources(), platform.notifications);
    // One observer per notification name exists while the model lives, and its destructor removes
    // all three.
    EXPECT_EQ(platform.notifications.observerCount(QStringLiteral("BundleIDDidChange")), 1u);
  }
  EXPECT_EQ(platform.notifications.observerCount(QStringLiteral("TraitStateDidChange")), 0u);
  EXPECT_EQ(platform.notifications.observerCount(QStringLiteral("ProfessionStateDidChange")), 0u);
  EXPECT_EQ(platform.notifications.observerCount(QStringLiteral("BundleIDDidChange")), 0u);
}

}  // namespace
}  // namespace zq
