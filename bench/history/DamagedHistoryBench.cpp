// The repair of a damaged history of about 20 MB, for each kind of damage a disk or a crash leaves:
// table pages that hand rows back out of order with one page in a hundred unreadable and the id
// sequence pointing far beyond the rows; a table root that hands one leaf back for every child;
// random bytes scattered over the table; a header SQLite calls an unsupported format; the table's
// first and last leaves, its id counter and its index's root overwritten. Measures what the person waits on before the
// activity window can list anything.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/preferences/RewriteDatabaseRepair.h"
#include "app/preferences/RewriteSchema.h"
#include "tests/support/DamagedTableFile.h"

namespace {

using zq::testsupport::DamagedTableFile;

constexpr qint64 kTargetBytes = 20 * 1024 * 1024;
constexpr int kUnreadableEvery = 100;  // leaf pages
constexpr unsigned kShuffleSeed = 7;
constexpr int kRowsPerTransaction = 2000;
constexpr int kScatteredByteCount = 5000;

// One sound history of about 20 MB, made once; each benchmark damages a copy of it.
struct SoundHistory {
  QTemporaryDir dir{QDir::currentPath() + "/bench-damaged-XXXXXX"};
  QString sound = dir.path() + "/sound.sqlite";
  int rows = 0;
  int rootPage = 0;  // 0-based
  int sequencePage = 0;
  int indexRoot = 0;

  SoundHistory() {
    SQLite::Database db(sound.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(zq::rewriteschema::kCreateTable);
    db.exec(std::string("CREATE INDEX ") + zq::rewriteschema::kListingIndex + " ON rewrites (appliedAt)");
    SQLite::Statement insert(db,
                             "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText) "
                             "VALUES (?, 'com.example.app', 'install-id', ?, ?)");
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const std::string original = QString("Following up on yesterday's notes. ").repeated(4).toStdString();
    for (int i = 0; QFileInfo(sound).size() < kTargetBytes;) {
      SQLite::Transaction transaction(db);
      for (int j = 0; j < kRowsPerTransaction; ++j, ++i) {
        insert.bind(1, start.addSecs(i).toString(Qt::ISODate).toStdString());
        insert.bind(2, original + std::to_string(i));
        insert.bind(3, original + " (polished) " + std::to_string(i));
        insert.exec();
        insert.reset();
      }
      transaction.commit();
    }
    rows = static_cast<int>(db.execAndGet("SELECT count(*) FROM rewrites").getInt());
    rootPage = db.execAndGet("SELECT rootpage FROM sqlite_schema WHERE name = 'rewrites'").getInt() - 1;
    sequencePage = db.execAndGet("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_sequence'").getInt() - 1;
    indexRoot = db.execAndGet(std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") +
                              zq::rewriteschema::kListingIndex + "'")
                    .getInt() -
                1;
  }
};

SoundHistory& soundHistory() {
  static SoundHistory shared;  // removed with its folder at exit
  return shared;
}

enum Damage {
  kShuffledWithUnreadablePages,  // leaf cells out of order, one leaf in a hundred unreadable, far ids
  kEveryChildOneLeaf,            // the table's root hands one leaf back for every child
  kScatteredBytes,               // random bytes over the table's leaves: stray ids, broken records
  kUnsupportedFormat,            // the header's schema format number out of range
  kEdgesCounterAndIndex,         // first and last leaf, the id counter and the index root overwritten
};

void damage(DamagedTableFile& file, const SoundHistory& h, Damage kind) {
  const int rootPage = h.rootPage;
  const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
  switch (kind) {
    case kShuffledWithUnreadablePages:
      file.shuffleCells(DamagedTableFile::kTableLeafPage, kShuffleSeed);
      for (size_t i = leaves.size() / kUnreadableEvery / 2; i < leaves.size(); i += kUnreadableEvery) {
        file.garble(leaves[i]);
      }
      break;
    case kEveryChildOneLeaf:
      file.pointEveryChildAt(rootPage, leaves[leaves.size() / 2]);
      break;
    case kScatteredBytes:
      file.scatterBytes(DamagedTableFile::kTableLeafPage, kScatteredByteCount, kShuffleSeed);
      break;
    case kUnsupportedFormat: {
      QByteArray bytes = file.bytes();
      bytes[44] = bytes[45] = bytes[46] = bytes[47] = char(0x7F);
      file.setBytes(bytes);
      break;
    }
    case kEdgesCounterAndIndex: {
      // The table's leaves in key order are not the file's page order; the first and last rows tell.
      std::vector<int> tableLeaves;
      for (const int page : leaves) {
        if (page != h.sequencePage) tableLeaves.push_back(page);
      }
      for (const int page : {tableLeaves.front(), tableLeaves.back(), h.sequencePage, h.indexRoot}) file.garble(page);
      break;
    }
  }
}

// The repair as the store runs it at open: the check, then the rebuild; the damaged file's copy
// aside is part of the measured time.
void BM_RepairDamaged20MB(benchmark::State& state) {
  SoundHistory& h = soundHistory();
  const auto kind = static_cast<Damage>(state.range(0));
  const QString damaged = h.dir.path() + "/damaged.sqlite";
  const QString path = h.dir.path() + "/rewrites.sqlite";
  QFile::remove(damaged);
  QFile::copy(h.sound, damaged);
  if (kind == kShuffledWithUnreadablePages) {
    SQLite::Database db(damaged.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("UPDATE sqlite_sequence SET seq = 4611686018427387904 WHERE name = 'rewrites'");
  }
  {
    DamagedTableFile file(damaged);
    damage(file, h, kind);
    file.save();
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (const QString& name : QDir(h.dir.path()).entryList({"rewrites.sqlite*"}, QDir::Files)) {
      QFile::remove(h.dir.path() + "/" + name);
    }
    QFile::copy(damaged, path);
    state.ResumeTiming();
    zq::RewriteDatabaseRepair repair(path, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    {
      SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
      if (repair.check(db) != zq::RewriteDatabaseRepair::Verdict::NeedsRebuild) state.SkipWithError("not damaged");
    }
    if (!repair.rebuild()) state.SkipWithError("repair failed");
  }
  SQLite::Database repaired(path.toStdString(), SQLite::OPEN_READONLY);
  state.counters["file_MB"] = double(QFileInfo(damaged).size()) / (1024 * 1024);
  state.counters["rows"] = h.rows;
  state.counters["rows_kept"] = repaired.execAndGet("SELECT count(*) FROM rewrites").getInt();
  // Rows of the damaged file whose original reads when asked for by id, and how many of them the
  // repair kept under that id with that original.
  int readable = 0;
  int keptReadable = 0;
  // (A file whose header SQLite refuses reads nothing by id.)
  try {
    SQLite::Database from(damaged.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement byId(from, "SELECT originalText FROM rewrites WHERE id = ?");
    SQLite::Statement kept(repaired, "SELECT originalText FROM rewrites WHERE id = ?");
    for (int64_t id = 1; id <= h.rows; ++id) {
      byId.tryReset();
      byId.bind(1, id);
      if (byId.tryExecuteStep() != SQLITE_ROW) continue;
      ++readable;
      kept.tryReset();
      kept.bind(1, id);
      if (kept.tryExecuteStep() == SQLITE_ROW && kept.getColumn(0).getString() == byId.getColumn(0).getString()) {
        ++keptReadable;
      }
    }
  } catch (const SQLite::Exception&) {
  }
  state.counters["readable_by_id"] = readable;
  state.counters["kept_of_those"] = keptReadable;
}
BENCHMARK(BM_RepairDamaged20MB)
    ->ArgName("damage")
    ->Arg(kShuffledWithUnreadablePages)
    ->Arg(kEveryChildOneLeaf)
    ->Arg(kScatteredBytes)
    ->Arg(kUnsupportedFormat)
    ->Arg(kEdgesCounterAndIndex)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
