#pragma once

#include <QString>
#include <optional>

namespace zq::installer {

// Zenquill's icon in the person's icon theme folder, named after the desktop entries that show it
// (their Icon key), so menus and the autostart settings draw it.
class ApplicationIcon {
 public:
  // Where the bundle carries it.
  static constexpr char kInBundle[] = "share/icons/hicolor/scalable/apps/ai.zenquill.mac.svg";
  // Largest icon file copied; the icon is a few hundred bytes.
  static constexpr qint64 kMaxIconBytes = 1024 * 1024;

  // <data home>/icons/hicolor/scalable/apps/ai.zenquill.mac.svg
  static QString path();
  // Copies the bundle's icon to `path()`; answers why it could not.
  static std::optional<QString> install(const QString& bundle);
};

}  // namespace zq::installer
