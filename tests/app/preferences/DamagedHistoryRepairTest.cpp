// Histories damaged in ways that leave SQLite unable to write them (their header, the pages that
// name the rows, free space read as a record) and a program quitting while one is checked: every
// row that can be read is kept, the file as the person had it is kept aside byte for byte, and the
// history takes new rewrites and deletes afterwards. A cause outside the file leaves it in place.
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "app/preferences/RewriteDatabaseRepair.h"
#include "tests/app/preferences/DamagedHistoryFixture.h"
#include "tests/support/DamagedTableFile.h"
#include "tests/support/OwnerPermissions.h"
#include "tests/support/StdoutCapture.h"

namespace zq {
namespace {

using testsupport::DamagedTableFile;
using testsupport::StdoutCapture;

// Rows written after the file was last checkpointed, still in its write-ahead log.
constexpr int kRowsInLog = 40;

void putWord(QByteArray& bytes, int at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (3 - i)));
}

class DamagedHistoryRepairTest : public DamagedHistoryFixture {
 protected:
  // Adds rows kRows+1 … kRows+kRowsInLog and leaves them in the write-ahead log, as a program that
  // ended without closing the file does.
  void addRowsToLog() {
    auto db = openRaw();
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA wal_autocheckpoint=0");
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    SQLite::Statement insert(db,
                             "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText) "
                             "VALUES (?, 'log', 'u', ?, ?)");
    const QDateTime start(QDate(2026, 1, 2), QTime(0, 0), Qt::UTC);
    for (int i = kRows + 1; i <= kRows + kRowsInLog; ++i) {
      insert.bind(1, start.addSecs(i).toString(Qt::ISODate).toStdString());
      insert.bind(2, (marker(i) + kPadding).toStdString());
      insert.bind(3, QStringLiteral("rewrite %1").arg(i).toStdString());
      insert.exec();
      insert.reset();
    }
  }

  static int rootPage(const char* name) {
    auto db = openRaw();
    SQLite::Statement root(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?");
    root.bind(1, name);
    return root.executeStep() ? root.getColumn(0).getInt() - 1 : -1;
  }

  // The leaf page that holds a row's text.
  static int pageOfRow(const DamagedTableFile& file, int row) {
    for (const int page : file.pages(DamagedTableFile::kTableLeafPage)) {
      if (markersOnPage(file.bytes(), page).count(row)) return page;
    }
    return -1;
  }
};

// What a case expects kept: every row (the damage is in the header only, the pages are sound) or
// the rows the damaged file itself gives when asked for by id.
enum class Kept { everyRow, rowsThatReadById };

struct DamageCase {
  const char* shape;
  bool withLog;  // rows left in the write-ahead log
  Kept kept;
  // Damages the file's bytes; answers false when the damage could not be made.
  std::function<bool(DamagedTableFile&)> damage;
};

TEST_F(DamagedHistoryRepairTest, AHistorySqliteCannotWriteIsRepairedKeepingEveryReadableRowAndStoresAgain) {
  const auto header = [](std::function<void(QByteArray&)> change) {
    return [change](DamagedTableFile& file) {
      QByteArray bytes = file.bytes();
      change(bytes);
      file.setBytes(bytes);
      return true;
    };
  };
  int firstLeaf = -1;
  int lastLeaf = -1;
  int sequencePage = -1;
  int indexRoot = -1;
  int tableRoot = -1;
  const std::vector<DamageCase> cases = {
      {"schema format number SQLite calls unsupported", false, Kept::everyRow,
       header([](QByteArray& bytes) { putWord(bytes, 44, 0xDEADBEEF); })},
      {"write version above 2: opens read-only", false, Kept::everyRow,
       header([](QByteArray& bytes) { bytes[18] = 3; })},
      {"read version above 2: not read at all", false, Kept::everyRow,
       header([](QByteArray& bytes) { bytes[19] = 3; })},
      {"format string", false, Kept::everyRow,
       header([](QByteArray& bytes) { bytes.replace(0, 16, QByteArray("SQLite format 2\0", 16)); })},
      {"payload fractions", false, Kept::everyRow, header([](QByteArray& bytes) { bytes[21] = 0x41; })},
      {"reserved space at the end of each page", false, Kept::everyRow,
       header([](QByteArray& bytes) { bytes[20] = 32; })},
      {"text encoding UTF-16", false, Kept::everyRow, header([](QByteArray& bytes) { putWord(bytes, 56, 2); })},
      {"a page size that is no page size", false, Kept::everyRow,
       [](DamagedTableFile& file) {
         file.setPageSizeField(0x1234);
         return true;
       }},
      {"page count past the end of the file", false, Kept::everyRow,
       header([](QByteArray& bytes) { putWord(bytes, 28, 0x00100000); })},
      {"page size and schema format, rows in the log", true, Kept::everyRow, header([](QByteArray& bytes) {
         bytes[16] = 0x12;
         bytes[17] = 0x34;
         putWord(bytes, 44, 0x7F000001);
       })},
      {"first and last leaf, the id counter and the index root overwritten", false, Kept::rowsThatReadById,
       [&](DamagedTableFile& file) {
         for (const int page : {firstLeaf, lastLeaf, sequencePage, indexRoot}) {
           if (page <= 0) return false;
           file.garble(page);
         }
         return true;
       }},
      {"the table's root overwritten: rows only on their leaves", false, Kept::everyRow,
       [&](DamagedTableFile& file) {
         if (tableRoot <= 0) return false;
         file.garble(tableRoot);
         return true;
       }},
      {"every child of the table's root names one leaf", false, Kept::everyRow,
       [&](DamagedTableFile& file) {
         file.pointEveryChildAt(tableRoot, firstLeaf);
         return true;
       }},
      {"a cell pointer moved into zeroed free space", false, Kept::rowsThatReadById,
       [&](DamagedTableFile& file) {
         const int page = pageOfRow(file, kRows / 2 + 1);
         const auto ids = file.rowIds(page);
         const auto at = std::find(ids.begin(), ids.end(), kRows / 2 + 1) - ids.begin();
         return file.pointCellIntoFreeSpace(page, static_cast<int>(at), false);
       }},
      {"a cell pointer into zeroed free space added before a row", false, Kept::rowsThatReadById,
       [&](DamagedTableFile& file) {
         const int page = pageOfRow(file, kRows / 2 + 1);
         const auto ids = file.rowIds(page);
         const auto at = std::find(ids.begin(), ids.end(), kRows / 2 + 1) - ids.begin();
         return file.pointCellIntoFreeSpace(page, static_cast<int>(at), true);
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.shape);
    const QString path = platform::Paths::rewritesDatabase();
    // A case that fails an assertion still leaves the next one a clean start.
    [&] {
      fillAndClose();
      const int total = kRows + (c.withLog ? kRowsInLog : 0);
      {
        DamagedTableFile sound(path);
        firstLeaf = pageOfRow(sound, 1);
        lastLeaf = pageOfRow(sound, kRows);
        sequencePage = rootPage("sqlite_sequence");
        indexRoot = rootPage("rewrites_appliedAt");
        tableRoot = rootPage("rewrites");
      }
      if (c.withLog) addRowsToLog();
      DamagedTableFile file(path);
      ASSERT_TRUE(c.damage(file));
      ASSERT_TRUE(file.save());
      const QByteArray damaged = readFile(path);
      const QByteArray damagedLog = readFile(path + "-wal");
      ASSERT_EQ(damagedLog.isEmpty(), !c.withLog);
      std::map<int64_t, ReadableRow> expected;
      if (c.kept == Kept::everyRow) {
        for (int row = 1; row <= total; ++row)
          expected[row] = {marker(row) + kPadding, QStringLiteral("rewrite %1").arg(row)};
      } else {
        expected = rowsReadableById(path, total + 100);
        ASSERT_GT(expected.size(), size_t(kRows / 2));
      }

      StdoutCapture capture;
      store = makeStore(path);
      const auto listed = entries(kRows * 2);
      const QStringList lines = capture.lines().filter("[ZQ-Mac][LocalRewriteStore] ");
      const std::string log = lines.join('\n').toStdString();

      // Every readable row is there under its id with its texts, and nothing that is not a row: each
      // listed row is one the history held, once.
      std::map<int64_t, const LocalRewriteEntry*> byId;
      std::set<QString> originals;
      for (const auto& entry : listed) {
        EXPECT_GT(entry.id, 0) << log;
        EXPECT_TRUE(originals.insert(entry.originalText).second) << "kept twice: row " << entry.id;
        static const QRegularExpression rowMarker(QStringLiteral("^<row (\\d+)>"));
        const auto match = rowMarker.match(entry.originalText);
        const int row = match.hasMatch() ? match.captured(1).toInt() : -1;
        EXPECT_TRUE(row >= 1 && row <= total && entry.originalText == marker(row) + kPadding)
            << "not a row of the history: id " << entry.id << "\n"
            << log;
        byId[entry.id] = &entry;
      }
      for (const auto& [id, row] : expected) {
        ASSERT_TRUE(byId.count(id)) << "row " << id << " reads but was not kept\n" << log;
        EXPECT_EQ(byId[id]->originalText, row.original) << id;
        EXPECT_EQ(byId[id]->rewrittenText, row.rewritten) << id;
      }
      if (c.kept == Kept::everyRow) {
        EXPECT_EQ(listed.size(), expected.size()) << log;
      }

      // The file and its log as the person had them, byte for byte.
      const QStringList aside = damagedFilesAside().filter(QRegularExpression("damaged-[0-9TZ]+$"));
      ASSERT_EQ(aside.size(), 1) << log;
      const QString asidePath = QFileInfo(path).absolutePath() + "/" + aside[0];
      EXPECT_EQ(readFile(asidePath), damaged) << "kept as it was";
      EXPECT_EQ(readFile(asidePath + "-wal"), damagedLog) << "its log kept as it was";

      // The counts are what was kept and what was lost.
      const QString complete =
          QStringLiteral(
              "Rebuilt damaged database: copied all %1 rows into a new file; kept the damaged file aside as %2")
              .arg(listed.size())
              .arg(asidePath);
      const QString partial = QStringLiteral("Kept damaged database aside as %1; copied %2 readable rows")
                                  .arg(asidePath)
                                  .arg(listed.size());
      const QStringList counts = lines.filter(complete) + lines.filter(partial);
      ASSERT_EQ(counts.size(), 1) << log;
      if (counts[0].contains(partial)) {
        EXPECT_TRUE(counts[0].endsWith(QStringLiteral(", %1 could not be read").arg(total - int(listed.size()))) ||
                    counts[0].endsWith(", an unknown number of rows could not be read"))
            << counts[0].toStdString();
      } else {
        EXPECT_EQ(int(listed.size()), total);
      }

      // New rewrites and deletes are stored.
      scheduler.advance(std::chrono::hours(24 * 30));
      add(QString("a"), "after the repair");
      auto after = entries(kRows * 2);
      ASSERT_EQ(after.size(), listed.size() + 1) << capture.text().toStdString();
      EXPECT_EQ(after.front().originalText, "after the repair");
      std::optional<bool> deleted;
      store->deleteRewrite(after.back().id, [&](bool done) { deleted = done; });
      scheduler.runPending();
      EXPECT_EQ(deleted, true);
      EXPECT_EQ(entries(kRows * 2).size(), listed.size());
      EXPECT_FALSE(capture.text().contains("Failed")) << capture.text().toStdString();
      store.reset();
      EXPECT_EQ(quickCheck(), "ok");
    }();
    startOver();
  }
}

// Rows read from the leaf pages themselves (the table's root gone) never bring back rows the person
// deleted: their cells and the pages they freed are not rows of the history.
TEST_F(DamagedHistoryRepairTest, RowsReadFromTheLeavesNeverBringBackDeletedRows) {
  fillAndClose();
  const QString path = platform::Paths::rewritesDatabase();
  const auto deleted = [](int row) { return (row >= 500 && row < 900) || row % 10 == 3; };
  {
    auto db = openRaw();
    db.exec("DELETE FROM rewrites WHERE (id >= 500 AND id < 900) OR id % 10 = 3");
    ASSERT_GT(db.execAndGet("PRAGMA freelist_count").getInt(), 0) << "pages were freed";
  }
  const int root = rootPage("rewrites");
  DamagedTableFile file(path);
  file.garble(root);
  ASSERT_TRUE(file.save());

  StdoutCapture capture;
  store = makeStore(path);
  const auto listed = entries(kRows * 2);
  std::set<int64_t> ids;
  for (const auto& entry : listed) {
    EXPECT_FALSE(deleted(static_cast<int>(entry.id))) << "deleted row " << entry.id << " came back";
    EXPECT_EQ(entry.originalText, marker(static_cast<int>(entry.id)) + kPadding);
    ids.insert(entry.id);
  }
  for (int row = 1; row <= kRows; ++row) {
    if (!deleted(row)) {
      EXPECT_TRUE(ids.count(row)) << "row " << row << " was not kept";
    }
  }
}

// A history damaged while the program runs (another program writing into it, a failing disk): the
// write that finds it has the file checked and mended, and is itself kept.
TEST_F(DamagedHistoryRepairTest, AHistoryDamagedWhileInUseIsMendedByTheWriteThatFindsIt) {
  fillAndClose();
  const QString path = platform::Paths::rewritesDatabase();
  store = makeStore(path);
  ASSERT_EQ(entries(kRows * 2).size(), size_t(kRows));
  DamagedTableFile file(path);
  const int lastLeaf = pageOfRow(file, kRows);
  const std::set<int> lost = markersOnPage(file.bytes(), lastLeaf);
  file.garble(lastLeaf);
  ASSERT_TRUE(file.save());
  // Another connection's write makes the store read its pages from the file again.
  openRaw().exec("PRAGMA user_version = 7");

  StdoutCapture capture;
  scheduler.advance(std::chrono::hours(1));
  add(QString("a"), "written to a damaged history");
  const auto listed = entries(kRows * 2);
  const QString log = capture.text();

  EXPECT_TRUE(log.contains("Failed to insert rewrite: database disk image is malformed")) << log.toStdString();
  EXPECT_TRUE(log.contains("Database found damaged while in use; checking it again")) << log.toStdString();
  EXPECT_TRUE(log.contains("Kept damaged database aside as ")) << log.toStdString();
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front().originalText, "written to a damaged history");
  EXPECT_EQ(listed.size(), size_t(kRows) - lost.size() + 1);
  EXPECT_EQ(damagedFilesAside().filter(QRegularExpression("damaged-[0-9TZ]+$")).size(), 1);
}

// A damaged history the store cannot keep a copy of (its folder cannot be written): the file stays
// where it is, as it was, for a later launch to mend.
TEST_F(DamagedHistoryRepairTest, ADamagedHistoryWhoseFolderCannotBeWrittenIsLeftInPlace) {
  fillAndClose();
  const QString path = platform::Paths::rewritesDatabase();
  const QString folder = QFileInfo(path).absolutePath();
  QByteArray bytes = readFile(path);
  putWord(bytes, 44, 0xDEADBEEF);
  writeFile(path, bytes);
  const auto before = QDir(folder).entryList(QDir::Files);

  StdoutCapture capture;
  store = makeStore(path);  // before the folder is made read-only: the store tightens it to 0700
  {
    testsupport::OwnerPermissions permissions;
    if (!permissions.enforced()) GTEST_SKIP() << "permission bits cannot be enforced here";
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    entries();
    store.reset();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  EXPECT_EQ(readFile(path), bytes);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), before);
  EXPECT_TRUE(capture.text().contains("Could not keep damaged database aside: ")) << capture.text().toStdString();
}

// The program quits while a damaged history with rows in its log is being checked: the check's
// connection closes without writing the log into the file or removing it.
TEST_F(DamagedHistoryRepairTest, AQuitDuringTheCheckLeavesTheFileAndItsLogAsTheyWere) {
  fillAndClose();
  addRowsToLog();
  const QString path = platform::Paths::rewritesDatabase();
  DamagedTableFile file(path);
  const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
  file.garble(leaves[leaves.size() / 2]);
  ASSERT_TRUE(file.save());
  const QByteArray damaged = readFile(path);
  const QByteArray log = readFile(path + "-wal");
  ASSERT_FALSE(log.isEmpty());

  for (const int asksBeforeStop : {0, 1, 3}) {
    SCOPED_TRACE(asksBeforeStop);
    int asks = 0;
    RewriteDatabaseRepair repair(path, scheduler.wallNow(), [&] { return ++asks > asksBeforeStop; });
    {
      SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
      repair.check(db);
    }
    EXPECT_EQ(readFile(path), damaged);
    EXPECT_EQ(readFile(path + "-wal"), log);
  }
}

}  // namespace
}  // namespace zq
