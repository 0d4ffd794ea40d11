/*
 * Checks three installer pieces on their own: quoting a program path as a desktop-entry Exec
 * argument, decoding a bundle manifest, and clearing download marks held in extended attributes.
 * Quoting and decoding are table-driven, with each row holding an input and its exact expected
 * outcome. The manifest is also read from a bundle built in a temporary folder. The quarantine
 * test works on a real attribute and is skipped where the file system refuses one.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <sys/xattr.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "installer/InstallerKit/AutostartEntry.h"
#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/Quarantine.h"
#include "platform/desktop/LinuxExtendedAttributes.h"

namespace zq::installer::testing {
namespace {

TEST(AutostartEntry, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
  const QList<std::pair<QString, QString>> cases{
      {"/opt/Zenquill.app/bin/zenquill", "/opt/Zenquill.app/bin/zenquill"},
      {"/home/a b/zenquill", "\"/home/a b/zenquill\""},
      {"/x/\"q\"/z", "\"/x/\\\\\"q\\\\\"/z\""},  // \" in quotes, then the backslash doubled
      {"/x/a\\b/z", "\"/x/a\\\\\\\\b/z\""},      // \\ in quotes, each doubled again
      {"/x/$HOME/`id`", "\"/x/\\\\$HOME/\\\\`id\\\\`\""},
      {"/x/100%/z", "/x/100%%/z"},
  };
  // A plain path stays unquoted, a space forces quotes, and % is doubled whether the path is
  // quoted or not.
  for (const auto& [path, exec] : cases) EXPECT_EQ(AutostartEntry::execArgument(path), exec) << path.toStdString();
  EXPECT_EQ(AutostartEntry::execArgument("/x/a\tb"), std::nullopt);
  // The literal is split so the hex escape \x7f ends there instead of taking the b as another hex
  // digit; a tab or a DEL gives no argument at all.
  EXPECT_EQ(AutostartEntry::execArgument("/x/a\x7f"
                                         "b"),
            std::nullopt);
}

TEST(BundleManifest, DecodesOnlyTheFiveStringsWithAProgramInsideTheBundle) {
  const QByteArray good =
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":"7","executable":"bin/zenquill"})";
  EXPECT_TRUE(BundleManifest::decode(good).manifest);
  // Rejected in turn: not an object, truncated JSON, no executable, a numeric build, an empty
  // name, an extra key, an absolute path, a parent step and a doubled slash.
  const QList<QByteArray> bad{
      "[]",
      "{",
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":"7"})",
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":7,"executable":"bin/zenquill"})",
      R"({"identifier":"ai.zenquill.mac","name":"","version":"1.0","build":"7","executable":"bin/zenquill"})",
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":"7","executable":"bin/zenquill","x":"y"})",
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":"7","executable":"/bin/sh"})",
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":"7","executable":"../../bin/sh"})",
      R"({"identifier":"ai.zenquill.mac","name":"Zenquill","version":"1.0","build":"7","executable":"bin//zenquill"})",
  };
  for (const QByteArray& json : bad) {
    const auto decoded = BundleManifest::decode(json);
    EXPECT_FALSE(decoded.manifest) << json.toStdString();
    EXPECT_FALSE(decoded.error.isEmpty());
  }
  // A program path that leaves the bundle through a link.
  QTemporaryDir dir;
  QDir().mkpath(dir.path() + "/Zenquill.app");
  QFile manifest(dir.path() + "/Zenquill.app/manifest.json");
  manifest.open(QIODevice::WriteOnly);
  manifest.write(good);
  manifest.close();
  QDir().mkpath(dir.path() + "/outside");
  QFile program(dir.path() + "/outside/zenquill");
  program.open(QIODevice::WriteOnly);
  program.close();
  // bin becomes a symbolic link to the outside folder, so the manifest's executable exists yet
  // resolves outside the bundle.
  QFile::link(dir.path() + "/outside", dir.path() + "/Zenquill.app/bin");
  EXPECT_EQ(BundleManifest::read(dir.path() + "/Zenquill.app").error, "manifest's executable leads out of the bundle");
}

TEST(Quarantine, RemovesTheDownloadMarksFromARealFolder) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.path());
  // The size passed is the value's byte count without a terminator.
  if (::setxattr(path.constData(), "user.xdg.origin.url", "https://example.invalid/z", 25, 0) != 0) {
    GTEST_SKIP() << "this file system refuses user attributes: " << std::strerror(errno);
  }
  platform::LinuxExtendedAttributes attributes;
  EXPECT_EQ(Quarantine::clear(attributes, dir.path()).kind, Quarantine::Result::Kind::cleared);
  char value[64];
  EXPECT_LT(::getxattr(path.constData(), "user.xdg.origin.url", value, sizeof value), 0);
  // A second clear finds nothing and reports ENODATA, so clearing twice is not an error.
  const Quarantine::Result again = Quarantine::clear(attributes, dir.path());
  EXPECT_EQ(again.kind, Quarantine::Result::Kind::absent);
  EXPECT_EQ(again.code, ENODATA);
}

}  // namespace
}  // namespace zq::installer::testing
