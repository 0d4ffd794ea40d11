#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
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

  struct Outcome {
    QString error;      // why nothing could be written
    QString leftAlone;  // why the person's entry stays as it is
    QStringList notes;  // about the person's entry that was merged
  };
  // Writes the entry for the program at `path()`. An entry already there is merged: only the
  // program in Exec (of the entry and of its action) and TryExec change, and Icon is added when it
  // has none, so a person's NoDisplay, Comment or own keys stay.
  static Outcome install(const QString& executablePath);
};

}  // namespace zq::installer
