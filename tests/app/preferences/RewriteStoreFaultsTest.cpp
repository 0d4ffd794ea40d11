// The history store against what a real desktop does to its file: other connections holding it,
// and pages damaged on disk.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "app/preferences/RewriteDatabaseRepair.h"
#include "tests/app/preferences/DamagedHistoryFixture.h"
#include "tests/support/DamagedTableFile.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using testsupport::DamagedTableFile;
using testsupport::StdoutCapture;

using RewriteStoreFaultsTest = DamagedHistoryFixture;

// The default file system of SQLite with its sleep taken over, while it is installed: a
// connection that waits for another's lock sleeps through it, and that sleep is where the test
// learns that a writer waits. The first sleep tells the test and returns once the test says the
// lock is gone; later ones return at once. No real time passes.
class WaitingWriterSignal {
 public:
  WaitingWriterSignal() : base_(sqlite3_vfs_find(nullptr)) {
    current_ = this;
    vfs_ = *base_;
    vfs_.zName = "zq-waiting-writer-signal";
    vfs_.xSleep = &sleep;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~WaitingWriterSignal() {
    sqlite3_vfs_register(base_, 1);
    sqlite3_vfs_unregister(&vfs_);
    current_ = nullptr;
  }
  WaitingWriterSignal(const WaitingWriterSignal&) = delete;
  WaitingWriterSignal& operator=(const WaitingWriterSignal&) = delete;

  // Answers once a connection sleeps, waiting for a lock.
  void waitForAWaitingWriter() { waiting_.get_future().wait(); }
  // The lock is gone: the sleeping writer goes on.
  void release() { released_.set_value(); }

 private:
  static int sleep(sqlite3_vfs*, int microseconds) {
    WaitingWriterSignal* self = current_;
    if (self && !self->signalled_.exchange(true)) {
      self->waiting_.set_value();
      self->released_.get_future().wait();
    }
    return microseconds;
  }

  static inline WaitingWriterSignal* current_ = nullptr;
  sqlite3_vfs* base_;
  sqlite3_vfs vfs_{};
  std::atomic<bool> signalled_{false};
  std::promise<void> waiting_;
  std::promise<void> released_;
};

TEST_F(RewriteStoreFaultsTest, InsertsWaitForOtherConnectionsInsteadOfFailing) {
  // The store's connection is opened on the file system whose sleep tells when a writer waits.
  WaitingWriterSignal signal;
  store.reset();
  store = makeStore(platform::Paths::rewritesDatabase());
  add(QString("a"), "first");
  StdoutCapture capture;
  // An open read (a statement part-way through its rows) does not hold inserts up.
  {
    auto reader = openRaw();
    SQLite::Statement reading(reader, "SELECT id FROM rewrites");
    ASSERT_TRUE(reading.executeStep());
    for (int i = 0; i < 5; ++i) add(QString("a"), QStringLiteral("during a read %1").arg(i));
  }
  // Another connection's exclusive transaction delays the inserts; every one lands after it.
  std::promise<void> locked;
  std::thread holder([&locked, &signal] {
    auto db = openRaw();
    db.exec("BEGIN EXCLUSIVE");
    db.exec("INSERT INTO rewrites (appliedAt, userId, originalText, rewrittenText) VALUES ('x', 'u', 'o', 'r')");
    locked.set_value();
    // The lock is held until an insert is seen waiting for it.
    signal.waitForAWaitingWriter();
    db.exec("COMMIT");
    signal.release();
  });
  locked.get_future().wait();
  for (int i = 0; i < 10; ++i) add(QString("a"), QStringLiteral("during a lock %1").arg(i));
  holder.join();
  const QString log = capture.text();

  EXPECT_EQ(entries().size(), 1u + 5 + 1 + 10);
  EXPECT_FALSE(log.contains("Failed")) << log.toStdString();
  EXPECT_EQ(log.count("Logged rewrite to local database"), 15);
  // Its connection goes before the file system it was opened on.
  store.reset();
}

TEST_F(RewriteStoreFaultsTest, ARowThatCannotWaitLongEnoughIsLoggedWithTheReasonAndNoText) {
  store = std::make_unique<LocalRewriteStore>(scheduler, platform::Paths::rewritesDatabase(),
                                              platform::SerialQueue::Mode::Inline, std::chrono::milliseconds(20));
  add(QString("a"), "first");
  std::promise<void> locked;
  std::promise<void> tried;
  std::thread holder([&] {
    auto db = openRaw();
    db.exec("BEGIN EXCLUSIVE");
    db.exec("INSERT INTO rewrites (appliedAt, userId, originalText, rewrittenText) VALUES ('x', 'u', 'o', 'r')");
    locked.set_value();
    tried.get_future().wait();
    db.exec("COMMIT");
  });
  locked.get_future().wait();
  StdoutCapture capture;
  add(QString("a"), "secret words");
  tried.set_value();
  holder.join();
  const QString log = capture.text();
  EXPECT_TRUE(log.contains("[ZQ-Mac][LocalRewriteStore] Failed to insert rewrite: database is locked"))
      << log.toStdString();
  EXPECT_FALSE(log.contains("secret"));
  add(QString("a"), "after");
  EXPECT_EQ(entries().size(), 3u);
}

TEST_F(RewriteStoreFaultsTest, ADamagedIndexIsRebuiltAndEveryRowListsAgain) {
  fillAndClose();
  const int page = damagePage(kIndexLeafPage, 0);
  ASSERT_GT(page, 0);
  const QString path = platform::Paths::rewritesDatabase();
  const QByteArray damaged = readFile(path);

  StdoutCapture capture;
  store = makeStore(path);
  const auto listed = entries(kRows * 2);
  const QString log = capture.text();

  EXPECT_EQ(listed.size(), size_t(kRows));
  EXPECT_TRUE(log.contains("Database check failed: ")) << log.toStdString();
  // Rebuilding the indexes is enough unless the damaged index cannot even be dropped; then every
  // row is copied into a new file.
  EXPECT_TRUE(log.contains("Rebuilt damaged indexes; kept the damaged file aside as ") ||
              log.contains("Rebuilt damaged database: copied all 2000 rows into a new file; kept the damaged file "
                           "aside as "))
      << log.toStdString();
  // The indexes are rebuilt in the file only once it is kept aside as the person had it.
  const QStringList aside = damagedFilesAside();
  ASSERT_EQ(aside.size(), 1) << log.toStdString();
  EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + "/" + aside[0]), damaged) << "kept as it was";
  store.reset();
  EXPECT_EQ(quickCheck(), "ok");
}

TEST_F(RewriteStoreFaultsTest, ADamagedTableIsKeptAsideAndItsReadableRowsCopied) {
  fillAndClose();
  const QString path = platform::Paths::rewritesDatabase();
  // Garbage over the page that holds one row in the middle of the history.
  const int offset = static_cast<int>(readFile(path).indexOf(marker(kRows / 2).toUtf8()));
  ASSERT_GT(offset, 0);
  const int page = damagePage(kTableLeafPage, char(0xAB), offset - offset % pageSize(readFile(path)));
  ASSERT_GT(page, 0);
  const QByteArray damaged = readFile(path);

  StdoutCapture capture;
  store = makeStore(path);
  const auto listed = entries(kRows * 2);
  scheduler.advance(std::chrono::hours(1));  // later than every fixture row
  add(QString("a"), "after the repair");
  const QStringList lines = capture.lines().filter("[ZQ-Mac][LocalRewriteStore] ");

  // Rows on the damaged page are gone; every other row lists, newest first as always.
  EXPECT_LT(listed.size(), size_t(kRows));
  EXPECT_GT(listed.size(), size_t(kRows - 100));
  std::set<int64_t> ids;
  for (const auto& entry : listed) ids.insert(entry.id);
  EXPECT_FALSE(ids.count(kRows / 2));
  EXPECT_TRUE(ids.count(1) && ids.count(kRows));
  EXPECT_EQ(entries(kRows * 2).front().originalText, "after the repair");

  const QStringList aside = damagedFilesAside();
  ASSERT_EQ(aside.size(), 1) << lines.join("\n").toStdString();
  EXPECT_EQ(aside[0], "rewrites.sqlite.damaged-20260101T000000Z");
  EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + "/" + aside[0]), damaged) << "kept as it was";
  const QString expected = QStringLiteral(
                               "[ZQ-Mac][LocalRewriteStore] Kept damaged database aside as %1/%2; copied %3 readable "
                               "rows, %4 could not be read")
                               .arg(QFileInfo(path).absolutePath(), aside[0])
                               .arg(listed.size())
                               .arg(kRows - listed.size());
  EXPECT_TRUE(lines.contains(expected)) << lines.join('\n').toStdString();
  store.reset();
  EXPECT_EQ(quickCheck(), "ok");
  // The next id is never one the damaged file handed out.
  auto db = openRaw();
  EXPECT_GT(db.execAndGet("SELECT max(id) FROM rewrites").getInt64(), kRows);
}

// Damage that hands rows back out of order, with ids that jump back and forth, next to a page that
// cannot be read at all: the repair ends, keeps the file aside and copies every row off that page.
TEST_F(RewriteStoreFaultsTest, ARepairEndsWhateverOrderTheDamagedRowsComeBackIn) {
  struct Case {
    const char* name;
    // Answers the rows whose text was on the page made unreadable.
    std::function<std::set<int>(DamagedTableFile&)> damage;
  };
  const auto garble = [](DamagedTableFile& file, int page) {
    const std::set<int> lost = markersOnPage(file.bytes(), page);
    file.garble(page);
    return lost;
  };
  const auto garbleMiddleLeaf = [&](DamagedTableFile& file) {
    const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
    return garble(file, leaves[leaves.size() / 2]);
  };
  const std::vector<Case> cases = {
      {"leaf cells out of order",
       [&](DamagedTableFile& file) {
         file.shuffleCells(DamagedTableFile::kTableLeafPage, 7);
         return garbleMiddleLeaf(file);
       }},
      {"row ids 1, 0, 9857, 0, ...",
       [&](DamagedTableFile& file) {
         file.scrambleRowIds(11);
         return garbleMiddleLeaf(file);
       }},
      {"interior and leaf cells out of order, ids scrambled",
       [&](DamagedTableFile& file) {
         file.shuffleCells(DamagedTableFile::kTableInteriorPage, 3);
         file.shuffleCells(DamagedTableFile::kTableLeafPage, 5);
         file.scrambleRowIds(13);
         return garbleMiddleLeaf(file);
       }},
      {"last page unreadable, ids handed out far beyond the rows",
       [&](DamagedTableFile& file) { return garble(file, file.pages(DamagedTableFile::kTableLeafPage).back()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = platform::Paths::rewritesDatabase();
    // A case that fails an assertion still leaves the next one a clean start.
    [&] {
      fillAndClose();
      {
        auto db = openRaw();
        db.exec("UPDATE sqlite_sequence SET seq = 4611686018427387904 WHERE name = 'rewrites'");
      }
      DamagedTableFile file(path);
      const std::set<int> lost = c.damage(file);
      ASSERT_TRUE(file.save());
      ASSERT_FALSE(lost.empty());
      const QByteArray damaged = readFile(path);

      StdoutCapture capture;
      store = makeStore(path);
      const auto listed = entries(kRows * 2);
      const QString log = capture.text();

      // Every row off the unreadable page is kept, once.
      std::set<QString> originals;
      for (const auto& entry : listed) originals.insert(entry.originalText);
      EXPECT_EQ(originals.size(), listed.size()) << "no row copied twice";
      for (int row = 1; row <= kRows; ++row) {
        if (!lost.count(row)) {
          EXPECT_TRUE(originals.count(marker(row) + kPadding)) << "row " << row << " was lost";
        }
      }
      EXPECT_EQ(listed.size(), size_t(kRows) - lost.size());
      std::set<int64_t> ids;
      for (const auto& entry : listed) ids.insert(entry.id);
      EXPECT_EQ(ids.size(), listed.size()) << "no id twice";
      const QStringList aside = damagedFilesAside();
      ASSERT_EQ(aside.size(), 1) << log.toStdString();
      EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + "/" + aside[0]), damaged) << "kept as it was";
      EXPECT_TRUE(log.contains("Kept damaged database aside as ")) << log.toStdString();
      store.reset();
      EXPECT_EQ(quickCheck(), "ok");
    }();
    startOver();
  }
}

// Each way a history file is found damaged: the repair keeps every row that reads, by scanning
// the table or by asking for its id, keeps the file aside exactly as it was, tells the true
// counts, and the history takes new rewrites afterwards.
TEST_F(RewriteStoreFaultsTest, ARepairKeepsEveryRowThatReadsAndTheDamagedFileAsItWas) {
  struct Damage {
    std::set<int> lostMarkers;  // rows on a page that does not read at all
  };
  struct Case {
    const char* name;
    std::function<Damage(DamagedTableFile&, int rootPage)> damage;
  };
  const auto strayIdBeforeUnreadablePage = [](int64_t strayId) {
    return [strayId](DamagedTableFile& file, int) {
      const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
      const int stray = leaves[leaves.size() / 3];
      const int unreadable = leaves[leaves.size() / 3 + 1];
      const int cells = static_cast<int>(file.rowIds(stray).size());
      EXPECT_TRUE(file.setRowId(stray, cells / 2, strayId));
      Damage damage{markersOnPage(file.bytes(), unreadable)};
      file.garble(unreadable);
      return damage;
    };
  };
  const std::vector<Case> cases = {
      {"every child of the table's root names one leaf",
       [](DamagedTableFile& file, int rootPage) {
         const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
         file.pointEveryChildAt(rootPage, leaves[leaves.size() / 2]);
         return Damage{};
       }},
      {"a stray id far past the highest before an unreadable page", strayIdBeforeUnreadablePage(16000)},
      {"a stray id of a later row before an unreadable page", strayIdBeforeUnreadablePage(kRows - 10)},
      {"rows whose isLiked does not read",
       [](DamagedTableFile& file, int) {
         const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
         for (const size_t leaf : {size_t(1), leaves.size() / 2, leaves.size() - 2}) {
           // An eight-byte integer in the header, no bytes for it in the record.
           EXPECT_TRUE(file.setSerialType(leaves[leaf], 1, 9, 6));
         }
         return Damage{};
       }},
      {"400 random bytes over the table's leaves",
       [](DamagedTableFile& file, int) {
         file.scatterBytes(DamagedTableFile::kTableLeafPage, 400, 5);
         return Damage{};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = platform::Paths::rewritesDatabase();
    // A case that fails an assertion still leaves the next one a clean start.
    [&] {
      fillAndClose();
      const int rootPage =
          static_cast<int>(
              openRaw().execAndGet("SELECT rootpage FROM sqlite_schema WHERE name = 'rewrites'").getInt()) -
          1;
      DamagedTableFile file(path);
      const Damage damage = c.damage(file, rootPage);
      ASSERT_TRUE(file.save());
      const QByteArray damaged = readFile(path);
      const auto readable = rowsReadableById(path, kRows + 100);

      StdoutCapture capture;
      store = makeStore(path);
      const auto listed = entries(kRows * 2);
      const QStringList lines = capture.lines().filter("[ZQ-Mac][LocalRewriteStore] ");
      const std::string log = lines.join('\n').toStdString();

      // Every row that reads by id is there, under its id, with its texts; one whose other columns
      // do not read is there as not liked.
      std::map<int64_t, const LocalRewriteEntry*> byId;
      std::set<QString> originals;
      for (const auto& entry : listed) {
        byId[entry.id] = &entry;
        originals.insert(entry.originalText);
      }
      for (const auto& [id, row] : readable) {
        ASSERT_TRUE(byId.count(id)) << "row " << id << " reads by id but was not kept\n" << log;
        EXPECT_EQ(byId[id]->originalText, row.original) << id;
        EXPECT_EQ(byId[id]->rewrittenText, row.rewritten) << id;
        if (!row.whole) {
          EXPECT_FALSE(byId[id]->isLiked) << id;
        }
      }
      // Rows that read only by scanning the table are kept too: every row off the unreadable page.
      if (!damage.lostMarkers.empty()) {
        for (int row = 1; row <= kRows; ++row) {
          if (damage.lostMarkers.count(row)) continue;
          EXPECT_TRUE(originals.count(marker(row) + kPadding)) << "row " << row << " was readable\n" << log;
        }
        EXPECT_EQ(listed.size(), size_t(kRows) - damage.lostMarkers.size()) << log;
      }
      EXPECT_EQ(readable.empty(), listed.empty());

      // The file as the person had it is kept aside, byte for byte.
      const QStringList aside = damagedFilesAside();
      ASSERT_EQ(aside.size(), 1) << log;
      EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + "/" + aside[0]), damaged) << "kept as it was";

      // The log's counts are what was kept and what was lost.
      {
        const QString counts =
            QStringLiteral("[ZQ-Mac][LocalRewriteStore] Kept damaged database aside as %1/%2; copied %3 readable rows")
                .arg(QFileInfo(path).absolutePath(), aside[0])
                .arg(listed.size());
        const QStringList found = lines.filter(counts);
        ASSERT_EQ(found.size(), 1) << log;
        EXPECT_TRUE(found[0].endsWith(QStringLiteral(", %1 could not be read").arg(kRows - int(listed.size()))))
            << found[0].toStdString();
      }

      // New rewrites are stored.
      scheduler.advance(std::chrono::hours(1));
      add(QString("a"), "after the repair");
      const auto after = entries(kRows * 2);
      ASSERT_EQ(after.size(), listed.size() + 1) << capture.text().toStdString();
      // (Listed by its time among the kept rows, some of whose times a damaged byte may have changed.)
      EXPECT_EQ(std::count_if(after.begin(), after.end(),
                              [](const LocalRewriteEntry& entry) { return entry.originalText == "after the repair"; }),
                1);
      store.reset();
      EXPECT_EQ(quickCheck(), "ok");
    }();
    startOver();
  }
}

// Quitting while a damaged file is being repaired: the repair gives up at once, the damaged file
// stays where it was for the next launch, and nothing half-made is left beside it.
TEST_F(RewriteStoreFaultsTest, AStopRequestEndsARepairPartWayAndLeavesTheFileAsItWas) {
  fillAndClose();
  const QString path = platform::Paths::rewritesDatabase();
  DamagedTableFile file(path);
  file.shuffleCells(DamagedTableFile::kTableLeafPage, 7);
  const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
  file.garble(leaves[leaves.size() / 2]);
  ASSERT_TRUE(file.save());
  const QByteArray damaged = readFile(path);

  for (const int asksBeforeStop : {0, 1, 5, 50}) {
    SCOPED_TRACE(asksBeforeStop);
    int asks = 0;
    RewriteDatabaseRepair repair(path, scheduler.wallNow(), [&] { return ++asks > asksBeforeStop; });
    StdoutCapture capture;
    {
      SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
      if (repair.check(db) != RewriteDatabaseRepair::Verdict::NeedsRebuild) continue;  // stopped in the check
    }
    EXPECT_FALSE(repair.rebuild());
    EXPECT_TRUE(capture.text().contains("Stopped rebuilding damaged database: the program is quitting"))
        << capture.text().toStdString();
    EXPECT_EQ(readFile(path), damaged);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"rewrites.sqlite*"}, QDir::Files),
              QStringList{"rewrites.sqlite"});
  }
}

TEST_F(RewriteStoreFaultsTest, ASoundFileIsLeftAsItIs) {
  fillAndClose();
  const QByteArray before = readFile(platform::Paths::rewritesDatabase());
  StdoutCapture capture;
  store = makeStore(platform::Paths::rewritesDatabase());
  EXPECT_EQ(entries(kRows * 2).size(), size_t(kRows));
  EXPECT_FALSE(capture.text().contains("check")) << capture.text().toStdString();
  store.reset();
  EXPECT_EQ(readFile(platform::Paths::rewritesDatabase()).size(), before.size());
  EXPECT_TRUE(damagedFilesAside().isEmpty());
}

}  // namespace
}  // namespace zq
