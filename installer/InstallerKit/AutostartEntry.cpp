#include "installer/InstallerKit/AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace zq::installer {
namespace {

// Characters that make an Exec argument need quotes.
const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
// Inside quotes these take a backslash.
const QString kEscapedInQuotes = QStringLiteral("\"`$\\");
const QString kMainGroup = QStringLiteral("[Desktop Entry]");

// Length of the first argument of an Exec value as written in the file: up to the closing quote
// when it is quoted, else up to the first space.
qsizetype firstArgumentLength(const QString& value) {
  if (!value.startsWith(QLatin1Char('"'))) {
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    return space < 0 ? value.size() : space;
  }
  for (qsizetype i = 1; i < value.size(); ++i) {
    if (value[i] == QLatin1Char('\\')) {
      ++i;
    } else if (value[i] == QLatin1Char('"')) {
      return i + 1;
    }
  }
  return value.size();
}

// "Key=value" (spaces allowed around "="): the key, or nothing for comments, blanks and groups.
QString keyOf(const QString& line) {
  if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('['))) return {};
  const qsizetype equals = line.indexOf(QLatin1Char('='));
  return equals < 0 ? QString() : line.left(equals).trimmed();
}

}  // namespace

std::optional<QString> AutostartEntry::execArgument(const QString& argument) {
  QString quoted;
  bool needsQuotes = argument.isEmpty();
  for (const QChar c : argument) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
    if (kReserved.contains(c)) needsQuotes = true;
  }
  for (const QChar c : argument) {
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
                           "Terminal=false\n")
                           .arg(*exec);
  return {text.toUtf8(), {}};
}

AutostartEntry::Content AutostartEntry::updated(const QString& entryPath, const QString& executablePath) {
  const auto exec = execArgument(executablePath);
  QFile file(entryPath);
  if (!exec || !QFileInfo(entryPath).isFile() || QFileInfo(entryPath).size() > kMaxEntryBytes ||
      !file.open(QIODevice::ReadOnly)) {
    return forExecutable(executablePath);
  }
  QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  const qsizetype group = lines.indexOf(kMainGroup);
  if (group < 0) return forExecutable(executablePath);  // not an entry at all: a new one
  bool hasExec = false;
  for (qsizetype i = group + 1; i < lines.size() && !lines[i].startsWith(QLatin1Char('[')); ++i) {
    const QString key = keyOf(lines[i]);
    if (key != QLatin1String("Exec") && key != QLatin1String("TryExec")) continue;
    const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
    const QString value = lines[i].mid(equals + 1).trimmed();
    // TryExec names only the program; Exec keeps the arguments the person gave it.
    const QString rest = key == QLatin1String("Exec") ? value.mid(firstArgumentLength(value)) : QString();
    lines[i] = key + QLatin1Char('=') + *exec + rest;
    hasExec = hasExec || key == QLatin1String("Exec");
  }
  if (!hasExec) lines.insert(group + 1, QStringLiteral("Exec=") + *exec);
  return {lines.join(QLatin1Char('\n')).toUtf8(), {}};
}

std::optional<QString> AutostartEntry::write(const QString& path, const QByteArray& text) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
    return QStringLiteral("cannot create the folder %1").arg(QFileInfo(path).absolutePath());
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  file.write(text);
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace zq::installer
