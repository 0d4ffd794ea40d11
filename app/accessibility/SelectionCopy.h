#pragma once

#include <QString>
#include <utility>

namespace zq {

// What the host's selection holds now, as a copy of it tells: the copied text; nothing (the host
// copied nothing in time: it has no selection, or one without text); or no copy asked for at all,
// with the reason why not. The person's clipboard is as it was in every case.
struct SelectionCopy {
  enum class Outcome { copied, nothingCopied, notSent };
  // Why no copy was asked for.
  enum class NotSent {
    none,
    // A password field has the focus or sits beside it: nothing is copied out of there.
    secureField,
    // A terminal: its copy chord is not an editor's (or interrupts its program), and what is
    // written goes to its prompt, which no click moves.
    terminal,
    // A write holds the keyboard.
    keyboardBusy,
  };

  Outcome outcome = Outcome::nothingCopied;
  QString text;  // what was copied (copied only)
  NotSent notSent = NotSent::none;

  static SelectionCopy copied(QString text) { return {Outcome::copied, std::move(text), NotSent::none}; }
  static SelectionCopy nothing() { return {Outcome::nothingCopied, QString(), NotSent::none}; }
  static SelectionCopy refused(NotSent why) { return {Outcome::notSent, QString(), why}; }

  static QString describe(NotSent why) {
    switch (why) {
      case NotSent::none:
        return QStringLiteral("none");
      case NotSent::secureField:
        return QStringLiteral("secureField");
      case NotSent::terminal:
        return QStringLiteral("terminal");
      case NotSent::keyboardBusy:
        return QStringLiteral("keyboardBusy");
    }
    return QString();
  }

  bool operator==(const SelectionCopy&) const = default;
};

}  // namespace zq
