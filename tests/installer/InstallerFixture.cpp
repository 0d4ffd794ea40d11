/*
 * Test support: building a bundle folder on disk, reading files, capturing both output channels in
 * one sequence, and InstallerFixture, which makes temporary folders, points HOME and the XDG
 * variables into them, and wires its fakes into workflow and application services. A test
 * constructs the fixture, optionally calls launchedProgramsRun() and sets public fields, then
 * calls install() or runApplication(); both drive the manual scheduler until idle. The services
 * hold pointers and lambdas into the fixture, so it must outlive whatever uses them.
 */
#include "tests/installer/InstallerFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/foundation/Paths.h"

namespace zq::installer::testing {

void makeBundle(const QString& path, const QString& version) {
  QDir().mkpath(path + QStringLiteral("/bin"));
  QDir().mkpath(path + QStringLiteral("/share"));
  QFile manifest(path + QStringLiteral("/manifest.json"));
  manifest.open(QIODevice::WriteOnly);
  manifest.write(QStringLiteral(R"({"identifier": "ai.zenquill.mac", "name": "Zenquill", "version": "%1",
                                    "build": "7", "executable": "bin/zenquill"})")
                     .arg(version)
                     .toUtf8());
  manifest.close();
  QFile program(path + QStringLiteral("/bin/zenquill"));
  program.open(QIODevice::WriteOnly);
  program.write("#!/bin/sh\n");
  program.close();
  program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                         QFile::ReadOther | QFile::ExeOther);
  QFile data(path + QStringLiteral("/share/data.txt"));
  data.open(QIODevice::WriteOnly);
  data.write(version.toUtf8());
  data.close();
  // Permissions are narrowed only after writing, since a read-only file could not be written.
  data.setPermissions(QFile::ReadOwner | QFile::ReadGroup);
  // A relative target, so the link resolves to the data file wherever the bundle is copied.
  QFile::link(QStringLiteral("data.txt"), path + QStringLiteral("/share/current"));
  QDir().mkpath(path + QStringLiteral("/share/icons/hicolor/scalable/apps"));
  QFile icon(path + QStringLiteral("/share/icons/hicolor/scalable/apps/ai.zenquill.mac.svg"));
  icon.open(QIODevice::WriteOnly);
  icon.write(kBundleIcon);
}

QString readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Both callbacks lock the same mutex, so prints and records from any thread land in one ordered
// list, told apart by prefix.
InstallerOutput OutputLog::output() {
  return InstallerOutput{[this](const QString& line) {
                           std::lock_guard lock(mutex_);
                           lines_ << QStringLiteral("print: ") + line;
                         },
                         [this](const QString& line) {
                           std::lock_guard lock(mutex_);
                           lines_ << QStringLiteral("record: ") + line;
                         }};
}

QStringList OutputLog::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

QStringList OutputLog::printed() const {
  QStringList result;
  for (const QString& line : lines()) {
    // mid(7) drops "print: "; recorded() drops the 8 characters of "record: ".
    if (line.startsWith(QStringLiteral("print: "))) result << line.mid(7);
  }
  return result;
}

QStringList OutputLog::recorded() const {
  QStringList result;
  for (const QString& line : lines()) {
    if (line.startsWith(QStringLiteral("record: "))) result << line.mid(8);
  }
  return result;
}

// A greedy subsequence match: each expected line must appear after the previous match. With lines
// {a, b, a}, expecting {a, a} is true, while {b, b} is false.
bool OutputLog::inOrder(const QStringList& expected) const {
  const QStringList all = lines();
  qsizetype at = 0;
  for (const QString& want : expected) {
    while (at < all.size() && all[at] != want) ++at;
    if (at == all.size()) return false;
    ++at;
  }
  return true;
}

InstallerFixture::InstallerFixture(const QString& folderName) {
  root_ = dir_.path() + QLatin1Char('/') + folderName;
  QDir().mkpath(root_);
  // The home folder too carries the awkward name, so the user destination does.
  const QString home = root_ + QStringLiteral("/home");
  QDir().mkpath(home);
  // These variables are process-wide, so each fixture's home takes over for everything that runs
  // afterwards.
  qputenv("HOME", QFile::encodeName(home));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
  qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/.local/state")));
  QDir().mkpath(systemPrefix());
  makeBundle(payload());
  // Opening for writing creates an empty file at the installer path; it is closed when `installer`
  // goes out of scope.
  QFile installer(installerExecutable());
  installer.open(QIODevice::WriteOnly);
  processes.setOwnPid(4242);
  lockHolder.reset();
}

QString InstallerFixture::userApplications() const { return platform::Paths::home() + QStringLiteral("/Applications"); }

InstallerWorkflow::Services InstallerFixture::services() {
  InstallerWorkflow::Services services;
  services.scheduler = &scheduler;
  services.stepQueue = &stepQueue;
  services.processes = &processes;
  services.elevation = &elevation;
  services.launcher = &launcher;
  services.attributes = &attributes;
  // The lambda reads lockHolder at call time, so a test may set it after services() was built.
  services.lockHolder = [this]() { return lockHolder; };
  services.output = log.output();
  services.settings.installerExecutable = installerExecutable();
  services.settings.systemPrefix = systemPrefix();
  services.settings.markerPath = root_ + QStringLiteral("/installer_ran.txt");
  return services;
}

ZenquillInstallerApplication::Services InstallerFixture::applicationServices() {
  ZenquillInstallerApplication::Services services;
  services.workflow = this->services();
  services.replacement = &replacement;
  services.mountInfo = [this]() { return mountInfo; };
  // Neither callback stops anything: they append to `events` so tests can check the order, and
  // exit stores the status.
  services.drainLog = [this]() {
    events << QStringLiteral("drain");
    return true;
  };
  services.exit = [this](int status) {
    events << QStringLiteral("exit %1").arg(status);
    exitStatus = status;
  };
  return services;
}

void InstallerFixture::launchedProgramsRun() {
  launcher.start = [this](const QString& program, const QStringList&) {
    // Static and shared by every fixture, so pids run upward from 7001 across all tests in the
    // process.
    static qint64 nextPid = 7000;
    const qint64 pid = ++nextPid;
    // canonicalFilePath() resolves links, so the table shows the resolved program path, or an
    // empty one if the program does not exist.
    processes.add(pid, QFileInfo(program).canonicalFilePath(), QStringLiteral("zenquill"));
    return platform::ApplicationLauncher::Result{pid, {}};
  };
}

std::optional<InstallerError> InstallerFixture::install(InstallerWorkflow& workflow) {
  std::optional<InstallerError> result;
  bool done = false;
  workflow.run(
      [this](InstallerWorkflow::Step step, const InstallerWorkflow::Status& status) {
        progress << InstallerWorkflow::title(step) + QStringLiteral(" - ") + status.text();
      },
      [&](const std::optional<InstallerError>& error) {
        result = error;
        done = true;
      });
  // Completion is only observed after the scheduler runs; a workflow that never completes fails
  // the EXPECT below and returns nothing.
  scheduler.runUntilIdle();
  EXPECT_TRUE(done);
  return result;
}

int InstallerFixture::runApplication() {
  ZenquillInstallerApplication application(applicationServices());
  application.applicationDidFinishLaunching();
  scheduler.runUntilIdle();
  for (const QString& line : log.printed()) {
    // mid(14) drops "Installation: ", so progress holds the same "title - status" form that
    // install() collects.
    if (line.startsWith(QStringLiteral("Installation: "))) progress << line.mid(14);
  }
  // -1 means the application never called exit.
  return exitStatus.value_or(-1);
}

}  // namespace zq::installer::testing
