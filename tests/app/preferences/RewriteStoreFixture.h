#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "app/preferences/LocalRewriteStore.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/ManualScheduler.h"
#include "tests/support/TempHome.h"

namespace zq {

// A history store on a real file in a temporary home, running its queue inline and answering on
// virtual time, with helpers that wait for the answers.
class RewriteStoreFixture : public ::testing::Test {
 protected:
  void SetUp() override { store = makeStore(platform::Paths::rewritesDatabase()); }

  std::unique_ptr<LocalRewriteStore> makeStore(const QString& path) {
    return std::make_unique<LocalRewriteStore>(scheduler, path, platform::SerialQueue::Mode::Inline);
  }

  // Each row is stored one second after the one before, unless sameSecond.
  void add(std::optional<QString> host, const QString& original, std::optional<QStringList> traits = std::nullopt,
           bool liked = false, bool sameSecond = false) {
    if (!sameSecond) scheduler.advance(platform::Millis(1000));
    store->logRewrite(std::move(host), "user-1", original, original + " (rewritten)", QString("hotkey"), QString("ax"),
                      std::move(traits), liked);
  }

  std::vector<LocalRewriteEntry> entries(int limit = 1000) {
    std::optional<std::vector<LocalRewriteEntry>> result;
    store->fetchEntries(limit, [&](std::vector<LocalRewriteEntry> list) { result = std::move(list); });
    scheduler.runPending();
    EXPECT_TRUE(result.has_value());
    return result.value_or(std::vector<LocalRewriteEntry>{});
  }

  QString examples(std::optional<QString> host, std::optional<QStringList> traits, int limit) {
    std::optional<QString> result;
    store->fetchRecentRewritesJSON(host, traits, limit, [&](QString json) { result = std::move(json); });
    scheduler.runPending();
    EXPECT_TRUE(result.has_value());
    return result.value_or(QString());
  }

  static QJsonArray parse(const QString& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    EXPECT_TRUE(document.isArray());
    return document.array();
  }

  QStringList exampleOriginals(std::optional<QString> host, std::optional<QStringList> traits, int limit) {
    QStringList originals;
    for (const auto& value : parse(examples(std::move(host), std::move(traits), limit))) {
      originals << value.toObject().value("originalText").toString();
    }
    return originals;
  }

  // A second connection to the store's file, for arranging fixtures and reading raw columns.
  static SQLite::Database openRaw() {
    return SQLite::Database(platform::Paths::rewritesDatabase().toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  }

  testsupport::TempHome home;
  platform::testing::ManualScheduler scheduler;
  std::unique_ptr<LocalRewriteStore> store;
};

}  // namespace zq
