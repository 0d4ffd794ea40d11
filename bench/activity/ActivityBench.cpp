// The activity window against a long history: 100,000 stored rewrites over 50 applications (the
// size bench/history fills) and 1,000, with ~280-character texts, plus 200 rewrites of 5,000
// characters. Measures what the person waits on: the main thread's share of a reload (the
// store's answer, applying the list, rebuilding the sidebar and the selected page; discovery,
// the fetch and the diffs run on workers) and building the page of an application with 200
// entries. Aims: main-thread share under 50 ms, page build under 100 ms.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "app/activity/ActivityModel.h"
#include "app/activity/ActivityPage.h"
#include "app/activity/ActivityServices.h"
#include "app/activity/ActivitySidebar.h"
#include "app/activity/ActivityWindowView.h"
#include "app/preferences/LocalRewriteStore.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Preferences.h"
#include "platform/testing/FakeDesktopEntries.h"
#include "platform/testing/FakePasteboard.h"
#include "platform/testing/FakeWorkspace.h"
#include "platform/testing/ManualScheduler.h"

namespace {

using namespace zq;
using platform::testing::ManualScheduler;

constexpr int kHosts = 50;
constexpr int kSecondsBetweenRows = 30;
constexpr std::chrono::microseconds kPollInterval{200};

QString hostName(int index) { return QStringLiteral("com.example.app%1").arg(index); }

// One history file, filled once through a second connection in one transaction.
struct History {
  QTemporaryDir dir{QDir::currentPath() + "/bench-activity-XXXXXX"};
  ManualScheduler scheduler{QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)};
  std::unique_ptr<LocalRewriteStore> store;

  History(int rows, int textLength) {
    const QString path = dir.path() + "/rewrites.sqlite";
    store = std::make_unique<LocalRewriteStore>(scheduler, path, platform::SerialQueue::Mode::Inline);
    store->fetchEntries(0, [](auto) {});
    scheduler.runPending();
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
                             "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText, "
                             "isLiked) VALUES (?, ?, 'install-id', ?, ?, ?)");
    const QString sentence = QStringLiteral("Hi team, just following up on the notes from yesterday's meeting. ");
    const QString original = sentence.repeated(textLength / int(sentence.size()) + 1).left(textLength);
    const QString rewritten = QString(original)
                                  .replace(QStringLiteral("Hi team"), QStringLiteral("Hello team"))
                                  .replace(QStringLiteral("notes"), QStringLiteral("minutes"));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < rows; ++i) {
      insert.bind(1, start.addSecs(qint64(i) * kSecondsBetweenRows).toString(Qt::ISODate).toStdString());
      insert.bind(2, hostName(i % kHosts).toStdString());
      insert.bind(3, (original + QString::number(i)).toStdString());
      insert.bind(4, (rewritten + QString::number(i)).toStdString());
      insert.bind(5, i % 10 == 0 ? 1 : 0);
      insert.exec();
      insert.reset();
    }
    transaction.commit();
    store->stop();
    // The reloads use a store with a queue of its own, as the application does.
    store = std::make_unique<LocalRewriteStore>(scheduler, path);
  }
};

History& history(int rows, int textLength) {
  static std::map<std::pair<int, int>, std::unique_ptr<History>> files;
  auto& file = files[{rows, textLength}];
  if (!file) file = std::make_unique<History>(rows, textLength);
  return *file;
}

struct Window {
  platform::Preferences preferences;
  platform::NotificationCenter notifications;
  platform::testing::FakeWorkspace workspace;
  platform::testing::FakePasteboard pasteboard;
  ActivityServices services;
  std::unique_ptr<ActivityWindowView> view;

  explicit Window(History& h) : notifications(h.scheduler) {
    services.scheduler = &h.scheduler;
    services.preferences = &preferences;
    services.notifications = &notifications;
    services.workspace = &workspace;
    services.pasteboard = &pasteboard;
    services.store = h.store.get();
    services.makeDesktopEntries = [] { return std::make_unique<platform::testing::FakeDesktopEntries>(); };
    services.catalogueSection = [](const QString&) { return std::optional<QString>(); };
    view = std::make_unique<ActivityWindowView>(services);
    view->show();
  }
};

// The main queue's work of one reload, timed; the workers' share waits outside the clock.
double reloadOnMain(History& h, Window& w) {
  const int before = w.view->sidebar()->loader().reloadsApplied();
  w.view->sidebar()->reloadActivity();
  double mainSeconds = 0;
  while (w.view->sidebar()->loader().reloadsApplied() == before) {
    if (h.scheduler.pendingCount() == 0) {
      std::this_thread::sleep_for(kPollInterval);
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    h.scheduler.runPending();
    QApplication::processEvents();  // the layout and paint requests the new list made
    mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return mainSeconds;
}

void BM_ReloadMainThreadShare(benchmark::State& state) {
  History& h = history(int(state.range(0)), int(state.range(1)));
  Window w(h);
  reloadOnMain(h, w);  // warm: the first run fills the caches of the file and the fonts
  // The reload of the view coming on screen may still be on its way: let it land first.
  ActivityLoader& loader = w.view->sidebar()->loader();
  while (loader.reloadsApplied() < loader.reloadsStarted()) {
    std::this_thread::sleep_for(kPollInterval);
    h.scheduler.runPending();
  }
  for (auto _ : state) state.SetIterationTime(reloadOnMain(h, w));
  state.counters["items"] = double(w.view->state().items().size());
}
BENCHMARK(BM_ReloadMainThreadShare)
    ->Args({100'000, 280})
    ->Args({1'000, 280})
    ->Args({200, 5'000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The page of one application holding the 200 newest rewrites.
void BM_PageBuild200Entries(benchmark::State& state) {
  History& h = history(int(state.range(0)), int(state.range(1)));
  std::vector<LocalRewriteEntry> rows;
  h.store->fetchEntries(200, [&](std::vector<LocalRewriteEntry> list) { rows = std::move(list); });
  h.store->waitUntilIdle();
  h.scheduler.runPending();
  for (LocalRewriteEntry& row : rows) row.hostAppId = QStringLiteral("com.example.one");
  const QList<ActivityItem> items = ActivityModel::buildActivityItems(rows, {}, {}, {});
  Window w(h);
  ActivityPage page(w.services);
  page.resize(ActivityWindowView::kPageWidth, ActivityWindowView::kHeight);
  page.show();
  for (auto _ : state) {
    page.setContent(&items.first(), {});
    QApplication::processEvents();  // the layout pass the page needs before it is painted
    // and any second pass the lines ask for once they know their widths
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  state.counters["entries"] = double(items.first().history.size());
}
BENCHMARK(BM_PageBuild200Entries)
    ->Args({100'000, 280})
    ->Args({1'000, 280})
    ->Args({200, 5'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
