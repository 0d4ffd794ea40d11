#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace zq::testsupport {

// A temporary tree of "applications" folders (user/ and system/) and a bin/ folder put first on
// PATH, so desktop entries can name programs that exist. The programs written by
// addRecorder() write their arguments, one a line, to "<name>.args" in recordDir() and exit.
// Environment variables changed through setEnvironment() are restored on destruction.
class DesktopEntryFixture {
 public:
  DesktopEntryFixture();
  ~DesktopEntryFixture();

  QString path() const { return dir_.path(); }
  QString binDir() const { return dir_.path() + QStringLiteral("/bin"); }
  QString recordDir() const { return dir_.path() + QStringLiteral("/records"); }
  QString userDir() const { return dir_.path() + QStringLiteral("/user"); }
  QString systemDir() const { return dir_.path() + QStringLiteral("/system"); }

  // Writes `content` to `relative` below the fixture folder; answers the absolute path.
  QString write(const QString& relative, const QByteArray& content);
  // An executable that records its arguments; `relative` defaults to bin/<name>.
  QString addRecorder(const QString& name, const QString& relative = {});
  // What the recorder named `name` was called with, or nothing when it has not run (yet).
  std::optional<QStringList> recorded(const QString& name) const;
  void setEnvironment(const QByteArray& name, const QByteArray& value);

 private:
  QTemporaryDir dir_;
  std::map<QByteArray, std::optional<QByteArray>> saved_;
};

}  // namespace zq::testsupport
