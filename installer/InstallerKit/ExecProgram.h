#pragma once

#include <QByteArray>
#include <QString>

namespace zq::installer {

// Where the Exec value of a person's desktop entry starts our program: the one argument that is the
// program and holds nothing more (a wrapper before it and the arguments after it are theirs). A
// program named inside a shell command or inside a longer argument belongs to a command of the
// person's own, which the installer cannot bring up to date without rewriting it.
class ExecProgram {
 public:
  struct Found {
    qsizetype start = 0;  // the program's argument, as offsets into the raw value
    qsizetype end = 0;
    QString leftAlone;  // why the value is kept as it is, in words that quote nothing of it
  };
  // `raw` is the value as written (still escaped); `group` only names the group in the message.
  static Found find(const QByteArray& raw, const QByteArray& programName, const QString& group);
};

}  // namespace zq::installer
