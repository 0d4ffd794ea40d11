#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zq::installer {

// The desktop's autostart entry that starts Zenquill at login (our launch agent).
class AutostartEntry {
 public:
  // The entry's text for a program path, or why the path cannot be written into one.
  struct Content {
    QByteArray text;
    QString error;
  };
  static Content forExecutable(const QString& executablePath);
  // One argument of an Exec line, quoted and escaped by the desktop-entry rules; nothing for an
  // argument with control characters, which an Exec line cannot carry.
  static std::optional<QString> execArgument(const QString& argument);
  // Writes the whole file through a temporary that replaces it; answers why it failed.
  static std::optional<QString> write(const QString& path, const QByteArray& text);
};

}  // namespace zq::installer
