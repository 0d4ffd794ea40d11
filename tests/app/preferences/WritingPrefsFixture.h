/*
 * Shared fixture for the writing-trait tests. It builds a DesiredWritingTraitStore over a real
 * BundleIDConfigurationService that saves to a file in a temporary folder, using the
 * TestPlatform's scheduler, notifications and preferences. A small catalogue is installed as the
 * trait-defaults resource in the constructor. Tests steer what the store sees of other
 * applications through the frontmost, hostKey, running and desktopEntries fields, which the lookup
 * callbacks read on every call. They inspect usage events through events and notification posts
 * through observe.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/preferences/ApplicationLookup.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/preferences/BundleTraitDefaults.h"
#include "app/preferences/DesiredWritingTraitStore.h"
#include "platform/foundation/Resources.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/StdoutCapture.h"

namespace zq::writingprefs {

using OutputCapture = testsupport::StdoutCapture;

// One recorded usage event. Defaulted equality lets tests compare whole event lists.
struct SentEvent {
  QString event;
  QMap<QString, QString> properties;
  std::optional<QString> hostBundleId;
  std::optional<QString> hostName;
  bool operator==(const SentEvent&) const = default;
};

// Lets gtest print a readable event when an expectation about events fails.
inline void PrintTo(const SentEvent& e, std::ostream* os) {
  *os << e.event.toStdString() << " {";
  for (auto it = e.properties.begin(); it != e.properties.end(); ++it) {
    *os << it.key().toStdString() << "=" << it.value().toStdString() << " ";
  }
  *os << "} host=" << e.hostBundleId.value_or("<none>").toStdString()
      << " name=" << e.hostName.value_or("<none>").toStdString();
}

// A small catalogue of the resource's format used by the trait tests (the shipped one is tested
// on its own).
inline QByteArray smallTraitCatalogue() {
  return R"([
    {"bundle_id_regex": "^org\\.example\\.Mail$", "associated_app_notes": "Mail", "category": "Email",
     "writing_traits": ["professional", "clear"], "section": "main"},
    {"bundle_id_regex": "chat", "associated_app_notes": "Chats", "category": "Communication",
     "writing_traits": ["friendly", "concise"]}
  ])";
}

// The trait store over a real configuration service (on a file in a temporary folder), on
// virtual time, with a scripted view of the other applications and a record of usage events.
class WritingPrefsTest : public ::testing::Test {
 protected:
  WritingPrefsTest() {
    // Installed before the configuration service and the trait store are constructed.
    platform::Resources::setOverride(BundleTraitDefaults::kResourceName, smallTraitCatalogue());
    config =
        std::make_unique<BundleIDConfigurationService>(platform.scheduler, platform.notifications, platform.preferences,
                                                       dir.path() + "/ai.zenquill.bundleid-config.json");
    traits = std::make_unique<DesiredWritingTraitStore>(platform.preferences, platform.notifications, *config, defaults,
                                                        lookup(), trackEvent());
  }
  // The trait store is released before the service it was built over. The service then finishes
  // its pending work before the remaining members are destroyed.
  ~WritingPrefsTest() override {
    traits.reset();
    if (config) config->waitUntilIdle();
    // Removing the override means the next test does not see the small catalogue.
    platform::Resources::clearOverrides();
  }

  // Each callback captures this and reads the fields when it is called, so a test can change them
  // after the store exists.
  ApplicationLookup lookup() {
    ApplicationLookup apps;
    apps.frontmostBundleID = [this] { return frontmost; };
    apps.currentHostKey = [this] { return hostKey; };
    apps.runningApplications = [this] { return running; };
    // Gives nullopt for any id that has no entry in desktopEntries.
    apps.desktopEntryNames = [this](const QString& id) -> std::optional<ApplicationLookup::DesktopEntryNames> {
      const auto it = desktopEntries.find(id);
      if (it == desktopEntries.end()) return std::nullopt;
      return it->second;
    };
    return apps;
  }

  DesiredWritingTraitStore::TrackEvent trackEvent() {
    return [this](const QString& event, const QMap<QString, QString>& properties,
                  const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
      // Every event is kept in call order, with its properties and host fields as passed.
      events.push_back({event, properties, hostBundleId, hostName});
    };
  }

  // Counts the posts of a notification once the main queue has run.
  std::shared_ptr<std::vector<QVariantMap>> observe(const QString& name) {
    auto seen = std::make_shared<std::vector<QVariantMap>>();
    tokens.push_back(platform.notifications.addObserver(
        name, [seen](const platform::Notification& n) { seen->push_back(n.userInfo); }));
    return seen;
  }

  QTemporaryDir dir;
  platform::testing::TestPlatform platform;
  BundleTraitDefaults defaults;
  std::unique_ptr<BundleIDConfigurationService> config;
  std::unique_ptr<DesiredWritingTraitStore> traits;

  std::optional<QString> frontmost;
  std::optional<QString> hostKey;
  std::vector<ApplicationLookup::RunningApplication> running;
  std::map<QString, ApplicationLookup::DesktopEntryNames> desktopEntries;
  std::vector<SentEvent> events;
  std::vector<platform::NotificationCenter::Token> tokens;
};

}  // namespace zq::writingprefs
