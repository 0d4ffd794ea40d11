#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/foundation/FilePreferences.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempHome.h"

using zq::platform::FilePreferences;
using zq::platform::Paths;
using zq::platform::Preferences;

namespace {

const QDateTime kDate = QDateTime::fromString("2026-03-04T05:06:07.089Z", Qt::ISODateWithMs);

void fillEveryKind(Preferences& p) {
  p.setBool("b", true);
  p.setInteger("i", 9007199254740993LL);  // past 2^53: must not pass through a double
  p.setDouble("d", 0.25);
  p.setString("s", "x");
  p.setStringList("l", {"a", "b"});
  p.setDictionary("m", QVariantMap{{"k", 1}, {"n", QVariantMap{{"deep", "v"}}}});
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
  p.remove("never-set");
  ASSERT_EQ(spy.count(), 3);
  EXPECT_EQ(spy.at(0).at(0).toString(), "a");
  EXPECT_EQ(spy.at(1).at(0).toString(), "b");
  EXPECT_EQ(spy.at(2).at(0).toString(), "a");
}

TEST(FilePreferences, PersistsEveryKindAcrossInstances) {
  zq::testsupport::TempHome home;
  {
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
  FilePreferences again(path);
  EXPECT_TRUE(QFile::exists(path + ".corrupt-1"));
  QFile first(path + ".corrupt");
  ASSERT_TRUE(first.open(QIODevice::ReadOnly));
  EXPECT_EQ(first.readAll(), QByteArray("{ not json"));
}

TEST(Paths, FollowXdgVariablesAndIgnoreRelativeOnes) {
  zq::testsupport::TempHome home;
  EXPECT_EQ(Paths::preferencesFile(), home.path() + "/.config/Zenquill/preferences.json");
  EXPECT_EQ(Paths::bundleIDConfigFile(), home.path() + "/.config/Zenquill/ai.zenquill.bundleid-config.json");
  EXPECT_EQ(Paths::rewritesDatabase(), home.path() + "/.local/share/Zenquill/rewrites.sqlite");
  EXPECT_EQ(Paths::installerLog(), home.path() + "/.local/state/Zenquill/ZenquillInstaller.log");
  EXPECT_EQ(Paths::autostartEntry(), home.path() + "/.config/autostart/ai.zenquill.mac.desktop");
  qputenv("XDG_CONFIG_HOME", "relative/dir");
  EXPECT_EQ(Paths::configDir(), home.path() + "/.config/Zenquill");
}

TEST(Paths, RuntimeFolderIsPrivateAndNeverSomeoneElses) {
  QTemporaryDir tmp;
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray savedTmp = qgetenv("TMPDIR");
  qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", tmp.path().toUtf8());

  const QString mine = Paths::runtimeDir();
  ASSERT_FALSE(mine.isEmpty());
  EXPECT_TRUE(mine.startsWith(tmp.path()));
  EXPECT_EQ(QFileInfo(mine).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup |
                                             QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions());

  // A folder another user made first (planted lock or socket) is refused. Only root can stage it.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(mine.toUtf8().constData(), 65534, 65534), 0);
    EXPECT_TRUE(Paths::runtimeDir().isEmpty());
  }
  qputenv("XDG_RUNTIME_DIR", savedRuntime);
  if (savedRuntime.isEmpty()) qunsetenv("XDG_RUNTIME_DIR");
  qputenv("TMPDIR", savedTmp);
  if (savedTmp.isEmpty()) qunsetenv("TMPDIR");
}

}  // namespace
