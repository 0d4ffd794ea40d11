#pragma once

// A history of a few thousand rows on a real file, and what it takes to damage it and to tell what
// a repair kept: the rows whose text lies on a page, and the rows a damaged file still gives by id.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>
#include <set>

#include "tests/app/preferences/RewriteStoreFixture.h"

namespace zq {

inline constexpr int kRows = 2000;
// Long enough that a page holds a handful of rows, as in a real history.
inline const QString kPadding = QString(" filler").repeated(30);

// B-tree page kinds, from the first byte of a page.
inline constexpr char kIndexLeafPage = 0x0A;
inline constexpr char kTableLeafPage = 0x0D;

inline QString marker(int row) { return QStringLiteral("<row %1>").arg(row); }

inline QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

inline int pageSize(const QByteArray& file) {
  const int size = (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
  return size == 1 ? 65536 : size;
}

// The row markers whose text lies on a page.
inline std::set<int> markersOnPage(const QByteArray& file, int page) {
  std::set<int> found;
  const int size = pageSize(file);
  const QByteArray bytes = file.mid(page * size, size);
  static const QRegularExpression pattern(QStringLiteral("<row (\\d+)>"));
  for (const auto& match : pattern.globalMatch(QString::fromLatin1(bytes))) found.insert(match.captured(1).toInt());
  return found;
}

inline QStringList damagedFilesAside() {
  return QDir(QFileInfo(platform::Paths::rewritesDatabase()).absolutePath())
      .entryList({QStringLiteral("rewrites.sqlite.damaged-*")}, QDir::Files);
}

class DamagedHistoryFixture : public RewriteStoreFixture {
 protected:
  static QString quickCheck() {
    auto db = openRaw();
    return QString::fromStdString(db.execAndGet("PRAGMA quick_check").getString());
  }

  // A clean start for the next case: the store closed, every history file and copy aside removed,
  // a new store on an empty folder.
  void startOver() {
    store.reset();
    const QString folder = QFileInfo(platform::Paths::rewritesDatabase()).absolutePath();
    for (const QString& name : QDir(folder).entryList({"rewrites.sqlite*"}, QDir::Files)) {
      QFile::remove(folder + "/" + name);
    }
    store = makeStore(platform::Paths::rewritesDatabase());
  }

  // kRows rows written through a second connection in one transaction, then the store closed so
  // everything sits in the main file.
  void fillAndClose() {
    EXPECT_TRUE(entries().empty());  // creates the file with the store's schema
    {
      auto db = openRaw();
      SQLite::Transaction transaction(db);
      SQLite::Statement insert(db,
                               "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText) "
                               "VALUES (?, ?, 'u', ?, ?)");
      const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
      for (int i = 1; i <= kRows; ++i) {
        insert.bind(1, start.addSecs(i).toString(Qt::ISODate).toStdString());
        insert.bind(2, QStringLiteral("host%1").arg(i % 7).toStdString());
        insert.bind(3, (marker(i) + kPadding).toStdString());
        insert.bind(4, QStringLiteral("rewrite %1").arg(i).toStdString());
        insert.exec();
        insert.reset();
      }
      transaction.commit();
    }
    store.reset();
    ASSERT_FALSE(QFile::exists(platform::Paths::rewritesDatabase() + "-wal")) << "checkpointed at close";
  }

  // Overwrites the first page of the given kind (after `after` bytes) with `fill`; answers its number.
  int damagePage(char kind, char fill, int after = 0) {
    const QString path = platform::Paths::rewritesDatabase();
    QByteArray file = readFile(path);
    const int size = pageSize(file);
    for (int page = std::max(1, after / size); page < file.size() / size; ++page) {
      if (file[page * size] != kind) continue;
      file.replace(page * size, size, QByteArray(size, fill));
      writeFile(path, file);
      return page;
    }
    ADD_FAILURE() << "no page of kind " << int(kind);
    return -1;
  }
};

// What a damaged file still gives when asked for each id in turn, as a recovery tool would: the
// row's texts by id, or when the whole row does not read, its texts read one column at a time.
struct ReadableRow {
  QString original;
  QString rewritten;
  bool whole = true;  // every column read
};
inline std::map<int64_t, ReadableRow> rowsReadableById(const QString& path, int64_t highestId) {
  // A copy, so the file under test is never touched by the reading.
  const QString scratch = path + ".scratch";
  QFile::remove(scratch);
  EXPECT_TRUE(QFile::copy(path, scratch));
  std::map<int64_t, ReadableRow> rows;
  try {
    SQLite::Database db(scratch.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement whole(db, "SELECT originalText, rewrittenText, isLiked FROM rewrites WHERE id = ?");
    SQLite::Statement original(db, "SELECT originalText FROM rewrites WHERE id = ?");
    SQLite::Statement rewritten(db, "SELECT rewrittenText FROM rewrites WHERE id = ?");
    for (int64_t id = 1; id <= highestId; ++id) {
      whole.tryReset();
      whole.bind(1, id);
      if (whole.tryExecuteStep() == SQLITE_ROW) {
        rows[id] = {QString::fromStdString(whole.getColumn(0).getString()),
                    QString::fromStdString(whole.getColumn(1).getString()), true};
        continue;
      }
      original.tryReset();
      rewritten.tryReset();
      original.bind(1, id);
      rewritten.bind(1, id);
      if (original.tryExecuteStep() == SQLITE_ROW && rewritten.tryExecuteStep() == SQLITE_ROW) {
        rows[id] = {QString::fromStdString(original.getColumn(0).getString()),
                    QString::fromStdString(rewritten.getColumn(0).getString()), false};
      }
    }
  } catch (const SQLite::Exception&) {
    // Not a database at all: nothing reads.
  }
  QFile::remove(scratch);
  return rows;
}

}  // namespace zq
