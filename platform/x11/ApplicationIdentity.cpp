/*
 * Derives an application's identifier and display name from what is known about one of its
 * windows. It tries the GTK application ID, then the Flatpak ID, then a desktop entry matched by
 * WM_CLASS class, instance or executable, and finally WM_CLASS itself.
 */
#include "platform/x11/ApplicationIdentity.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/desktop/DesktopEntries.h"

namespace zq::platform {

QString ApplicationIdentity::flatpakIdFromCgroup(const QByteArray& cgroup) {
  // e.g. "0::/user.slice/.../app-flatpak-org.gnome.TextEditor-12345.scope"
  static const QRegularExpression pattern(QStringLiteral("app-flatpak-([A-Za-z0-9_.\\-]+?)-[0-9]+\\.scope"));
  const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(cgroup));
  // The lazy capture stops before the trailing -<number>.scope, so the example above yields
  // "org.gnome.TextEditor".
  return match.hasMatch() ? match.captured(1) : QString();
}

ApplicationIdentity ApplicationIdentity::resolve(const Facts& facts, DesktopEntries* entries) {
  std::optional<DesktopEntry> entry;
  QString id;
  // The first non-empty ID wins and is kept even when no desktop entry matches it.
  for (const QString& candidate : {facts.gtkApplicationId, facts.flatpakId}) {
    if (candidate.isEmpty()) continue;
    id = candidate;
    if (entries) entry = entries->entry(candidate);
    break;
  }
  if (id.isEmpty() && entries) {
    entry = entries->entryForWindowClass(facts.wmClass);
    if (!entry) entry = entries->entryForWindowClass(facts.wmClassInstance);
    if (!entry && !facts.executablePath.isEmpty()) entry = entries->entryForExecutable(facts.executablePath);
    if (entry) id = entry->id;
  }
  if (id.isEmpty()) id = !facts.wmClass.isEmpty() ? facts.wmClass : facts.wmClassInstance;
  ApplicationIdentity identity;
  identity.bundleIdentifier = id;
  // The entry's name comes first, then WM_CLASS, then the executable's file name; otherwise the
  // name stays empty.
  if (entry)
    identity.localizedName = entry->name;
  else if (!facts.wmClass.isEmpty())
    identity.localizedName = facts.wmClass;
  else if (!facts.executablePath.isEmpty())
    identity.localizedName = QFileInfo(facts.executablePath).fileName();
  return identity;
}

}  // namespace zq::platform
