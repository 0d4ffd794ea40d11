/*
 * Checks the typed preference store, its file-backed form and the path helpers. fillEveryKind
 * writes one value of each kind and expectEveryKind reads them all back, so the same pair checks
 * an in-memory store, a reopened file and a file that survived refused writes. TempHome gives each
 * file test its own home, under which Paths places preferences.json, and StdoutCapture collects
 * the log lines the store prints when it refuses a value or sets a file aside. The permission
 * cases rely on OwnerPermissions and skip when the bits cannot bind.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>

#include "platform/foundation/FilePreferences.h"
#include "platform/foundation/Paths.h"
#include "tests/support/OwnerPermissions.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempHome.h"

using zq::platform::FilePreferences;
using zq::platform::Paths;
using zq::platform::Preferences;

namespace {

// The milliseconds (.089) and the Z suffix make a round trip show that neither the fraction nor
// the UTC zone is lost.
const QDateTime kDate = QDateTime::fromString("2026-03-04T05:06:07.089Z", Qt::ISODateWithMs);

void fillEveryKind(Preferences& p) {
  p.setBool("b", true);
  p.setInteger("i", 9007199254740993LL);  // past 2^53: must not pass through a double
  p.setDouble("d", 0.25);
  p.setString("s", "x");
  p.setStringList("l", {"a", "b"});
  // The nested map checks that a dictionary keeps an inner map, which expectEveryKind reads back
  // through toMap.
  p.setDictionary("m", QVariantMap{{"k", 1}, {"n", QVariantMap{{"deep", "v"}}}});
  // The explicit length keeps the leading zero byte, which the char-pointer form alone would take
  // as the end; with 0xff the bytes must survive as binary, not as a string.
  p.setData("data", QByteArray("\x00\x01\xff", 3));
  p.setDate("date", kDate);
}

void expectEveryKind(const Preferences& p) {
  EXPECT_EQ(p.boolValue("b"), true);
  EXPECT_EQ(p.integerValue("i"), 9007199254740993LL);
  EXPECT_EQ(p.doubleValue("d"), 0.25);
  EXPECT_EQ(p.stringValue("s"), QString("x"));
  EXPECT_EQ(p.stringListValue("l"), (QStringList{"a", "b"}));
  ASSERT_TRUE(p.dictionaryValue("m"));
  EXPECT_EQ(p.dictionaryValue("m")->value("n").toMap().value("deep").toString(), "v");
  EXPECT_EQ(p.dataValue("data"), QByteArray("\x00\x01\xff", 3));
  EXPECT_EQ(p.dateValue("date"), kDate);
}

// A read under a key whose stored kind differs gives an empty result instead of converting the
// value.
TEST(Preferences, KindsStayDistinctAndWrongTypeReadsAsAbsent) {
  Preferences p;
  fillEveryKind(p);
  expectEveryKind(p);
  // Another kind under the key counts as absent...
  EXPECT_FALSE(p.boolValue("s"));
  EXPECT_FALSE(p.stringValue("b"));
  EXPECT_FALSE(p.integerValue("d"));
  EXPECT_FALSE(p.stringListValue("s"));
  EXPECT_FALSE(p.dateValue("s"));
  // ...except that an integer is a number to a reader of doubles.
  EXPECT_EQ(p.doubleValue("i"), 9007199254740993.0);
  EXPECT_FALSE(p.boolValue("missing"));
  EXPECT_TRUE(p.contains("b"));
  p.remove("b");
  EXPECT_FALSE(p.contains("b"));
}

TEST(Preferences, SignalsEachChangedKey) {
  Preferences p;
  QSignalSpy spy(&p, &Preferences::changed);
  p.setBool("a", true);
  p.setString("b", "x");
  p.remove("a");
  // Removing a key that was never set changes nothing and emits nothing, so three signals arrive,
  // not four.
  p.remove("never-set");
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toString(), "a");
  EXPECT_EQ(spy.at(1).at(0).toString(), "b");
  EXPECT_EQ(spy.at(2).at(0).toString(), "a");
}

TEST(FilePreferences, PersistsEveryKindAcrossInstances) {
  zq::testsupport::TempHome home;
  {
    // The inner scope destroys this store before the second one opens the same file.
    FilePreferences p(Paths::preferencesFile());
    fillEveryKind(p);
    EXPECT_TRUE(p.synchronize());
  }
  FilePreferences reopened(Paths::preferencesFile());
  expectEveryKind(reopened);
}

TEST(FilePreferences, KeepsAnUnreadableFileAsideAndStartsEmpty) {
  zq::testsupport::TempHome home;
  const QString path = Paths::preferencesFile();
  QDir().mkpath(QFileInfo(path).absolutePath());
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
  }
  // "{ not json" does not parse, so the store starts with no keys and renames the file to path +
  // ".corrupt", bytes intact.
  FilePreferences p(path);
  EXPECT_TRUE(p.keys().isEmpty());
  QFile aside(path + ".corrupt");
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), QByteArray("{ not json"));

  // A second bad file never replaces the first one kept aside.
  p.setBool("fresh", true);
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[]");
  }
  // "[]" parses as JSON but is not an object, so it too is unreadable; as .corrupt is taken, it is
  // kept as .corrupt-1.
  FilePreferences again(path);
  EXPECT_TRUE(QFile::exists(path + ".corrupt-1"));
  QFile first(path + ".corrupt");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), QByteArray("{ not json"));
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(Preferences, RefusesValuesThatCouldNotBeReadBack) {
  zq::testsupport::TempHome home;
  const QString path = Paths::preferencesFile();
  struct Case {
    const char* name;
    zq::platform::PreferenceValue value;
  };
  // Each date is in range as written but its UTC moment is not: 9999-12-31T23:59:59-01:00 is
  // 10000-01-01T00:59:59Z and 0001-01-01T00:30:00+01:00 falls in year 0. NaN and infinity have no
  // JSON number form.
  const Case cases[] = {
      {"date past year 9999 in UTC", QDateTime::fromString("9999-12-31T23:59:59-01:00", Qt::ISODate)},
      {"date before year 1 in UTC", QDateTime::fromString("0001-01-01T00:30:00+01:00", Qt::ISODate)},
      {"invalid date", QDateTime()},
      {"not a number", std::nan("")},
      {"infinity", HUGE_VAL},
  };
  FilePreferences p(path);
  fillEveryKind(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zq::testsupport::StdoutCapture capture;
    // A refused value on an existing key keeps the old one (kDate), and on a new key leaves it
    // absent; each refusal prints one line.
    p.set("date", c.value);
    p.set("fresh", c.value);
    const QStringList lines = capture.lines();
    EXPECT_EQ(lines, QStringList({"[ZQ-Mac][Preferences] Not storing date: the value cannot be written",
                                  "[ZQ-Mac][Preferences] Not storing fresh: the value cannot be written"}));
    EXPECT_FALSE(p.contains("fresh"));
    // What was saved reads back whole.
    FilePreferences reopened(path);
    expectEveryKind(reopened);
  }
  // The last representable moments on either side are fine.
  for (const char* edge : {"9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z"}) {
    p.setDate("edge", QDateTime::fromString(edge, Qt::ISODate));
    // As above, the edge date must be on disk without a synchronize call.
    FilePreferences reopened(path);
    EXPECT_EQ(reopened.dateValue("edge"), QDateTime::fromString(edge, Qt::ISODate)) << edge;
  }
}

// Each file holds values the person set; none may be lost by the store starting empty and then
// writing over it.
TEST(FilePreferences, KeepsEveryFileItCannotReadAsideWithItsBytes) {
  zq::testsupport::TempHome home;
  const QString path = Paths::preferencesFile();
  QByteArray good;
  {
    zq::platform::Preferences values;
    fillEveryKind(values);
    std::map<QString, zq::platform::PreferenceValue> all;
    for (const QString& key : values.keys()) all[key] = *values.value(key);
    // encode gives the exact bytes a healthy file holds, so each case starts from a file the store
    // would write itself.
    good = FilePreferences::encode(all);
  }
  const QString folder = QFileInfo(path).absolutePath();
  struct Case {
    const char* name;
    QByteArray bytes;
    bool writeOnly;
    bool folderReadOnly;  // the file cannot be moved aside either
  };
  // The date case still parses as JSON and only one value cannot be read, yet the whole file is
  // set aside; the write-only cases cannot be opened for reading at all.
  const Case cases[] = {
      {"date that moves past year 9999 in UTC",
       QByteArray(good).replace("2026-03-04T05:06:07.089Z", "9999-12-31T23:59:59.000-01:00"), false, false},
      {"write-only file", good, true, false},
      {"write-only file in a folder we may not change", good, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the folder each round removes the previous case's file and its .corrupt copy.
    QDir(folder).removeRecursively();
    writeFile(path, c.bytes);
    if (c.writeOnly) {
      ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    } else {
      // Guards that the replace matched; otherwise the file would be readable and the case would
      // prove nothing.
      ASSERT_TRUE(c.bytes.contains("9999-12-31")) << "the fixture edit must apply";
    }
    if (c.folderReadOnly) {
      ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    QStringList lines;
    bool saved = false;
    {
      zq::testsupport::OwnerPermissions enforce;
      // GTEST_SKIP returns from the test body, so no later case runs either.
      if (!enforce.enforced()) GTEST_SKIP() << "cannot make permission bits bind for root here";
      zq::testsupport::StdoutCapture capture;
      FilePreferences p(path);
      EXPECT_TRUE(p.keys().isEmpty());
      p.setString("fresh", "x");
      // synchronize answers whether the fresh value reached the disk.
      saved = p.synchronize();
      lines = capture.lines();
    }
    ASSERT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    EXPECT_TRUE(lines[0].startsWith("[ZQ-Mac][Preferences] Unreadable preferences (")) << lines[0].toStdString();
    // Write access to the folder comes back before the checks below read from it and before the
    // next round removes it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (c.folderReadOnly) {
      EXPECT_TRUE(lines[0].endsWith(" could not be moved to " + path +
                                    ".corrupt; starting empty, and nothing will be "
                                    "written"))
          << lines[0].toStdString();
      // When the file cannot be moved aside the store writes nothing, so the existing bytes stay
      // where they were.
      EXPECT_FALSE(saved);
      EXPECT_EQ(readAll(path), c.bytes) << "the file is left as it was";
      EXPECT_FALSE(QFile::exists(path + ".corrupt"));
    } else {
      EXPECT_TRUE(lines[0].endsWith(" moved to " + path + ".corrupt; starting empty")) << lines[0].toStdString();
      EXPECT_TRUE(saved);
      EXPECT_EQ(readAll(path + ".corrupt"), c.bytes);
      EXPECT_EQ(FilePreferences(path).keys(), QStringList{"fresh"});
    }
  }
}

TEST(Paths, FollowXdgVariablesAndIgnoreRelativeOnes) {
  zq::testsupport::TempHome home;
  EXPECT_EQ(Paths::preferencesFile(), home.path() + "/.config/Zenquill/preferences.json");
  EXPECT_EQ(Paths::bundleIDConfigFile(), home.path() + "/.config/Zenquill/ai.zenquill.bundleid-config.json");
  EXPECT_EQ(Paths::rewritesDatabase(), home.path() + "/.local/share/Zenquill/rewrites.sqlite");
  EXPECT_EQ(Paths::installerLog(), home.path() + "/.local/state/Zenquill/ZenquillInstaller.log");
  EXPECT_EQ(Paths::autostartEntry(), home.path() + "/.config/autostart/ai.zenquill.mac.desktop");
  // A relative XDG_CONFIG_HOME is ignored and the default folder under the home is used.
  qputenv("XDG_CONFIG_HOME", "relative/dir");
  EXPECT_EQ(Paths::configDir(), home.path() + "/.config/Zenquill");
}

TEST(Paths, RuntimeFolderIsPrivateAndNeverSomeoneElses) {
  QTemporaryDir tmp;
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qunsetenv("XDG_RUNTIME_DIR");
  // With no XDG_RUNTIME_DIR the runtime folder is made under TMPDIR, here a fresh temporary
  // folder.
  qputenv("TMPDIR", tmp.path().toUtf8());

  const QString mine = Paths::runtimeDir();
  ASSERT_FALSE(mine.isEmpty());
  EXPECT_TRUE(mine.startsWith(tmp.path()));
  // No group or other permission bit may be set: the folder belongs to its owner alone.
  EXPECT_EQ(QFileInfo(mine).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                             QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions());

  // A folder another user made first (planted lock or socket) is refused. Only root can stage it.
  if (::geteuid() == 0) {
    // Handing the folder to another user id makes the next call refuse it and answer an empty
    // path.
    ASSERT_EQ(::chown(mine.toUtf8().constData(), 65534, 65534), 0);
    EXPECT_TRUE(Paths::runtimeDir().isEmpty());
  }
  // qgetenv answers an empty array for an unset variable, so an empty saved value is taken as
  // unset and removed again.
  qputenv("XDG_RUNTIME_DIR", savedRuntime);
  if (savedRuntime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", savedTmp);
  if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
}

}  // namespace
