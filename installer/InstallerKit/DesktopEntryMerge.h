#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace zq::installer {

// Brings the program named in a person's desktop entry up to date and changes nothing else: every
// byte it does not rewrite (line ends, white space, comments, order, bytes that are not UTF-8, a
// byte-order mark) stays. It reads the entry as GLib does, so the line it changes is the one the
// desktop starts: groups of the same name are one group, the last value of a key wins. An Exec
// changes only where one whole argument is the program (see ExecProgram), and the merged entry is
// read back through GLib before it is answered: an entry any other key of which would read
// otherwise is left alone.
class DesktopEntryMerge {
 public:
  static constexpr char kMainGroup[] = "Desktop Entry";

  struct Request {
    QString program;         // absolute path of the installed program
    QStringList execGroups;  // groups whose Exec names the program; kMainGroup first
    // Keys the main group gets when it lacks them, with their raw values (an Exec when it has none).
    QList<std::pair<QByteArray, QByteArray>> addWhenMissing;
  };
  struct Result {
    QByteArray text;       // the merged entry; the input itself when nothing needed a change
    QString leftAlone;     // why the entry cannot be merged and stays as it is; no contents of it
    QStringList notes;     // what a person may want to know about an entry that was merged
    bool missing = false;  // mergeFile: there is no entry yet
  };
  // Largest existing entry that is read and kept; a desktop entry is a few hundred bytes.
  static constexpr qint64 kMaxEntryBytes = 256 * 1024;

  static Result merge(const QByteArray& bytes, const Request& request);
  // The entry at `path` merged; left alone when it is not a plain file, too large or unreadable.
  static Result mergeFile(const QString& path, const Request& request);
  // Desktop Entry quoting of a string value: backslashes doubled; nothing for control characters.
  static std::optional<QByteArray> stringValue(const QString& value);
};

}  // namespace zq::installer
