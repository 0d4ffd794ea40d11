// The rewrite history at a size a long-time user reaches: 100,000 rewrites over 50 applications.
// Measures what the person waits on indirectly: opening the history (with its damage check),
// recording one rewrite, filling the activity window, and choosing the user examples that go with
// every rewrite request.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "app/preferences/LocalRewriteStore.h"
#include "platform/testing/ManualScheduler.h"

namespace {

using zq::LocalRewriteStore;
using zq::platform::testing::ManualScheduler;

constexpr int kRows = 100'000;
constexpr int kHosts = 50;
constexpr int kSecondsBetweenRows = 30;
constexpr int kLikedEvery = 10;
constexpr int kActivityLimit = 200;
constexpr int kExampleLimit = 5;

QString hostName(int index) { return QStringLiteral("com.example.app%1").arg(index); }

struct History {
  QTemporaryDir dir{QDir::currentPath() + "/bench-history-XXXXXX"};
  ManualScheduler scheduler{QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)};
  std::unique_ptr<LocalRewriteStore> store;
  QString path = dir.path() + "/rewrites.sqlite";

  History() {
    store = std::make_unique<LocalRewriteStore>(scheduler, path, zq::platform::SerialQueue::Mode::Inline);
    store->fetchEntries(0, [](auto) {});  // creates the file, table and indexes
    scheduler.runPending();

    // Filled through a second connection in one transaction; one store insert per row would take
    // a file sync per row.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
                             "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText, "
                             "entryPoint, captureSource, writingTraits, isLiked) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const char* traits[] = {"clear,concise", "clear", nullptr, "friendly,detailed", "concise"};
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const std::string original =
        QString("Hi team, just following up on the notes from yesterday's meeting. ").repeated(4).toStdString();
    for (int i = 0; i < kRows; ++i) {
      insert.bind(1, start.addSecs(qint64(i) * kSecondsBetweenRows).toString(Qt::ISODate).toStdString());
      insert.bind(2, hostName(i % kHosts).toStdString());
      insert.bind(3, "install-id");
      insert.bind(4, original + std::to_string(i));
      insert.bind(5, original + " (polished) " + std::to_string(i));
      insert.bind(6, "hotkey");
      insert.bind(7, "ax_smart_read");
      if (const char* t = traits[i % std::size(traits)]) {
        insert.bind(8, t);
      } else {
        insert.bind(8);
      }
      insert.bind(9, i % kLikedEvery == 0 ? 1 : 0);
      insert.exec();
      insert.reset();
    }
    transaction.commit();
  }
};

History& history() {
  static History shared;  // removed with its folder at exit
  return shared;
}

// The first operation of a session: open, quick check of every page, schema steps.
void BM_OpenWithCheck(benchmark::State& state) {
  History& h = history();
  for (auto _ : state) {
    LocalRewriteStore store(h.scheduler, h.path, zq::platform::SerialQueue::Mode::Inline);
    store.fetchEntries(0, [](auto) {});
    h.scheduler.runPending();
  }
}
BENCHMARK(BM_OpenWithCheck)->Unit(benchmark::kMillisecond);

// The check on its own, on a connection of its own.
void BM_QuickCheckOnly(benchmark::State& state) {
  History& h = history();
  SQLite::Database db(h.path.toStdString(), SQLite::OPEN_READONLY);
  for (auto _ : state) {
    if (db.execAndGet("PRAGMA quick_check").getString() != "ok") state.SkipWithError("check failed");
  }
}
BENCHMARK(BM_QuickCheckOnly)->Unit(benchmark::kMillisecond);

void BM_InsertOneRewrite(benchmark::State& state) {
  History& h = history();
  for (auto _ : state) {
    h.store->logRewrite(hostName(7), "install-id", "A short original.", "A short rewrite.", QString("hotkey"),
                        QString("ax_smart_read"), QStringList{"clear", "concise"}, false);
  }
}
BENCHMARK(BM_InsertOneRewrite)->Unit(benchmark::kMicrosecond);

void BM_ListNewest200(benchmark::State& state) {
  History& h = history();
  size_t listed = 0;
  for (auto _ : state) {
    h.store->fetchEntries(kActivityLimit, [&](std::vector<zq::LocalRewriteEntry> entries) { listed = entries.size(); });
    h.scheduler.runPending();
  }
  if (listed != kActivityLimit) state.SkipWithError("listing came back short");
}
BENCHMARK(BM_ListNewest200)->Unit(benchmark::kMicrosecond);

void BM_UserExamplesForHost(benchmark::State& state) {
  History& h = history();
  QString json;
  for (auto _ : state) {
    h.store->fetchRecentRewritesJSON(hostName(13), QStringList{"clear", "concise"}, kExampleLimit,
                                     [&](QString text) { json = std::move(text); });
    h.scheduler.runPending();
  }
  if (json == "[]") state.SkipWithError("no examples picked");
}
BENCHMARK(BM_UserExamplesForHost)->Unit(benchmark::kMicrosecond);

void BM_UserExamplesUnknownHost(benchmark::State& state) {
  History& h = history();
  for (auto _ : state) {
    h.store->fetchRecentRewritesJSON(std::nullopt, QStringList{"clear"}, kExampleLimit, [](QString) {});
    h.scheduler.runPending();
  }
}
BENCHMARK(BM_UserExamplesUnknownHost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
