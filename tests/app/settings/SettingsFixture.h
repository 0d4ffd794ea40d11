/*
 * Shared helpers for settings tests that use the bundle-ID configuration store. SettingsFixture
 * writes the given records as a JSON file in a temporary folder and opens the real service on it,
 * on the test platform's scheduler and preferences. services() hands a view model the store and
 * the fixture's fakes, opening an empty store first if none exists. ScriptedChooser answers file
 * dialogs from a queue, and configBytes() waits for the store's pending work before reading the
 * file back.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>

#include "app/preferences/BundleIDConfigurationFile.h"
#include "app/preferences/BundleIDConfigurationService.h"
#include "app/settings/BundleIDManagementViewModel.h"
#include "app/settings/ConfigurationFileChooser.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::settingstest {

// Answers the file dialogs with the paths a test queued, recording what was proposed.
class ScriptedChooser final : public ConfigurationFileChooser {
 public:
  // The parent widget is ignored; the callback runs synchronously with the next queued answer.
  void chooseFileToImport(QWidget*, Done done) override { done(next()); }
  void chooseExportDestination(QWidget*, const QString& suggestedName, Done done) override {
    // Suggestions are recorded in call order before the answer is given.
    proposedNames.push_back(suggestedName);
    done(next());
  }

  std::deque<std::optional<QString>> answers;
  std::vector<QString> proposedNames;

 private:
  // Answers are consumed first in, first out; an empty queue answers nullopt.
  std::optional<QString> next() {
    if (answers.empty()) return std::nullopt;
    std::optional<QString> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Every timestamp shares one time of day in UTC, so records differ only by their day number, which
// must be valid for the month.
inline QDateTime day(int n) { return QDateTime(QDate(2026, 3, n), QTime(9, 30), Qt::UTC); }

// discovered and used are day numbers passed through day().
inline BundleIDConfiguration record(const QString& key, const QString& name, int discovered, int used) {
  BundleIDConfiguration c;
  c.bundleId = key;
  c.appName = name;
  c.dateDiscovered = day(discovered);
  c.lastUsed = day(used);
  return c;
}

// The real configuration store on a file in a temporary folder, on virtual time, with the
// one-time migration marked done unless a test says otherwise.
struct SettingsFixture {
  platform::testing::TestPlatform platform;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakeActivationPolicy activationPolicy;
  QTemporaryDir folder;
  std::unique_ptr<BundleIDConfigurationService> store;
  std::optional<QString> hostKey;
  ScriptedChooser chooser;

  // Set before any store opens, so the store skips its migration unless a test clears this key.
  SettingsFixture() { platform.preferences.setBool(BundleIDConfigurationService::kMigrationCompletedKey, true); }

  QString configPath() const { return folder.filePath(QStringLiteral("ai.zenquill.bundleid-config.json")); }

  // Writes the records as the configuration file, then opens the store on it.
  BundleIDConfigurationService& open(const std::vector<BundleIDConfiguration>& records = {}) {
    // With no records no file is written, and the store opens on whatever the folder already
    // holds.
    if (!records.empty()) {
      BundleIDConfigurationFile file = BundleIDConfigurationFile::empty(day(1));
      for (const BundleIDConfiguration& c : records) file.bundleIDs.emplace(c.bundleId, c);
      QFile out(configPath());
      out.open(QIODevice::WriteOnly);
      out.write(file.toJson());
    }
    // Replaces any earlier store; the old one is destroyed here.
    store = std::make_unique<BundleIDConfigurationService>(platform.scheduler, platform.notifications,
                                                           platform.preferences, configPath());
    return *store;
  }

  BundleIDManagementViewModel::Services services() {
    // Opens an empty store on demand, so the pointers below are never null.
    if (!store) open();
    BundleIDManagementViewModel::Services s;
    s.store = store.get();
    s.scheduler = &platform.scheduler;
    s.notifications = &platform.notifications;
    s.preferences = &platform.preferences;
    s.workspace = &workspace;
    // Captures this, so hostKey is read on each call and tests may change it afterwards.
    s.currentHostKey = [this] { return hostKey; };
    return s;
  }

  QByteArray configBytes() {
    // Waits for queued saves so the bytes reflect the latest changes; a missing file yields empty
    // bytes.
    if (store) store->waitUntilIdle();
    QFile in(configPath());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
};

// Keeps the list's order, so tests can compare sorting results directly.
inline QStringList keys(const std::vector<BundleIDConfiguration>& list) {
  QStringList out;
  for (const BundleIDConfiguration& c : list) out << c.bundleId;
  return out;
}

}  // namespace zq::settingstest
