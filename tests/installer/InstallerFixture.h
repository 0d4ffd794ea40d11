#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>
#include <optional>

#include "installer/InstallerKit/InstallerWorkflow.h"
#include "installer/InstallerKit/ZenquillInstallerApplication.h"
#include "platform/testing/FakeApplicationLauncher.h"
#include "platform/testing/FakeExtendedAttributes.h"
#include "platform/testing/FakePrivilegeElevation.h"
#include "platform/testing/FakeProcessReplacement.h"
#include "platform/testing/FakeProcessTable.h"
#include "platform/testing/ManualScheduler.h"
#include "tests/support/TempHome.h"

namespace zq::installer::testing {

// The icon makeBundle puts in the bundle.
inline constexpr char kBundleIcon[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><path d=\"M3 3h9l-9 9h9\"/></svg>\n";

// Writes a bundle folder: manifest, an executable program, a read-only data file, a link and the icon.
void makeBundle(const QString& path, const QString& version = QStringLiteral("1.0"));
QString readFile(const QString& path);

// Both output channels of a run, in one sequence: "print: ..." and "record: ..." lines.
class OutputLog {
 public:
  InstallerOutput output();
  QStringList lines() const;
  QStringList printed() const;   // without the prefix
  QStringList recorded() const;  // without the prefix
  // Whether `expected` appear in this order (other lines may come between).
  bool inOrder(const QStringList& expected) const;

 private:
  mutable std::mutex mutex_;
  QStringList lines_;
};

// A temporary home and system prefix, the distribution folder beside them, and fakes of the
// process table, pkexec, the launcher, extended attributes and exec, on virtual time.
class InstallerFixture {
 public:
  // `folderName` is the name of every folder the fixture makes, so awkward names reach every path.
  explicit InstallerFixture(const QString& folderName = QStringLiteral("zq"));

  QString root() const { return root_; }
  QString distribution() const { return root_ + QStringLiteral("/dist"); }
  QString payload() const { return distribution() + QStringLiteral("/Zenquill.app"); }
  QString installerExecutable() const { return distribution() + QStringLiteral("/zenquill-installer"); }
  QString userApplications() const;
  QString userDestination() const { return userApplications() + QStringLiteral("/Zenquill.app"); }
  QString systemPrefix() const { return root_ + QStringLiteral("/opt"); }
  QString systemDestination() const { return systemPrefix() + QStringLiteral("/Zenquill.app"); }

  InstallerWorkflow::Services services();
  ZenquillInstallerApplication::Services applicationServices();
  // Launched programs appear in the process table running the resolved program path.
  void launchedProgramsRun();

  // One run of the installation steps; answers the completion's error (nothing: success).
  std::optional<InstallerError> install(InstallerWorkflow& workflow);
  // The whole program; answers its exit status.
  int runApplication();

  platform::testing::ManualScheduler scheduler;
  platform::SerialQueue stepQueue{QStringLiteral("steps"), platform::SerialQueue::Mode::Inline};
  platform::testing::FakeProcessTable processes;
  platform::testing::FakePrivilegeElevation elevation;
  platform::testing::FakeApplicationLauncher launcher;
  platform::testing::FakeExtendedAttributes attributes;
  platform::testing::FakeProcessReplacement replacement;
  std::optional<qint64> lockHolder;
  QString mountInfo;
  OutputLog log;
  QStringList progress;  // "title - status"
  QStringList events;    // "drain", "exit N"
  std::optional<int> exitStatus;

 private:
  testsupport::TempHome home_;
  QTemporaryDir dir_;
  QString root_;
};

}  // namespace zq::installer::testing
