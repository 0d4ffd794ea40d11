#include "platform/desktop/XdgDesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace zq::platform {
namespace {

// The general escapes of string values: \s \n \t \r \\ (a "\;" stays for list splitting).
QString unescape(const QString& value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    if (c != u'\\' || i + 1 >= value.size()) {
      out += c;
      continue;
    }
    const QChar n = value.at(++i);
    if (n == u's')
      out += u' ';
    else if (n == u'n')
      out += u'\n';
    else if (n == u't')
      out += u'\t';
    else if (n == u'r')
      out += u'\r';
    else if (n == u'\\')
      out += u'\\';
    else
      out += QChar(u'\\'), out += n;
  }
  return out;
}

QStringList localeSuffixes() {
  // Name[ll_CC] before Name[ll].
  const QString name = QLocale().name();  // "de_DE"
  QStringList suffixes;
  if (!name.isEmpty() && name != QLatin1String("C")) {
    suffixes << name;
    const QString language = name.section(u'_', 0, 0);
    if (language != name) suffixes << language;
  }
  return suffixes;
}

}  // namespace

XdgDesktopEntries::XdgDesktopEntries(QStringList applicationDirs) : dirs_(std::move(applicationDirs)) {}

QStringList XdgDesktopEntries::defaultApplicationDirs() {
  QStringList dirs;
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  dirs << dataHome + QStringLiteral("/applications");
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) dirs << dir + QStringLiteral("/applications");
  return dirs;
}

QStringList XdgDesktopEntries::splitExec(const QString& exec) {
  QStringList args;
  QString current;
  bool inQuotes = false;
  bool hasArg = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (inQuotes) {
      if (c == u'\\' && i + 1 < exec.size()) {
        current += exec.at(++i);
      } else if (c == u'"') {
        inQuotes = false;
      } else {
        current += c;
      }
      continue;
    }
    if (c == u'"') {
      inQuotes = true;
      hasArg = true;
    } else if (c == u' ' || c == u'\t') {
      if (hasArg) args << current;
      current.clear();
      hasArg = false;
    } else if (c == u'%' && i + 1 < exec.size()) {
      const QChar code = exec.at(++i);
      if (code == u'%') {
        current += u'%';
        hasArg = true;
      }
      // Every other field code (%f %F %u %U %i %c %k and the deprecated ones) stands for
      // arguments we do not pass: drop it.
    } else {
      current += c;
      hasArg = true;
    }
  }
  if (hasArg) args << current;
  return args;
}

std::optional<DesktopEntry> XdgDesktopEntries::parse(const QString& filePath, const QString& id, bool* hidden) {
  if (hidden) *hidden = false;
  QFile file(filePath);
  if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  QHash<QString, QString> values;
  bool inMainGroup = false;
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    if (line.startsWith(u'[')) {
      inMainGroup = line == QLatin1String("[Desktop Entry]");
      continue;
    }
    if (!inMainGroup) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    if (!values.contains(key)) values.insert(key, unescape(line.mid(eq + 1).trimmed()));
  }
  const bool isHidden = values.value(QStringLiteral("Hidden")) == QLatin1String("true");
  if (hidden) *hidden = isHidden;
  if (isHidden || values.value(QStringLiteral("Type")) != QLatin1String("Application")) return std::nullopt;
  DesktopEntry entry;
  entry.id = id;
  entry.filePath = filePath;
  entry.name = values.value(QStringLiteral("Name"));
  for (const QString& suffix : localeSuffixes()) {
    const QString localized = values.value(QStringLiteral("Name[%1]").arg(suffix));
    if (!localized.isEmpty()) {
      entry.name = localized;
      break;
    }
  }
  entry.icon = values.value(QStringLiteral("Icon"));
  entry.exec = values.value(QStringLiteral("Exec"));
  entry.arguments = splitExec(entry.exec);
  entry.tryExec = values.value(QStringLiteral("TryExec"));
  entry.startupWMClass = values.value(QStringLiteral("StartupWMClass"));
  entry.noDisplay = values.value(QStringLiteral("NoDisplay")) == QLatin1String("true");
  if (entry.name.isEmpty()) return std::nullopt;
  return entry;
}

void XdgDesktopEntries::reload() {
  entries_.clear();
  QSet<QString> seen;
  for (const QString& dir : dirs_) {
    const QString root = QDir(dir).absolutePath();
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    QMap<QString, QString> found;  // sorted, so a folder's own order never matters
    while (it.hasNext()) {
      const QString path = it.next();
      QString relative = QDir(root).relativeFilePath(path);
      relative.chop(int(qstrlen(".desktop")));
      found.insert(relative.replace(u'/', u'-'), path);
    }
    for (auto f = found.cbegin(); f != found.cend(); ++f) {
      // An earlier folder's file, hidden or not, decides the ID.
      if (seen.contains(f.key())) continue;
      seen.insert(f.key());
      if (auto entry = parse(f.value(), f.key())) entries_.insert(f.key(), *entry);
    }
  }
  loaded_ = true;
}

void XdgDesktopEntries::ensureLoaded() {
  if (!loaded_) reload();
}

QList<DesktopEntry> XdgDesktopEntries::entries() {
  ensureLoaded();
  return entries_.values();
}

std::optional<DesktopEntry> XdgDesktopEntries::entry(const QString& id) {
  ensureLoaded();
  if (auto it = entries_.constFind(id); it != entries_.cend()) return *it;
  return std::nullopt;
}

std::optional<DesktopEntry> XdgDesktopEntries::entryForWindowClass(const QString& windowClass) {
  ensureLoaded();
  if (windowClass.isEmpty()) return std::nullopt;
  for (const DesktopEntry& e : entries_)
    if (e.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  for (const DesktopEntry& e : entries_)
    if (e.id.compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  for (const DesktopEntry& e : entries_)
    if (e.startupWMClass.isEmpty() && e.executableName().compare(windowClass, Qt::CaseInsensitive) == 0) return e;
  return std::nullopt;
}

std::optional<DesktopEntry> XdgDesktopEntries::entryForExecutable(const QString& executablePath) {
  ensureLoaded();
  const QString name = QFileInfo(executablePath).fileName();
  if (name.isEmpty()) return std::nullopt;
  for (const DesktopEntry& e : entries_)
    if (e.executableName() == name) return e;
  return std::nullopt;
}

}  // namespace zq::platform
