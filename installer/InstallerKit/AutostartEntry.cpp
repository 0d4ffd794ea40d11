/*
 * Quotes program paths for Exec lines and produces the autostart entry. The entry is either a
 * fresh one or the person's own, merged through DesktopEntryMerge. write saves any entry text
 * atomically and is shared with the menu entry and the icon installer.
 */
#include "installer/InstallerKit/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include "installer/InstallerKit/DesktopEntryMerge.h"
#include "platform/foundation/BuildInfo.h"

namespace zq::installer {
namespace {

// Characters that make an Exec argument need quotes.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Inside quotes these take a backslash.
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");

}  // namespace

std::optional<QString> AutostartEntry::execArgument(const QString& argument) {
  QString quoted;
  // An empty argument still has to appear, so it is quoted as "".
  bool needsQuotes = argument.isEmpty();
  for (const QChar c : argument) {
    // Any control character, DEL included, rejects the whole argument.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    if (kReserved.contains(c)) needsQuotes = true;
  }
  for (const QChar c : argument) {
    // The first pass has already decided whether quotes are needed, so escaping can happen as the
    // characters are copied.
    if (needsQuotes && kEscapedInQuotes.contains(c)) quoted += QLatin1Char('\\');
    // A literal percent sign would be read as a field code.
    quoted += c == QLatin1Char('%') ? QStringLiteral("%%") : QString(c);
  }
  if (needsQuotes) quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
  // Then the escape rule of every string value: a backslash is written twice.
  quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return quoted;
}

AutostartEntry::Content AutostartEntry::forExecutable(const QString& executablePath) {
  const auto exec = execArgument(executablePath);
  if (!exec) {
    return {{},
            QStringLiteral("the path of Zenquill's program holds a control character, which an autostart "
                           "entry cannot carry")};
  }
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Zenquill\n"
                           "Exec=%1\n"
                           "Icon=%2\n"
                           "Terminal=false\n")
                           .arg(*exec, QString::fromUtf8(platform::BuildInfo::kBundleIdentifier));
  return {text.toUtf8(), {}};
}

AutostartEntry::Content AutostartEntry::updated(const QString& entryPath, const QString& executablePath) {
  const auto exec = execArgument(executablePath);
  // Calling forExecutable here only to get its control-character error keeps the message in one
  // place.
  if (!exec) return forExecutable(executablePath);  // the reason it cannot be written
  const DesktopEntryMerge::Result merged = DesktopEntryMerge::mergeFile(
      entryPath, {executablePath,
                  {QString::fromLatin1(DesktopEntryMerge::kMainGroup)},
                  {{"Exec", exec->toUtf8()}, {"Icon", QByteArray(platform::BuildInfo::kBundleIdentifier)}}});
  // With no entry on disk, a new one is written, and merged stays false.
  if (merged.missing) return forExecutable(executablePath);
  // The merge's leftAlone and notes are passed on, and merged is set to true.
  return {merged.text, {}, merged.leftAlone, merged.notes, true};
}

std::optional<QString> AutostartEntry::write(const QString& path, const QByteArray& text) {
  // The parent folder is created first, because QSaveFile cannot create it.
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  file.write(text);
  // Until commit, the data sits in a temporary file; if commit fails, the previous file stays
  // untouched.
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace zq::installer
