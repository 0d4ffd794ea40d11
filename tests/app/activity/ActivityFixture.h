#pragma once

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>
#include <vector>

#include "app/activity/ActivityServices.h"
#include "app/preferences/LocalRewriteStore.h"
#include "platform/testing/FakeActivationPolicy.h"
#include "platform/testing/FakeDesktopEntries.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/TestPlatform.h"

namespace zq::activitytest {

// A fixed zone with a daylight-saving switch, so day groups never follow the machine's zone.
inline QTimeZone testZone() { return QTimeZone(QByteArrayLiteral("Europe/Berlin")); }

// A time in the test zone.
inline QDateTime at(int year, int month, int day, int hour, int minute) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute), testZone());
}

// Everything the activity window talks to: fakes on virtual time, the history store on a real
// file with its queue inline, installed applications listed by the test, and the usage events
// recorded.
struct ActivityFixture {
  struct Event {
    QString name;
    QMap<QString, QString> properties;
    std::optional<QString> hostBundleId;
    std::optional<QString> hostName;
  };

  QTemporaryDir dir;
  platform::testing::TestPlatform platform;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakePasteboard pasteboard;
  platform::testing::FakeActivationPolicy policy;
  std::unique_ptr<LocalRewriteStore> store;
  QList<platform::DesktopEntry> installed;
  QMap<QString, QString> sections;  // the catalogue: identifier to section
  std::vector<Event> events;
  std::optional<QString> resolved = QStringLiteral("org.example.Editor");

  ActivityFixture() {
    store = std::make_unique<LocalRewriteStore>(platform.scheduler, dir.path() + "/rewrites.sqlite",
                                                platform::SerialQueue::Mode::Inline);
    store->fetchEntries(0, [](auto) {});  // creates the file and its table
    platform.scheduler.runPending();
  }

  ActivityServices services() {
    ActivityServices s;
    s.scheduler = &platform.scheduler;
    s.preferences = &platform.preferences;
    s.notifications = &platform.notifications;
    s.workspace = &workspace;
    s.pasteboard = &pasteboard;
    s.activationPolicy = &policy;
    s.store = store.get();
    s.events = ActivityEvents(UsageEventReporter(
        [this](const QString& name, const QMap<QString, QString>& properties, const std::optional<QString>& host,
               const std::optional<QString>& hostName) {
          events.push_back({name, properties, host, hostName});
        },
        [this] { return resolved; }, [](const QString& id) { return QStringLiteral("Name of ") + id; }));
    s.makeDesktopEntries = [this]() -> std::unique_ptr<platform::DesktopEntries> {
      return std::make_unique<platform::testing::FakeDesktopEntries>(installed);
    };
    s.catalogueSection = [this](const QString& id) -> std::optional<QString> {
      if (!sections.contains(id)) return std::nullopt;
      return sections.value(id);
    };
    s.drawIcon = [](const QString& icon, int size) {
      if (icon.isEmpty()) return QImage();
      QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
      image.fill(QColor(icon));
      return image;
    };
    s.workerMode = platform::SerialQueue::Mode::Inline;
    s.privacyPolicyAddress = QStringLiteral("https://zenquill.example/privacy");
    s.mainBundleIdentifier = QStringLiteral("ai.zenquill.mac");
    s.timeZone = testZone();
    return s;
  }

  // Stores one rewrite as applied at `when`; answers its row id.
  int64_t add(std::optional<QString> host, const QString& original, const QString& rewritten, const QDateTime& when,
              bool liked = false) {
    SQLite::Database db(store->dbPath().toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement insert(db,
                             "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText, "
                             "isLiked) VALUES (?, ?, 'user', ?, ?, ?)");
    insert.bind(1, when.toUTC().toString(Qt::ISODate).toStdString());
    if (host) {
      insert.bind(2, host->toStdString());
    } else {
      insert.bind(2);
    }
    insert.bind(3, original.toStdString());
    insert.bind(4, rewritten.toStdString());
    insert.bind(5, liked ? 1 : 0);
    insert.exec();
    return db.getLastInsertRowid();
  }

  static platform::DesktopEntry entry(const QString& id, const QString& name, const QString& icon = {}) {
    platform::DesktopEntry e;
    e.id = id;
    e.name = name;
    e.icon = icon;
    e.exec = id;
    e.arguments = {id};
    return e;
  }

  // Serves virtual time until the reload chain (worker, store, main queue) has nothing left.
  void settle() { platform.scheduler.runUntilIdle(platform::Millis(10)); }

  std::vector<Event> eventsNamed(const QString& name) const {
    std::vector<Event> found;
    for (const Event& e : events) {
      if (e.name == name) found.push_back(e);
    }
    return found;
  }
};

}  // namespace zq::activitytest
