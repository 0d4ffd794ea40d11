#include "installer/InstallerKit/DesktopEntryMerge.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>

#include "installer/InstallerKit/AutostartEntry.h"
#include "installer/InstallerKit/ExecProgram.h"
#include "platform/desktop/KeyFileReader.h"

namespace zq::installer {
namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// The white space GLib skips before a line and around "=": not the vertical tab.
bool isGLibSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f'; }

// One line of the file as GLib reads it; offsets into the whole file.
struct Line {
  enum class Kind { comment, group, key };
  Kind kind = Kind::comment;
  qsizetype start = 0;
  // Before the line end: "\n", or "\r\n" whose "\r" GLib drops. A "\r" without "\n" after it is
  // part of the line, also at the end of a last line that has no line end.
  qsizetype end = 0;
  qsizetype next = 0;  // after the line end
  QByteArray group;    // for group lines; for keys, the group they are in
  QByteArray key;
  qsizetype valueStart = 0;  // for keys
};

// Returns nothing for a line GLib would refuse; the reader is asked too, so such a file never gets here.
std::optional<QList<Line>> splitLines(const QByteArray& bytes, qsizetype from) {
  QList<Line> lines;
  QByteArray group;
  for (qsizetype start = from; start < bytes.size();) {
    const qsizetype newline = bytes.indexOf('\n', start);
    Line line;
    line.start = start;
    line.next = newline < 0 ? bytes.size() : newline + 1;
    line.end = newline < 0 ? bytes.size() : newline;
    if (newline >= 0 && line.end > start && bytes[line.end - 1] == '\r') --line.end;
    qsizetype at = start;
    while (at < line.end && isGLibSpace(bytes[at])) ++at;
    if (at == line.end || bytes[at] == '#') {
      line.kind = Line::Kind::comment;
    } else if (bytes[at] == '[') {
      const qsizetype close = bytes.indexOf(']', at);
      if (close < 0 || close >= line.end) return std::nullopt;
      for (qsizetype i = close + 1; i < line.end; ++i) {
        if (bytes[i] != ' ' && bytes[i] != '\t') return std::nullopt;
      }
      line.kind = Line::Kind::group;
      group = bytes.mid(at + 1, close - at - 1);
    } else {
      const qsizetype equals = bytes.indexOf('=', at);
      if (equals < 0 || equals >= line.end || group.isNull()) return std::nullopt;
      qsizetype keyEnd = equals;
      while (keyEnd > at && isGLibSpace(bytes[keyEnd - 1])) --keyEnd;
      line.kind = Line::Kind::key;
      line.key = bytes.mid(at, keyEnd - at);
      line.valueStart = equals + 1;
      while (line.valueStart < line.end && isGLibSpace(bytes[line.valueStart])) ++line.valueStart;
    }
    line.group = group;
    lines << line;
    start = line.next;
  }
  return lines;
}

// The line GLib takes a key's value from: the last one in any group of that name.
const Line* effective(const QList<Line>& lines, const QByteArray& group, const QByteArray& key) {
  const Line* found = nullptr;
  for (const Line& line : lines) {
    if (line.kind == Line::Kind::key && line.group == group && line.key == key) found = &line;
  }
  return found;
}

// The file's own line end, "\n" or "\r\n": the anchor line's, else the first in the file, else "\n".
QByteArray lineEndOf(const QByteArray& bytes, const Line& anchor, qsizetype from) {
  if (anchor.next > anchor.end) return bytes.mid(anchor.end, anchor.next - anchor.end);
  const qsizetype newline = bytes.indexOf('\n', from);
  if (newline < 0) return QByteArrayLiteral("\n");
  return newline > from && bytes[newline - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// A change of the bytes [start, end) to `text`.
struct Edit {
  qsizetype start;
  qsizetype end;
  QByteArray text;
};

using Values = QMap<QByteArray, QMap<QByteArray, QByteArray>>;

// The keys the merge may change; every other key must read as it did.
Values withoutProgramKeys(Values values) {
  for (auto& keys : values) {
    for (const char* key : {"Exec", "TryExec", "Icon"}) keys.remove(key);
  }
  return values;
}

}  // namespace

std::optional<QByteArray> DesktopEntryMerge::stringValue(const QString& value) {
  for (const QChar c : value) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  }
  QByteArray bytes = value.toUtf8();
  bytes.replace('\\', "\\\\");
  if (bytes.startsWith(' ')) bytes.replace(0, 1, "\\s");
  return bytes;
}

DesktopEntryMerge::Result DesktopEntryMerge::merge(const QByteArray& bytes, const Request& request) {
  const auto leftAlone = [](const QString& why) { return Result{{}, why, {}}; };
  if (bytes.contains('\0')) return leftAlone(QStringLiteral("it is not text (it holds a NUL byte)"));
  Result result;
  // GLib refuses an entry that begins with a byte-order mark; other desktops read it. The mark is
  // kept and the rest merged, so the entry works wherever it worked before.
  const qsizetype from = bytes.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
  if (from > 0) {
    result.notes << QStringLiteral("it begins with a byte-order mark, which GLib-based desktops refuse; kept");
  }
  const QByteArray content = bytes.mid(from);
  const platform::KeyFileReader reader(content);
  if (!reader.loaded()) return leftAlone(QStringLiteral("GLib cannot read it: ") + reader.error());
  const QString mainGroup = QString::fromLatin1(kMainGroup);
  if (!reader.hasGroup(mainGroup)) return leftAlone(QStringLiteral("it has no [Desktop Entry] group"));
  const auto lines = splitLines(bytes, from);
  if (!lines) return leftAlone(QStringLiteral("it is laid out in a way this installer does not read as GLib does"));

  const auto exec = AutostartEntry::execArgument(request.program);
  const auto tryExec = stringValue(request.program);
  if (!exec || !tryExec) return leftAlone(QStringLiteral("the program's path holds a control character"));
  const QByteArray programName = QFileInfo(request.program).fileName().toUtf8();

  // The line found must be the one GLib reads, value for value.
  const auto checked = [&](const Line* line, const QString& group, const char* key) {
    const auto glib = reader.rawValue(group, QString::fromLatin1(key));
    if (!line) return !glib.has_value();
    return glib && *glib == bytes.mid(line->valueStart, line->end - line->valueStart);
  };

  QList<Edit> edits;
  // What GLib is to read after the merge: what it reads now, with the values the merge writes.
  Values expected = reader.rawValues();
  for (const QString& group : request.execGroups) {
    const Line* line = effective(*lines, group.toUtf8(), "Exec");
    if (!checked(line, group, "Exec"))
      return leftAlone(QStringLiteral("its %1 group is not read as GLib reads it").arg(group));
    if (!line) continue;  // a missing main Exec is added below
    const QByteArray raw = bytes.mid(line->valueStart, line->end - line->valueStart);
    const ExecProgram::Found program = ExecProgram::find(raw, programName, group);
    if (!program.leftAlone.isEmpty()) return leftAlone(program.leftAlone);
    edits << Edit{line->valueStart + program.start, line->valueStart + program.end, exec->toUtf8()};
    expected[group.toUtf8()]["Exec"] =
        QByteArray(raw).replace(program.start, program.end - program.start, exec->toUtf8());
  }
  const QByteArray mainKey = mainGroup.toUtf8();
  if (const Line* line = effective(*lines, mainKey, "TryExec")) {
    if (!checked(line, mainGroup, "TryExec"))
      return leftAlone(QStringLiteral("its TryExec is not read as GLib reads it"));
    const QByteArray value = bytes.mid(line->valueStart, line->end - line->valueStart);
    if (value.mid(value.lastIndexOf('/') + 1) == programName) {
      edits << Edit{line->valueStart, line->end, *tryExec};
      expected[mainKey]["TryExec"] = *tryExec;
    }
  }

  // Keys the main group lacks go after the last key of its first section, with that file's line end.
  QByteArray added;
  for (const auto& [key, value] : request.addWhenMissing) {
    if (effective(*lines, mainKey, key)) continue;
    added += key + '=' + value + '\n';
    expected[mainKey][key] = value;
  }
  if (!added.isEmpty()) {
    const Line* anchor = nullptr;
    for (const Line& line : *lines) {
      if (line.group != mainKey) {
        if (anchor) break;
        continue;
      }
      if (line.kind == Line::Kind::group || line.kind == Line::Kind::key) anchor = &line;
    }
    const QByteArray lineEnd = lineEndOf(bytes, *anchor, from);
    added.replace("\n", lineEnd);
    // The last line of a file without a final line end gets one, after all its bytes, so each new
    // key starts a line of its own.
    const bool ended = anchor->next > anchor->end;
    edits << Edit{anchor->next, anchor->next, (ended ? QByteArray() : lineEnd) + added};
  }

  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.start > b.start; });
  result.text = bytes;
  for (const Edit& edit : edits) result.text.replace(edit.start, edit.end - edit.start, edit.text);

  // Read back as GLib reads it before anything is written: the same groups, every other key the
  // same raw value, and the program's keys as intended.
  const Values merged = platform::KeyFileReader(result.text.mid(from)).rawValues();
  if (withoutProgramKeys(merged) != withoutProgramKeys(expected)) {
    return leftAlone(QStringLiteral("merging would change how GLib reads its other keys"));
  }
  if (merged != expected) {
    return leftAlone(QStringLiteral("merging would not make GLib read its Exec, TryExec and Icon as intended"));
  }
  return result;
}

DesktopEntryMerge::Result DesktopEntryMerge::mergeFile(const QString& path, const Request& request) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return Result{{}, {}, {}, true};
  // Never opened unless it is a plain file: a pipe would block the read.
  if (!info.isFile()) return Result{{}, QStringLiteral("it is not a plain file"), {}};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return Result{{}, QStringLiteral("it cannot be read: ") + file.errorString(), {}};
  }
  const QByteArray bytes = file.read(kMaxEntryBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    return Result{{}, QStringLiteral("it cannot be read: ") + file.errorString(), {}};
  }
  if (bytes.size() > kMaxEntryBytes) {
    return Result{{}, QStringLiteral("it is larger than %1 bytes").arg(kMaxEntryBytes), {}};
  }
  return merge(bytes, request);
}

}  // namespace zq::installer
