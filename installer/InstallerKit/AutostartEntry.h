#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace zq::installer {

// The desktop's autostart entry that starts Zenquill at login (our launch agent).
class AutostartEntry {
 public:
  // The entry's text for a program path, or why the path cannot be written into one.
  struct Content {
    QByteArray text;
    QString error;
    QString leftAlone;    // why the person's entry stays as it is (nothing to write then)
    QStringList notes;    // about the person's entry that was merged
    bool merged = false;  // the person's entry was there and is kept
  };
  static Content forExecutable(const QString& executablePath);
  // The entry at `entryPath` brought up to date for a program path: when the person's entry is
  // there, every byte of it is kept (start at login switched off, their own keys, comments, other
  // groups, a wrapper around the program) and only the program in Exec (and TryExec) changes, and
  // Icon is added when it has none; an entry that cannot be merged is left alone; otherwise a new
  // entry.
  static Content updated(const QString& entryPath, const QString& executablePath);
  // One argument of an Exec line, quoted and escaped by the desktop-entry rules; nothing for an
  // argument with control characters, which an Exec line cannot carry.
  static std::optional<QString> execArgument(const QString& argument);
  // Writes the whole file through a temporary that replaces it; answers why it failed.
  static std::optional<QString> write(const QString& path, const QByteArray& text);
};

}  // namespace zq::installer
