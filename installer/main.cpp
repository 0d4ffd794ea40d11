/*
 * Entry point with three paths chosen by the first argument: the copy-bundle option runs the
 * privileged copy and returns its status, any other argument prints the usage text, and no
 * argument runs the full installer. The full run builds every platform service on main's stack and
 * wires them into the application's Services. It then starts the application from the event loop,
 * so those services live until app.exec() returns.
 */
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <optional>

#include "installer/InstallerKit/BundleManifest.h"
#include "installer/InstallerKit/InstallerDiagnostics.h"
#include "installer/InstallerKit/PrivilegedCopyMode.h"
#include "installer/InstallerKit/ZenquillInstallerApplication.h"
#include "platform/desktop/DetachedLauncher.h"
#include "platform/desktop/ExecProcessReplacement.h"
#include "platform/desktop/LinuxExtendedAttributes.h"
#include "platform/desktop/MountInfo.h"
#include "platform/desktop/PkexecElevation.h"
#include "platform/desktop/ProcProcessTable.h"
#include "platform/desktop/SingleInstanceLock.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/QtScheduler.h"
#include "platform/foundation/SerialQueue.h"

namespace {

using namespace zq;

constexpr char kUsage[] =
    "Usage: zenquill-installer [--help]\n"
    "Installs Zenquill for this user, registers it to start at login, starts it and checks that it runs.\n"
    "\n"
    "Where it installs:\n"
    "  ~/Applications/Zenquill.app when that folder exists and can be written (and an earlier copy\n"
    "  there can be replaced), otherwise /opt/Zenquill.app (asking for administrator rights). Only an\n"
    "  earlier Zenquill is replaced: anything else at that place is left alone and the installation\n"
    "  stops.\n"
    "Running copies:\n"
    "  Zenquill copies that are running are asked to quit first, and stopped if they have not quit\n"
    "  within a few seconds. If the installation then fails, they are started again.\n"
    "Start at login:\n"
    "  the autostart entry $XDG_CONFIG_HOME/autostart/ai.zenquill.mac.desktop (usually in\n"
    "  ~/.config). An entry that is already there is kept as it is, also when start at login was\n"
    "  switched off in it; only the program path in it is updated (and an icon named when it has\n"
    "  none). An entry it cannot read is left untouched, and it says so.\n"
    "Application menu:\n"
    "  the entry $XDG_DATA_HOME/applications/ai.zenquill.mac.desktop and its icon in\n"
    "  $XDG_DATA_HOME/icons/hicolor; an entry already there is kept the same way.\n"
    "Log: $XDG_STATE_HOME/Zenquill/ZenquillInstaller.log (usually in ~/.local/state).\n";
// Where the system-wide copy goes. pkexec clears the environment, so a run with administrator
// rights always uses the built-in prefix; the variable only moves a test's unprivileged run.
constexpr char kSystemPrefixVariable[] = "ZQ_INSTALLER_SYSTEM_PREFIX";

// A value that is not absolute, including an unset variable, falls back to the built-in default
// prefix.
QString systemPrefix() {
  const QString prefix = qEnvironmentVariable(kSystemPrefixVariable);
  return prefix.startsWith(QLatin1Char('/')) ? prefix
                                             : QString::fromLatin1(installer::InstallerSettings::kDefaultSystemPrefix);
}

// The pid in Zenquill's per-user lock, when another process holds it. Taking the lock ourselves
// (no copy running) is undone at once, so the copy we start can take it.
std::optional<qint64> zenquillLockHolder() {
  // A new lock object is built on each call, so every lookup answers for the moment it is made.
  platform::SingleInstanceLock lock(QString::fromLatin1(installer::BundleManifest::kApplicationIdentifier));
  return lock.primaryProcessIdentifier();
}

// Copy mode works without QCoreApplication. Its arguments are decoded straight from argv, and each
// error line goes directly to stderr.
int copyMode(int argc, char** argv) {
  QStringList arguments;
  // The loop starts at 1, so the option itself becomes arguments[0], which PrivilegedCopyMode::run
  // checks again.
  for (int i = 1; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
  platform::LinuxExtendedAttributes attributes;
  installer::InstallerSettings settings;
  // The destination comes from the same prefix rule the unprivileged run uses, so the destination
  // the installer passes must equal it exactly or the copy is refused.
  settings.systemPrefix = systemPrefix();
  return installer::PrivilegedCopyMode::run(
      arguments, settings.systemDestination(), attributes,
      [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
}

}  // namespace

int main(int argc, char** argv) {
  // This check runs before any QCoreApplication exists, so copy mode never builds the Qt
  // application or enters its event loop.
  if (argc > 1 && std::strcmp(argv[1], installer::PrivilegedCopyMode::kOption) == 0) return copyMode(argc, argv);
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(kUsage, help ? stdout : stderr);
    // Any unrecognised argument gets status 2, the same number copy mode uses for a usage error.
    return help ? 0 : 2;
  }

  QCoreApplication app(argc, argv);
  platform::QtScheduler scheduler;
  installer::InstallerDiagnostics diagnostics(platform::Paths::installerLog(),
                                              [&scheduler]() { return scheduler.wallNow(); });
  platform::SerialQueue stepQueue(QStringLiteral("ai.zenquill.installer.steps"));
  platform::ProcProcessTable processes;
  platform::PkexecElevation elevation;
  platform::DetachedLauncher launcher;
  platform::LinuxExtendedAttributes attributes;
  platform::ExecProcessReplacement replacement;

  installer::ZenquillInstallerApplication::Services services;
  installer::InstallerWorkflow::Services& workflow = services.workflow;
  workflow.scheduler = &scheduler;
  workflow.stepQueue = &stepQueue;
  workflow.processes = &processes;
  workflow.elevation = &elevation;
  workflow.launcher = &launcher;
  workflow.attributes = &attributes;
  // The function is stored here, not called; the lookup happens later, when running copies are
  // searched for.
  workflow.lockHolder = zenquillLockHolder;
  workflow.output.print = [](const QString& line) { logLine(line); };
  workflow.output.record = [&diagnostics](const QString& line) { diagnostics.record(line); };
  workflow.settings.installerExecutable = QCoreApplication::applicationFilePath();
  workflow.settings.systemPrefix = systemPrefix();
  services.replacement = &replacement;
  services.mountInfo = platform::MountInfo::readOwn;
  services.drainLog = [&diagnostics]() { return diagnostics.drain(); };
  // Ends the event loop rather than the process, so app.exec() returns this status and the stack
  // objects above are destroyed in the usual order.
  services.exit = [](int status) { QCoreApplication::exit(status); };

  installer::ZenquillInstallerApplication installer(std::move(services));
  // Handed to the scheduler instead of called here, so the application starts from within the loop
  // that app.exec() runs.
  scheduler.async([&installer]() { installer.applicationDidFinishLaunching(); });
  return app.exec();
}
