/*
 * Builds and installs the application-menu desktop entry. forExecutable renders a fresh entry from
 * the program path, quoted by AutostartEntry::execArgument. install prefers merging into an entry
 * the person already has, and writes the fresh text only when no entry exists.
 */
#include "installer/InstallerKit/ApplicationMenuEntry.h"

#include <QDir>

#include "installer/InstallerKit/AutostartEntry.h"
#include "installer/InstallerKit/DesktopEntryMerge.h"
#include "platform/foundation/BuildInfo.h"
#include "platform/foundation/LaunchArguments.h"
#include "platform/foundation/Paths.h"

namespace zq::installer {

ApplicationMenuEntry::Content ApplicationMenuEntry::forExecutable(const QString& executablePath) {
  const auto exec = AutostartEntry::execArgument(executablePath);
  if (!exec) {
    return {{},
            QStringLiteral("the path of Zenquill's program holds a control character, which a desktop entry "
                           "cannot carry")};
  }
  // The placeholders are %1 name, %2 quoted program, %3 action identifier (used in Actions and in
  // the group name), %4 launch argument and %5 icon. The action's Exec is the same program
  // followed by that argument.
  const QString text =
      QStringLiteral(
          "[Desktop Entry]\n"
          "Type=Application\n"
          "Name=%1\n"
          "Comment=Polish the text you select in any application\n"
          "Exec=%2\n"
          "Icon=%5\n"
          "Terminal=false\n"
          "Categories=Utility;TextTools;\n"
          "StartupNotify=false\n"
          "Actions=%3;\n"
          "\n"
          "[Desktop Action %3]\n"
          "Name=Keyboard Shortcuts\n"
          "Exec=%2 %4\n")
          .arg(QString::fromUtf8(platform::BuildInfo::kBundleName), *exec, QLatin1String(kKeyboardShortcutsAction),
               QLatin1String(platform::LaunchArguments::kKeyboardShortcuts),
               QString::fromUtf8(platform::BuildInfo::kBundleIdentifier));
  return {text.toUtf8(), {}};
}

QString ApplicationMenuEntry::path() {
  return QDir(platform::Paths::dataHome())
      .filePath(QStringLiteral("applications/") + QString::fromUtf8(platform::BuildInfo::kBundleIdentifier) +
                QStringLiteral(".desktop"));
}

ApplicationMenuEntry::Outcome ApplicationMenuEntry::install(const QString& executablePath) {
  const Content fresh = forExecutable(executablePath);
  if (!fresh.error.isEmpty()) return {fresh.error, {}, {}};
  // This cannot be empty here, because forExecutable has already returned an error for any path it
  // rejects.
  const auto exec = AutostartEntry::execArgument(executablePath);
  // The merge touches only the main group and the action's group, and hands it the new Exec and
  // Icon values.
  const DesktopEntryMerge::Result merged = DesktopEntryMerge::mergeFile(
      path(), {executablePath,
               {QString::fromLatin1(DesktopEntryMerge::kMainGroup),
                QStringLiteral("Desktop Action ") + QLatin1String(kKeyboardShortcutsAction)},
               {{"Exec", exec->toUtf8()}, {"Icon", QByteArray(platform::BuildInfo::kBundleIdentifier)}}});
  // An entry the merge refuses is not written. Only the reason is returned, with no error.
  if (!merged.leftAlone.isEmpty()) return {{}, merged.leftAlone, {}};
  // When no file exists, the merge gives no text, so the freshly rendered entry is used.
  const QByteArray text = merged.missing ? fresh.text : merged.text;
  if (auto error = AutostartEntry::write(path(), text)) return {*error, {}, {}};
  return {{}, {}, merged.notes};
}

}  // namespace zq::installer
