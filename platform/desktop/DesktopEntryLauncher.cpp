// GLib first: its headers use names that Qt defines as macros.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "platform/desktop/DesktopEntryLauncher.h"

#include <QFile>

namespace zq::platform {

LaunchResult DesktopEntryLauncher::launch(const DesktopEntry& entry) {
  if (entry.filePath.isEmpty())
    return LaunchResult::failure(
        QStringLiteral("The application “%1” has no desktop file to start it from").arg(entry.id));
  // Read again: the file may have changed or its program may have gone since the index was built.
  g_autoptr(GDesktopAppInfo) info = g_desktop_app_info_new_from_filename(QFile::encodeName(entry.filePath).constData());
  if (!info)
    return LaunchResult::failure(
        QStringLiteral("“%1” is not a desktop entry of an installed application").arg(entry.filePath));
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error))
    return LaunchResult::failure(error ? QString::fromUtf8(error->message)
                                       : QStringLiteral("The application “%1” could not be started").arg(entry.id));
  return LaunchResult::success();
}

}  // namespace zq::platform
