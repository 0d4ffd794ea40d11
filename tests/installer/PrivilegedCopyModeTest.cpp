/*
 * Tests the installer's privileged copy mode, both in-process through PrivilegedCopyMode::run and
 * as the built installer program started with separate arguments. The fixture builds a version 2.0
 * source bundle under a temporary directory. The source path is full of quotes, a backslash and a
 * leading dash, and the prefix starts with a dash and holds a space, so every test shows such
 * arguments arrive whole. run clears the collected error lines before each call, so each call's
 * error count is its own. The last test checks the words of the program's help text.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/PrivilegedCopyMode.h"
#include "platform/testing/FakeExtendedAttributes.h"
#include "tests/installer/InstallerFixture.h"

namespace zq::installer::testing {
namespace {

struct CopyModeFixture {
  CopyModeFixture() {
    // A path that a shell would split or a parser would take as an option, so the copy mode must
    // treat each argument as one literal path.
    source = dir.path() + "/-src 'a' \"b\" \\c/Zenquill.app";
    prefix = dir.path() + "/-opt x";
    destination = prefix + "/Zenquill.app";
    // Only the source bundle is built; the destination does not exist until a test creates it,
    // which the refusal test relies on.
    makeBundle(source, "2.0");
  }
  int run(const QStringList& arguments) {
    errors.clear();
    // destination is the only target run is given to accept; each error line the mode reports is
    // appended to errors.
    return PrivilegedCopyMode::run(arguments, destination, attributes, [this](const QString& line) { errors << line; });
  }
  QTemporaryDir dir;
  QString source;
  QString prefix;
  QString destination;
  platform::testing::FakeExtendedAttributes attributes;
  QStringList errors;
};

TEST(PrivilegedCopyMode, ReplacesTheSystemBundleWholeAndClearsItsDownloadMarks) {
  CopyModeFixture fixture;
  // An older 1.0 bundle with an extra file and a download-origin attribute sits at the
  // destination, so the test can tell a whole replacement from a merge and see the mark cleared.
  makeBundle(fixture.destination, "1.0");
  QFile::copy(fixture.destination + "/share/data.txt", fixture.destination + "/stale-file");
  fixture.attributes.attributes[fixture.destination] = {"user.xdg.origin.url"};

  EXPECT_EQ(fixture.run({"--copy-bundle", fixture.source, fixture.destination}), 0)
      << fixture.errors.join('\n').toStdString();
  EXPECT_EQ(BundleManifest::read(fixture.destination).manifest->version, "2.0");
  EXPECT_FALSE(QFileInfo::exists(fixture.destination + "/stale-file"));  // replaced, not merged
  EXPECT_TRUE(QFileInfo(fixture.destination + "/bin/zenquill").isExecutable());
  // The link must resolve to the file inside the installed bundle, not back into the source.
  EXPECT_EQ(QFile::symLinkTarget(fixture.destination + "/share/current"), fixture.destination + "/share/data.txt");
  // Listing hidden entries too, the prefix must hold only the bundle, so the replace leaves
  // nothing else behind.
  EXPECT_EQ(QDir(fixture.prefix).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"Zenquill.app"});
  EXPECT_TRUE(fixture.attributes.attributes[fixture.destination].isEmpty());
}

TEST(PrivilegedCopyMode, RefusesAnythingButABundleCopiedToTheSystemDestination) {
  CopyModeFixture fixture;
  QDir().mkpath(fixture.dir.path() + "/junk");
  const QString other = fixture.dir.path() + "/elsewhere/Zenquill.app";
  // Wrong argument counts give kUsage; a foreign destination, the destination reached through
  // "..", a directory that is not a bundle, and a relative source each give kFailed.
  const QList<std::pair<QStringList, int>> cases{
      {{"--copy-bundle", fixture.source}, PrivilegedCopyMode::kUsage},
      {{"--copy-bundle", fixture.source, fixture.destination, "extra"}, PrivilegedCopyMode::kUsage},
      {{"--copy-bundle", fixture.source, other}, PrivilegedCopyMode::kFailed},
      {{"--copy-bundle", fixture.source, fixture.prefix + "/../-opt x/Zenquill.app"}, PrivilegedCopyMode::kFailed},
      {{"--copy-bundle", fixture.dir.path() + "/junk", fixture.destination}, PrivilegedCopyMode::kFailed},
      {{"--copy-bundle", "relative/Zenquill.app", fixture.destination}, PrivilegedCopyMode::kFailed},
  };
  for (const auto& [arguments, status] : cases) {
    EXPECT_EQ(fixture.run(arguments), status) << arguments.join(' ').toStdString();
    // Exactly one error line per refused call, which holds only because run clears errors first.
    EXPECT_EQ(fixture.errors.size(), 1);
  }
  // No refused case may have created either target.
  EXPECT_FALSE(QFileInfo::exists(fixture.destination));
  EXPECT_FALSE(QFileInfo::exists(other));
}

// The real program in its copy mode, as pkexec runs it, into a temporary prefix.
TEST(PrivilegedCopyMode, TheProgramCopiesIntoAPrefixGivenAsSeparateArguments) {
  CopyModeFixture fixture;
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The program takes its system destination from this variable, so it accepts the temporary
  // prefix.
  environment.insert("ZQ_INSTALLER_SYSTEM_PREFIX", fixture.prefix);
  process.setProcessEnvironment(environment);
  process.start(qEnvironmentVariable("ZQ_BINARY_DIR") + "/installer/zenquill-installer",
                {"--copy-bundle", fixture.source, fixture.destination});
  // A 30-second limit, so a hung program fails the test instead of blocking it.
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(BundleManifest::read(fixture.destination).manifest->version, "2.0");

  // The same program run against a path outside the prefix must exit with 1 and print its refusal
  // on standard error.
  process.start(qEnvironmentVariable("ZQ_BINARY_DIR") + "/installer/zenquill-installer",
                {"--copy-bundle", fixture.source, fixture.dir.path() + "/Zenquill.app"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_TRUE(process.readAllStandardError().startsWith("refusing to install anywhere but "));
}

// What a person reads before running it: where it installs, that it stops running copies, and
// what it does to the autostart entry.
TEST(InstallerProgram, HelpSaysWhereItInstallsWhatItStopsAndWhatItDoesToTheAutostartEntry) {
  QProcess process;
  process.start(qEnvironmentVariable("ZQ_BINARY_DIR") + "/installer/zenquill-installer", {"--help"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  const QString help = QString::fromUtf8(process.readAllStandardOutput());
  // Each phrase must appear somewhere in the --help output; the failure message prints the whole
  // text.
  for (const char* expected :
       {"~/Applications/Zenquill.app", "/opt/Zenquill.app", "Running copies", "asked to quit", "started again",
        "autostart/ai.zenquill.mac.desktop", "switched off", "only the program path"}) {
    EXPECT_TRUE(help.contains(expected)) << expected << "\n" << help.toStdString();
  }
}

}  // namespace
}  // namespace zq::installer::testing
