#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace zq::installer {

// The desktop entry that lists the installed Zenquill in the desktop's application menu, with a
// "Keyboard Shortcuts" action that opens that window (in the copy that already runs, if any).
class ApplicationMenuEntry {
 public:
  // The action's identifier in the entry.
  static constexpr char kKeyboardShortcutsAction[] = "KeyboardShortcuts";

  // The entry's text for a program path, or why the path cannot be written into one.
  struct Content {
    QByteArray text;
    QString error;
  };
  static Content forExecutable(const QString& executablePath);
  // Where the entry goes: <data home>/applications/ai.zenquill.mac.desktop.
  static QString path();
  // Writes the entry for the program at `path()`; answers why it failed.
  static std::optional<QString> install(const QString& executablePath);
};

}  // namespace zq::installer
