#include "installer/InstallerKit/ExecProgram.h"

#include <QList>
#include <optional>

namespace zq::installer {
namespace {

// One argument of an Exec value: where it is written and what it says.
struct Argument {
  qsizetype start = 0;  // offsets into the raw value
  qsizetype end = 0;
  QByteArray text;  // unquoted, "%%" still doubled
};

// Splits a raw Exec value by the desktop-entry rules: the string escapes first (\s \n \t \r \\),
// then arguments separated by spaces, each either plain or wholly in double quotes, where \" \`
// \$ \\ stand for the character. Anything a shell-like reader would split differently (single
// quotes, a backslash or a quote inside a plain argument) makes it unreadable: nothing.
std::optional<QList<Argument>> execArguments(const QByteArray& raw) {
  struct Char {
    char c;
    qsizetype start;
    qsizetype end;
  };
  QList<Char> chars;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      chars << Char{raw[i], i, i + 1};
      continue;
    }
    if (i + 1 >= raw.size()) return std::nullopt;
    const char escaped = raw[i + 1];
    const char c = escaped == 's'    ? ' '
                   : escaped == 'n'  ? '\n'
                   : escaped == 't'  ? '\t'
                   : escaped == 'r'  ? '\r'
                   : escaped == '\\' ? '\\'
                                     : '\0';
    if (c == '\0') return std::nullopt;
    chars << Char{c, i, i + 2};
    ++i;
  }
  QList<Argument> arguments;
  for (qsizetype i = 0; i < chars.size();) {
    if (chars[i].c == ' ') {
      ++i;
      continue;
    }
    Argument argument;
    argument.start = chars[i].start;
    if (chars[i].c == '"') {
      bool closed = false;
      for (++i; i < chars.size() && !closed; ++i) {
        const char c = chars[i].c;
        if (c == '"') {
          closed = true;
        } else if (c == '\\') {
          if (i + 1 >= chars.size() || !QByteArray("\"`$\\").contains(chars[i + 1].c)) return std::nullopt;
          argument.text += chars[++i].c;
        } else {
          argument.text += c;
        }
      }
      if (!closed || (i < chars.size() && chars[i].c != ' ')) return std::nullopt;
    } else {
      for (; i < chars.size() && chars[i].c != ' '; ++i) {
        const char c = chars[i].c;
        if (c == '"' || c == '\'' || c == '\\' || c == '\t' || c == '\n' || c == '\r') return std::nullopt;
        if (c == '#' && argument.text.isEmpty()) return std::nullopt;  // a comment to a shell-like reader
        argument.text += c;
      }
    }
    argument.end = chars[i - 1].end;
    arguments << argument;
  }
  return arguments;
}

QByteArray fileNameOf(QByteArray path) {
  path.replace("%%", "%");
  return path.mid(path.lastIndexOf('/') + 1);
}

// Programs that run the argument after their command option as a command line of their own.
bool isShell(const QByteArray& argument) {
  static const QList<QByteArray> shells{"sh", "bash", "dash", "zsh", "ksh", "mksh", "ash", "fish"};
  return shells.contains(fileNameOf(argument));
}

// "-c", or a cluster of one-letter options that holds it ("-lc", "-ec").
bool isCommandOption(const QByteArray& argument) {
  if (argument.size() < 2 || argument[0] != '-') return false;
  for (qsizetype i = 1; i < argument.size(); ++i) {
    const char c = argument[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return argument.contains('c');
}

// The argument a shell runs as a command line, with the shell and its option for the message
// (both from a short list of names and letters, so nothing private); -1 when there is none.
std::pair<qsizetype, QByteArray> shellCommand(const QList<Argument>& arguments) {
  for (qsizetype shell = 0; shell < arguments.size(); ++shell) {
    if (!isShell(arguments[shell].text)) continue;
    for (qsizetype option = shell + 1; option + 1 < arguments.size() && arguments[option].text.startsWith('-');
         ++option) {
      if (isCommandOption(arguments[option].text)) {
        return {option + 1, fileNameOf(arguments[shell].text) + ' ' + arguments[option].text};
      }
    }
  }
  return {-1, {}};
}

// A character that would make a shell read a path as code, or that no path of ours holds.
const QByteArray kShellCharacters = QByteArrayLiteral(";&|<>$`(){}*?[]!'\"\\\n\t");

// An argument that is the program and nothing more: its name alone, or an absolute path to a file
// of that name that could be nothing but a path. A path may hold spaces, but not a word after one
// that reads as another path, an option or a field code: that is a command line in one argument.
bool isProgram(const QByteArray& argument, const QByteArray& programName) {
  if (argument == programName) return true;
  if (!argument.startsWith('/') || !argument.endsWith('/' + programName)) return false;
  for (const char c : argument) {
    if (kShellCharacters.contains(c)) return false;
  }
  for (qsizetype i = 0; i < argument.size(); ++i) {
    if (argument[i] != '%') continue;
    if (i + 1 >= argument.size() || argument[i + 1] != '%') return false;  // a field code
    ++i;
  }
  const QList<QByteArray> words = argument.split(' ');
  for (qsizetype i = 1; i < words.size(); ++i) {
    if (!words[i].isEmpty() && QByteArray("/-%").contains(words[i][0])) return false;
  }
  return true;
}

// Whether the argument names the program anywhere in it, as a word of its own: "zenquill" in
// "sleep 5; /old/zenquill" or "--program=/old/zenquill", not in "zenquill-helper" or "zenquill.sh".
bool namesProgram(const QByteArray& argument, const QByteArray& programName) {
  const auto isNameCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  };
  for (qsizetype at = argument.indexOf(programName); at >= 0; at = argument.indexOf(programName, at + 1)) {
    const qsizetype after = at + programName.size();
    if ((at == 0 || !isNameCharacter(argument[at - 1])) &&
        (after == argument.size() || !isNameCharacter(argument[after]))) {
      return true;
    }
  }
  return false;
}

}  // namespace

ExecProgram::Found ExecProgram::find(const QByteArray& raw, const QByteArray& programName, const QString& group) {
  const auto arguments = execArguments(raw);
  if (!arguments) return {0, 0, QStringLiteral("the Exec line of its %1 group cannot be read").arg(group)};
  const QString name = QString::fromUtf8(programName);
  const auto [command, shell] = shellCommand(*arguments);
  const Argument* program = nullptr;
  for (qsizetype i = 0; i < arguments->size(); ++i) {
    const QByteArray& text = (*arguments)[i].text;
    if (i == command) {
      if (!namesProgram(text, programName)) continue;
      return {
          0, 0,
          QStringLiteral("its %1 group's Exec starts %2 from a shell command of the person's own (%3); kept as it is")
              .arg(group, name, QString::fromLatin1(shell))};
    }
    if (isProgram(text, programName)) {
      if (!program) program = &(*arguments)[i];
    } else if (namesProgram(text, programName)) {
      return {0, 0,
              QStringLiteral("its %1 group's Exec starts %2 from a command of the person's own (an argument holding "
                             "more than the program's path); kept as it is")
                  .arg(group, name)};
    }
  }
  if (!program) {
    return {0, 0, QStringLiteral("the Exec line of its %1 group does not name the program %2").arg(group, name)};
  }
  return {program->start, program->end, {}};
}

}  // namespace zq::installer
