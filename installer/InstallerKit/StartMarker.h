#pragma once

#include <QByteArray>
#include <QString>

namespace zq::installer {

// The file that tells other tools the installer ran. It sits in a folder every user can write to,
// so it is only ever replaced whole, by a rename that never follows a link, and only when what is
// there is a plain file of ours or nothing at all: another user's link or file is left alone.
class StartMarker {
 public:
  // Answers whether the text is now at `path`.
  static bool write(const QString& path, const QByteArray& text);
};

}  // namespace zq::installer
