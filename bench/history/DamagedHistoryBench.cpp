// The repair of a damaged history of about 20 MB: its table pages hand rows back out of order,
// one page in a hundred is unreadable and the id sequence points far beyond the rows. Measures
// what the person waits on before the activity window can list anything.
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>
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

struct DamagedHistory {
  QTemporaryDir dir{QDir::currentPath() + "/bench-damaged-XXXXXX"};
  QString damaged = dir.path() + "/damaged.sqlite";
  QString path = dir.path() + "/rewrites.sqlite";
  int rows = 0;

  DamagedHistory() {
    {
      SQLite::Database db(damaged.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      db.exec(zq::rewriteschema::kCreateTable);
      SQLite::Statement insert(db,
                               "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText) "
                               "VALUES (?, 'com.example.app', 'install-id', ?, ?)");
      const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
      const std::string original = QString("Following up on yesterday's notes. ").repeated(4).toStdString();
      for (int i = 0; QFileInfo(damaged).size() < kTargetBytes;) {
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
      db.exec("UPDATE sqlite_sequence SET seq = 4611686018427387904 WHERE name = 'rewrites'");
    }
    DamagedTableFile file(damaged);
    file.shuffleCells(DamagedTableFile::kTableLeafPage, kShuffleSeed);
    const auto leaves = file.pages(DamagedTableFile::kTableLeafPage);
    for (size_t i = leaves.size() / kUnreadableEvery / 2; i < leaves.size(); i += kUnreadableEvery) {
      file.garble(leaves[i]);
    }
    file.save();
  }
};

DamagedHistory& damagedHistory() {
  static DamagedHistory shared;  // removed with its folder at exit
  return shared;
}

void BM_RepairDamaged20MB(benchmark::State& state) {
  DamagedHistory& h = damagedHistory();
  for (auto _ : state) {
    state.PauseTiming();
    for (const QString& name : QDir(h.dir.path()).entryList({"rewrites.sqlite*"}, QDir::Files)) {
      QFile::remove(h.dir.path() + "/" + name);
    }
    QFile::copy(h.damaged, h.path);
    state.ResumeTiming();
    zq::RewriteDatabaseRepair repair(h.path, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    {
      SQLite::Database db(h.path.toStdString(), SQLite::OPEN_READWRITE);
      if (repair.check(db) != zq::RewriteDatabaseRepair::Verdict::NeedsRebuild) state.SkipWithError("not damaged");
    }
    if (!repair.rebuild()) state.SkipWithError("repair failed");
  }
  SQLite::Database repaired(h.path.toStdString(), SQLite::OPEN_READONLY);
  state.counters["file_MB"] = double(QFileInfo(h.damaged).size()) / (1024 * 1024);
  state.counters["rows"] = h.rows;
  state.counters["rows_kept"] = repaired.execAndGet("SELECT count(*) FROM rewrites").getInt();
}
BENCHMARK(BM_RepairDamaged20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
