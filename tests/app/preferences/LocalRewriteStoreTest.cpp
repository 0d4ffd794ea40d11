/*
 * Tests the local rewrite history kept in an SQLite file: lazy creation with a fixed table text
 * and two indexes, migration of older tables, encoding of trait lists, newest-first listing, likes
 * and deletions, and behaviour when the path cannot hold a database or the file is not one. Most
 * tests use the fixture's store through helpers such as add and entries, and inspect the file
 * directly with openRaw and SQLiteCpp statements. Answers come through callbacks posted to the
 * scheduler, so they appear only after scheduler.runPending. Two tests build a store of their own
 * to check its worker queue, waitUntilIdle and stop. Log output is read with gtest's stdout
 * capture.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <thread>

#include "tests/app/preferences/RewriteStoreFixture.h"

namespace zq {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// The table as the store creates it; SQLite keeps it without the leading blanks and IF NOT EXISTS.
const char* const kTableText =
    "    CREATE TABLE IF NOT EXISTS rewrites (\n        id INTEGER PRIMARY KEY AUTOINCREMENT,\n        appliedAt TEXT "
    "NOT NULL,\n        hostAppId TEXT,\n        userId TEXT NOT NULL,\n        originalText TEXT NOT NULL,\n        "
    "rewrittenText TEXT NOT NULL,\n        entryPoint TEXT,\n        captureSource TEXT,\n        writingTraits TEXT,\n"
    "        isLiked INTEGER NOT NULL DEFAULT 0\n    )";

// The CREATE statement SQLite keeps for the table, or an empty string when there is no such table.
std::string storedTableText(SQLite::Database& db) {
  SQLite::Statement query(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'rewrites'");
  return query.executeStep() ? query.getColumn(0).getString() : std::string();
}

// Column names in declared order; table_info puts the name in column 1.
std::vector<std::string> columnNames(SQLite::Database& db) {
  std::vector<std::string> names;
  SQLite::Statement pragma(db, "PRAGMA table_info(rewrites)");
  while (pragma.executeStep()) names.push_back(pragma.getColumn(1).getString());
  return names;
}

std::vector<int64_t> ids(const std::vector<LocalRewriteEntry>& entries) {
  std::vector<int64_t> result;
  for (const auto& entry : entries) result.push_back(entry.id);
  return result;
}

using LocalRewriteStoreTest = RewriteStoreFixture;

TEST_F(LocalRewriteStoreTest, FirstOperationCreatesFileWithExactTableText) {
  const QString path = platform::Paths::rewritesDatabase();
  EXPECT_TRUE(path.endsWith("/Zenquill/rewrites.sqlite"));
  EXPECT_FALSE(QFile::exists(path));  // opened lazily

  // The first operation creates the file, and an empty history lists nothing.
  EXPECT_TRUE(entries().empty());
  ASSERT_TRUE(QFile::exists(path));

  auto db = openRaw();
  std::string expected(kTableText);
  // Turns the creation text into its stored form by replacing the leading blanks and IF NOT EXISTS
  // with CREATE TABLE; everything else, indentation and newlines included, must match byte for
  // byte.
  expected.replace(0, std::string("    CREATE TABLE IF NOT EXISTS ").size(), "CREATE TABLE ");
  EXPECT_EQ(storedTableText(db), expected);
  EXPECT_EQ(columnNames(db),
            (std::vector<std::string>{"id", "appliedAt", "hostAppId", "userId", "originalText", "rewrittenText",
                                      "entryPoint", "captureSource", "writingTraits", "isLiked"}));
  SQLite::Statement indexes(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'rewrites'");
  ASSERT_TRUE(indexes.executeStep());
  // Exactly two indexes exist on rewrites; their names and columns are not checked here.
  EXPECT_EQ(indexes.getColumn(0).getInt(), 2);
}

TEST_F(LocalRewriteStoreTest, OldSchemasGainMissingColumnsAndKeepTheirRows) {
  struct Case {
    const char* name;
    const char* createOld;
  };
  const Case cases[] = {
      {"without both",
       "CREATE TABLE rewrites (id INTEGER PRIMARY KEY AUTOINCREMENT, appliedAt TEXT NOT NULL, hostAppId TEXT, "
       "userId TEXT NOT NULL, originalText TEXT NOT NULL, rewrittenText TEXT NOT NULL, entryPoint TEXT, "
       "captureSource TEXT)"},
      {"without isLiked",
       "CREATE TABLE rewrites (id INTEGER PRIMARY KEY AUTOINCREMENT, appliedAt TEXT NOT NULL, hostAppId TEXT, "
       "userId TEXT NOT NULL, originalText TEXT NOT NULL, rewrittenText TEXT NOT NULL, entryPoint TEXT, "
       "captureSource TEXT, writingTraits TEXT)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the store before removing the file, so the next store opens the old table afresh.
    store.reset();
    QFile::remove(platform::Paths::rewritesDatabase());
    {
      auto db = openRaw();
      db.exec(c.createOld);
      // The old row fills only the columns without defaults, so after migration writingTraits
      // reads back as absent and isLiked as false.
      db.exec(
          "INSERT INTO rewrites (appliedAt, hostAppId, userId, originalText, rewrittenText) "
          "VALUES ('2025-06-01T10:00:00Z', 'org.gnome.TextEditor', 'u', 'old text', 'old rewrite')");
    }
    store = makeStore(platform::Paths::rewritesDatabase());

    const auto listed = entries();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].originalText, "old text");
    EXPECT_FALSE(listed[0].writingTraitIDs.has_value());
    EXPECT_FALSE(listed[0].isLiked);
    EXPECT_EQ(listed[0].appliedAt, QDateTime(QDate(2025, 6, 1), QTime(10, 0), Qt::UTC));

    auto db = openRaw();
    const auto names = columnNames(db);
    // Each added column appears once: the migration adds only what is missing, which in the second
    // case is just isLiked.
    EXPECT_EQ(std::count(names.begin(), names.end(), "writingTraits"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "isLiked"), 1);

    // A new row writes to both added columns, showing they are usable; entries lists it first.
    add(QString("org.gnome.TextEditor"), "new text", QStringList{"clear"}, true);
    const auto after = entries();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].writingTraitIDs, QStringList{"clear"});
    EXPECT_TRUE(after[0].isLiked);
  }
}

TEST_F(LocalRewriteStoreTest, FailedMigrationLeavesDatabaseClosedAndNextOperationRetries) {
  {
    // A view cannot take the isLiked column, so that migration fails.
    auto db = openRaw();
    db.exec("CREATE TABLE base (id INTEGER PRIMARY KEY, appliedAt TEXT, userId TEXT, originalText TEXT)");
    db.exec("CREATE VIEW rewrites AS SELECT id, appliedAt, userId, originalText, NULL AS writingTraits FROM base");
  }
  CaptureStdout();
  EXPECT_TRUE(entries().empty());
  const std::string firstLog = GetCapturedStdout();
  // Both the migration error and the failed fetch are logged, and the fetch answers with an empty
  // list.
  EXPECT_NE(firstLog.find("[ZQ-Mac][LocalRewriteStore] Failed to add isLiked column: "), std::string::npos);
  EXPECT_NE(firstLog.find("[ZQ-Mac][LocalRewriteStore] Failed to initialize database for fetch"), std::string::npos);

  // Dropping the view leaves no rewrites table; the next operation retries initialisation and the
  // history works again.
  openRaw().exec("DROP VIEW rewrites");
  add(QString("app"), "after repair");
  const auto listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].originalText, "after repair");
}

TEST_F(LocalRewriteStoreTest, StoresEveryFieldAndEncodesTraits) {
  struct Case {
    std::optional<QStringList> traits;
    std::optional<std::string> stored;  // raw column value
    std::optional<QStringList> listed;
  };
  // Encoding cases: a list is joined with commas; an empty list and no list both store NULL and
  // list back as no traits; a list holding one empty string stores an empty string and lists back
  // as an empty list.
  const Case cases[] = {
      {QStringList{"clear", "concise"}, "clear,concise", QStringList{"clear", "concise"}},
      {QStringList{}, std::nullopt, std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
      {QStringList{""}, "", QStringList{}},
  };
  // The wall time has a 890 ms part, which the stored text drops, so the listed time has whole
  // seconds.
  scheduler.setWallNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
  CaptureStdout();
  for (const Case& c : cases) {
    // The arguments are, in order: host app id, user id, original and rewritten text, entry point,
    // capture source, traits and the liked flag.
    store->logRewrite(std::nullopt, "install-7", "SECRET original", "SECRET rewrite", std::nullopt, QString("menu"),
                      c.traits, false);
  }
  const std::string log = GetCapturedStdout();
  EXPECT_NE(log.find("[ZQ-Mac][LocalRewriteStore] Logged rewrite to local database"), std::string::npos);
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << "user text must not reach the log";

  auto db = openRaw();
  SQLite::Statement raw(db, "SELECT writingTraits, appliedAt FROM rewrites ORDER BY id");
  for (const Case& c : cases) {
    ASSERT_TRUE(raw.executeStep());
    if (c.stored) {
      EXPECT_EQ(raw.getColumn(0).getString(), *c.stored);
    } else {
      EXPECT_TRUE(raw.getColumn(0).isNull());
    }
    // Stored as UTC ISO 8601 text with a Z suffix and no fractional seconds.
    EXPECT_EQ(raw.getColumn(1).getString(), "2026-03-04T05:06:07Z");
  }

  const auto listed = entries();
  ASSERT_EQ(listed.size(), std::size(cases));
  for (size_t i = 0; i < listed.size(); ++i) {
    const LocalRewriteEntry& entry = listed[listed.size() - 1 - i];  // newest first
    EXPECT_EQ(entry.writingTraitIDs, cases[i].listed) << i;
    EXPECT_FALSE(entry.hostAppId.has_value());
    EXPECT_EQ(entry.userId, "install-7");
    EXPECT_EQ(entry.originalText, "SECRET original");
    EXPECT_EQ(entry.rewrittenText, "SECRET rewrite");
    EXPECT_FALSE(entry.entryPoint.has_value());
    EXPECT_EQ(entry.captureSource, QString("menu"));
    EXPECT_EQ(entry.appliedAt, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));
  }
}

TEST_F(LocalRewriteStoreTest, NewestFirstEvenWithinTheSameSecond) {
  add(QString("a"), "older");
  add(QString("a"), "same second 1");
  // Rows added with sameSecond share a timestamp, and the expected order puts the higher id first
  // among them.
  add(QString("a"), "same second 2", std::nullopt, false, /*sameSecond=*/true);
  add(QString("a"), "same second 3", std::nullopt, false, /*sameSecond=*/true);
  // A raw row whose appliedAt text cannot be parsed.
  openRaw().exec(
      "INSERT INTO rewrites (appliedAt, userId, originalText, rewrittenText) VALUES ('not a date', 'u', 'odd', 'x')");

  const auto listed = entries();
  QStringList order;
  for (const auto& entry : listed) order << entry.originalText;
  // The unparsable date sorts by its text ("n" after "2") and lists with the current time.
  EXPECT_EQ(order, (QStringList{"odd", "same second 3", "same second 2", "same second 1", "older"}));
  EXPECT_EQ(listed[0].appliedAt, scheduler.wallNow());

  // A limit of zero or below lists nothing; a limit of two gives the two highest ids, 5 then 4.
  EXPECT_TRUE(entries(0).empty());
  EXPECT_TRUE(entries(-1).empty());
  EXPECT_EQ(ids(entries(2)), (std::vector<int64_t>{5, 4}));
}

TEST_F(LocalRewriteStoreTest, TextWithNulCharactersIsStoredWhole) {
  // 16 UTF-16 units: before is 6, the nul 1, after 5, the space 1, é 1 and the emoji a surrogate
  // pair of 2, so 6+1+5+1+1+2 = 16.
  const QString original = QString::fromUtf16(u"before\0after \u00e9\U0001F600", 16);
  ASSERT_EQ(original.size(), 16);
  // The host id, both texts and a trait each carry a nul, so truncating at it would show in the
  // comparisons below.
  store->logRewrite(QString::fromUtf8("host\0x", 6), "user", original, original + original, std::nullopt, std::nullopt,
                    QStringList{QString::fromUtf8("tr\0ait", 6)}, false);

  const auto listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].originalText, original);
  EXPECT_EQ(listed[0].rewrittenText, original + original);
  EXPECT_EQ(listed[0].hostAppId, QString::fromUtf8("host\0x", 6));
  EXPECT_EQ(listed[0].writingTraitIDs, QStringList{QString::fromUtf8("tr\0ait", 6)});

  // The fixture's examples helper, called with the host id that contains a nul, still finds the
  // row, so the id also survives as a query value.
  const QJsonArray examples = parse(this->examples(QString::fromUtf8("host\0x", 6), std::nullopt, 5));
  ASSERT_EQ(examples.size(), 1);
  EXPECT_EQ(examples[0].toObject().value("originalText").toString(), original);
}

TEST_F(LocalRewriteStoreTest, SetLikedAndDeleteRewrite) {
  add(QString("a"), "one");
  add(QString("a"), "two");

  int likedCallbacks = 0;
  // The first add gets id 1, so this likes the older row.
  store->setLiked(1, true, [&] { ++likedCallbacks; });
  store->setLiked(99, true, [&] { ++likedCallbacks; });  // missing: no change, still answers
  scheduler.runPending();
  // Both callbacks ran after runPending, including the one for the missing id.
  EXPECT_EQ(likedCallbacks, 2);
  auto listed = entries();
  // Newest first, so the liked id 1 is the second element.
  EXPECT_FALSE(listed[0].isLiked);
  EXPECT_TRUE(listed[1].isLiked);

  std::vector<bool> deleted;
  CaptureStdout();
  store->deleteRewrite(2, [&](bool ok) { deleted.push_back(ok); });
  store->deleteRewrite(2, [&](bool ok) { deleted.push_back(ok); });
  scheduler.runPending();
  const std::string log = GetCapturedStdout();
  // The second delete of the same id answers false and logs zero rows affected.
  EXPECT_EQ(deleted, (std::vector<bool>{true, false}));
  EXPECT_NE(log.find("[ZQ-Mac][LocalRewriteStore] Deleted rewrite id=2, rowsAffected=1"), std::string::npos);
  EXPECT_NE(log.find("[ZQ-Mac][LocalRewriteStore] Deleted rewrite id=2, rowsAffected=0"), std::string::npos);
  EXPECT_EQ(ids(entries()), std::vector<int64_t>{1});
}

TEST_F(LocalRewriteStoreTest, DeleteRewritesForAHostOrTheUnknownHostGroup) {
  struct Case {
    std::optional<QString> host;
    QStringList remaining;
    std::string logged;
  };
  // Per target: nullopt, empty and lower-case unknown all delete the unknown group (null, empty
  // and unknown hosts) and leave app and Unknown, although the empty string is logged as itself
  // while the other two log nil; the capitalised Unknown matches only itself; a host containing
  // quotes is matched literally, finds nothing, and all five rows remain.
  const Case cases[] = {
      {std::nullopt, {"app", "Unknown"}, "for hostAppId=nil\n"},
      {QString(""), {"app", "Unknown"}, "for hostAppId=\n"},
      {QString("unknown"), {"app", "Unknown"}, "for hostAppId=nil\n"},
      {QString("Unknown"), {"null", "empty", "unknown", "app"}, "for hostAppId=Unknown\n"},
      {QString("app' OR '1'='1"), {"null", "empty", "unknown", "app", "Unknown"}, "for hostAppId=app' OR '1'='1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Clears what the previous case left; deleting nullopt removes the null, empty and unknown
    // rows.
    store->deleteRewrites(QString("app"));
    store->deleteRewrites(QString("Unknown"));
    store->deleteRewrites(std::nullopt);
    ASSERT_TRUE(entries().empty());
    add(std::nullopt, "null");
    add(QString(""), "empty");
    add(QString("unknown"), "unknown");
    add(QString("app"), "app");
    add(QString("Unknown"), "Unknown");

    bool called = false;
    CaptureStdout();
    store->deleteRewrites(c.host, [&] { called = true; });
    scheduler.runPending();
    const std::string log = GetCapturedStdout();
    EXPECT_TRUE(called);
    EXPECT_NE(log.find("[ZQ-Mac][LocalRewriteStore] Deleted rewrites " + c.logged), std::string::npos) << log;

    QStringList remaining;
    // prepend reverses the newest-first listing back into insertion order.
    for (const auto& entry : entries()) remaining.prepend(entry.originalText);
    EXPECT_EQ(remaining, c.remaining);
  }
}

// A path where no database can be: every operation answers empty, and nothing is moved.
TEST_F(LocalRewriteStoreTest, UnusableDatabaseAnswersEmpty) {
  const QString dir = home.path() + "/unusable";
  ASSERT_TRUE(QDir().mkpath(dir + "/is-a-directory.sqlite"));
  QFile plainFile(dir + "/plain-file");
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  plainFile.close();

  // Two paths that cannot hold a database: one is a directory, and the other has a plain file as
  // its parent.
  const QString paths[] = {dir + "/is-a-directory.sqlite", dir + "/plain-file/rewrites.sqlite"};
  for (const QString& path : paths) {
    SCOPED_TRACE(path.toStdString());
    auto broken = makeStore(path);
    std::optional<std::vector<LocalRewriteEntry>> listed;
    bool liked = false, cleared = false;
    std::optional<bool> deleted;
    std::optional<QString> json;
    CaptureStdout();
    broken->logRewrite(QString("a"), "u", "text", "rewrite", std::nullopt, std::nullopt, std::nullopt, false);
    broken->fetchEntries(200, [&](std::vector<LocalRewriteEntry> list) { listed = std::move(list); });
    broken->setLiked(1, true, [&] { liked = true; });
    broken->deleteRewrite(1, [&](bool ok) { deleted = ok; });
    broken->deleteRewrites(QString("a"), [&] { cleared = true; });
    broken->fetchRecentRewritesJSON(QString("a"), QStringList{"clear"}, 5, [&](QString text) { json = text; });
    scheduler.runPending();
    const std::string log = GetCapturedStdout();

    ASSERT_TRUE(listed.has_value());
    EXPECT_TRUE(listed->empty());
    // Callbacks still run with empty or negative answers: setLiked and deleteRewrites report
    // completion, deleteRewrite answers false, and the JSON fetch returns an empty array.
    EXPECT_TRUE(liked);
    EXPECT_EQ(deleted, false);
    EXPECT_TRUE(cleared);
    EXPECT_EQ(json, QString("[]"));
    for (const char* line :
         {"Failed to initialize database\n", "Failed to initialize database for fetch\n",
          "Failed to initialize database for single delete\n", "Failed to initialize database for delete\n",
          "Failed to initialize database for fetchRecentRewritesJSON\n"}) {
      EXPECT_NE(log.find(std::string("[ZQ-Mac][LocalRewriteStore] ") + line), std::string::npos) << line;
    }
  }
  // The directory at the database path is left in place rather than moved aside.
  EXPECT_TRUE(QFileInfo(dir + "/is-a-directory.sqlite").isDir());
}

// A file that is no database at all is kept aside as it was, and the history starts anew beside it.
TEST_F(LocalRewriteStoreTest, AFileThatIsNoDatabaseIsKeptAsideAndANewHistoryStarts) {
  const QString path = home.path() + "/garbage/rewrites.sqlite";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  // 4096 bytes of 'x' carry no SQLite header, so opening reports that the file is not a database.
  const QByteArray garbage(4096, 'x');
  QFile notADatabase(path);
  ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
  notADatabase.write(garbage);
  notADatabase.close();

  CaptureStdout();
  store = makeStore(path);
  add(QString("a"), "after");
  const auto listed = entries();
  const std::string log = GetCapturedStdout();

  ASSERT_EQ(listed.size(), 1u) << log;
  EXPECT_EQ(listed[0].originalText, "after");
  // The original file is renamed to match rewrites.sqlite.damaged-*; exactly one such file
  // appears, and it holds the bytes unchanged.
  const QStringList aside = QDir(QFileInfo(path).absolutePath()).entryList({"rewrites.sqlite.damaged-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1) << log;
  QFile kept(QFileInfo(path).absolutePath() + "/" + aside[0]);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), garbage);
  EXPECT_NE(log.find("[ZQ-Mac][LocalRewriteStore] Kept unreadable database aside as " + kept.fileName().toStdString() +
                     " (it is not a database); starting a new one"),
            std::string::npos)
      << log;
}

TEST_F(LocalRewriteStoreTest, ThreadedQueueAnswersOnTheMainQueueInOrder) {
  // This store does its work off the test thread; waitUntilIdle waits for that work, but the
  // answers still wait for scheduler.runPending on the main thread.
  LocalRewriteStore threaded(scheduler, home.path() + "/threaded/rewrites.sqlite");
  std::vector<std::string> answers;
  const auto mainThread = std::this_thread::get_id();
  for (int i = 0; i < 3; ++i) {
    threaded.logRewrite(QString("a"), "u", QString("text %1").arg(i), "r", std::nullopt, std::nullopt, std::nullopt,
                        false);
  }
  threaded.fetchEntries(10, [&](std::vector<LocalRewriteEntry> list) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    answers.push_back("entries " + std::to_string(list.size()));
  });
  // The delete is queued after the fetch, so the fetch sees three rows and the JSON fetch, queued
  // later, sees two.
  threaded.deleteRewrite(1, [&](bool ok) { answers.push_back(ok ? "deleted" : "not deleted"); });
  threaded.fetchRecentRewritesJSON(QString("a"), std::nullopt, 5, [&](QString json) {
    answers.push_back("examples " + std::to_string(parse(json).size()));
  });
  threaded.waitUntilIdle();
  EXPECT_TRUE(answers.empty()) << "answers wait for the main queue";
  scheduler.runPending();
  // Answers arrive in the order the operations were queued.
  EXPECT_EQ(answers, (std::vector<std::string>{"entries 3", "deleted", "examples 2"}));
}

}  // namespace
}  // namespace zq

namespace zq {
namespace {

// The shared store lives to the end of the process, past the scheduler its answers go through:
// stopping it first finishes what was asked and then takes no more work.
TEST_F(LocalRewriteStoreTest, StopFinishesQueuedWorkThenDropsLaterOperations) {
  LocalRewriteStore threaded(scheduler, home.path() + "/stopped/rewrites.sqlite");
  for (int i = 0; i < 3; ++i) {
    threaded.logRewrite(QString("a"), "u", QString("text %1").arg(i), "r", std::nullopt, std::nullopt, std::nullopt,
                        false);
  }
  std::optional<size_t> listed;
  threaded.fetchEntries(10, [&](std::vector<LocalRewriteEntry> list) { listed = list.size(); });
  // Work queued before stop still finishes, and its answer is delivered by the next runPending.
  threaded.stop();
  scheduler.runPending();
  EXPECT_EQ(listed, 3u);

  bool answered = false;
  // Operations after stop neither run nor answer: no callback fires and the late row is not
  // written.
  threaded.logRewrite(QString("a"), "u", "late", "r", std::nullopt, std::nullopt, std::nullopt, false);
  threaded.fetchEntries(10, [&](std::vector<LocalRewriteEntry>) { answered = true; });
  threaded.deleteRewrite(1, [&](bool) { answered = true; });
  threaded.waitUntilIdle();
  scheduler.runPending();
  EXPECT_FALSE(answered);
  // Opened read-only so the row count leaves the file unchanged.
  SQLite::Database db((home.path() + "/stopped/rewrites.sqlite").toStdString(), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT count(*) FROM rewrites").getInt(), 3);
}

}  // namespace
}  // namespace zq
