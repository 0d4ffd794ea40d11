// GLib first: its headers use names that Qt defines as macros.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/desktop/XdgDesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace zq::platform {
namespace {

// A null pointer becomes a null QString, so keys that are not set read as empty.
QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QString stringKey(GDesktopAppInfo* info, const char* key) {
  g_autofree char* value = g_desktop_app_info_get_string(info, key);
  return fromUtf8(value);
}

// Exec as an argument vector: field codes are dropped ("%%" stands for "%") and the rest is split
// by GLib's quoting rules, the ones GIO applies when it launches the entry.
QStringList argumentsWithoutFieldCodes(const QString& exec) {
  QString expanded;
  expanded.reserve(exec.size());
  // Trace for "app %U --x %%": "%U" is dropped, "%%" becomes "%", giving "app  --x %"; a lone
  // trailing "%" is kept as it is.
  for (qsizetype i = 0; i < exec.size(); ++i) {
    if (exec.at(i) != u'%' || i + 1 >= exec.size()) {
      expanded += exec.at(i);
    } else if (exec.at(++i) == u'%') {
      expanded += u'%';
    }
  }
  int argc = 0;
  g_auto(GStrv) argv = nullptr;
  // Unbalanced quotes, or an Exec that is empty or only spaces, make the parse fail, and the
  // result is an empty list rather than a partial one.
  if (!g_shell_parse_argv(expanded.toUtf8().constData(), &argc, &argv, nullptr)) return {};
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  return arguments;
}

}  // namespace

XdgDesktopEntries::XdgDesktopEntries(QStringList applicationDirs, QString desktop)
    : dirs_(std::move(applicationDirs)), desktop_(std::move(desktop)) {}

QStringList XdgDesktopEntries::defaultApplicationDirs() {
  QStringList dirs;
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  dirs << dataHome + QStringLiteral("/applications");
  QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dataDirs.isEmpty()) dataDirs = QStringLiteral("/usr/local/share:/usr/share");
  // With XDG_DATA_DIRS "/opt/share::/usr/share", the empty part is skipped, so two system folders
  // follow the user's folder.
  for (const QString& dir : dataDirs.split(u':', Qt::SkipEmptyParts)) dirs << dir + QStringLiteral("/applications");
  return dirs;
}

std::optional<DesktopEntry> XdgDesktopEntries::read(const QString& filePath, const QString& id) const {
  // A missing file has size 0 and passes this check; GIO then rejects it.
  if (QFileInfo(filePath).size() > kMaxFileSize) return std::nullopt;
  // GIO answers nothing for a file that is not an application entry or whose program is missing.
  g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(QFile::encodeName(filePath).constData());
  if (!info || g_desktop_app_info_get_is_hidden(info)) return std::nullopt;
  GAppInfo* app = G_APP_INFO(info);
  DesktopEntry entry;
  entry.id = id;
  entry.filePath = filePath;
  // Not g_app_info_get_name(): it answers a made-up "Unnamed" for an entry without a name.
  g_autofree char* name = g_desktop_app_info_get_locale_string(info, "Name");
  entry.name = fromUtf8(name);
  if (entry.name.isEmpty()) return std::nullopt;
  entry.icon = stringKey(info, "Icon");
  entry.exec = fromUtf8(g_app_info_get_commandline(app));
  entry.arguments = argumentsWithoutFieldCodes(entry.exec);
  entry.tryExec = stringKey(info, "TryExec");
  entry.startupWMClass = fromUtf8(g_desktop_app_info_get_startup_wm_class(info));
  if (const char* const* types = g_app_info_get_supported_types(app))
    for (; *types; ++types) entry.mimeTypes << QString::fromUtf8(*types);
  const QByteArray desktop = desktop_.toUtf8();
  const bool shownHere = g_desktop_app_info_get_show_in(info, desktop_.isEmpty() ? nullptr : desktop.constData());
  // An entry excluded by OnlyShowIn/NotShowIn for this desktop is still kept for lookups, marked
  // noDisplay like one that sets NoDisplay itself.
  entry.noDisplay = g_desktop_app_info_get_nodisplay(info) || !shownHere;
  return entry;
}

void XdgDesktopEntries::reload() {
  // Each reload starts from scratch, so entries whose files have gone disappear.
  entries_.clear();
  QSet<QString> seen;
  for (const QString& dir : dirs_) {
    const QString root = QDir(dir).absolutePath();
    QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    QMap<QString, QString> found;  // sorted, so a folder's own order never matters
    while (it.hasNext()) {
      const QString path = it.next();
      // The ID comes from the path relative to the folder: "kde/org.app.desktop" becomes
      // "kde-org.app".
      QString relative = QDir(root).relativeFilePath(path);
      relative.chop(int(qstrlen(".desktop")));
      found.insert(relative.replace(u'/', u'-'), path);
    }
    for (auto f = found.cbegin(); f != found.cend(); ++f) {
      // An earlier folder's file, hidden or not, decides the ID.
      if (seen.contains(f.key())) continue;
      // The ID is claimed before the file is read, so a hidden or unreadable file still masks the
      // same ID in later folders.
      seen.insert(f.key());
      if (auto entry = read(f.value(), f.key())) entries_.insert(f.key(), *entry);
    }
  }
  // Set even when no folder exists, so the folders are not scanned again until reload() is called.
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
  // Three passes in order of priority: StartupWMClass, then ID, then program name, the last only
  // for entries without a StartupWMClass; within a pass the first entry in ID order wins.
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
  // Only the file name is compared, and case-sensitively, so "/usr/bin/foo" and "/opt/foo" both
  // match an entry whose executableName() is "foo".
  for (const DesktopEntry& e : entries_)
    if (e.executableName() == name) return e;
  return std::nullopt;
}

}  // namespace zq::platform
