/*
 * Sets up a throwaway folder tree for desktop-entry tests, puts its bin folder first on PATH and
 * points ZQ_RECORD_DIR at its records folder. Shell scripts written by addRecorder can then be
 * started by name, and they leave their arguments where recorded() reads them. Every environment
 * change goes through setEnvironment, which keeps only the first value seen for each name, so the
 * destructor restores the environment as it stood before the fixture.
 */
#include "tests/platform/desktop/DesktopEntryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zq::testsupport {

DesktopEntryFixture::DesktopEntryFixture() {
  QDir().mkpath(binDir());
  QDir().mkpath(recordDir());
  // Prepending lets a fixture program shadow an installed program of the same name during lookup.
  setEnvironment("PATH", QFile::encodeName(binDir()) + ':' + qgetenv("PATH"));
  setEnvironment("ZQ_RECORD_DIR", QFile::encodeName(recordDir()));
}

DesktopEntryFixture::~DesktopEntryFixture() {
  for (const auto& [name, value] : saved_) {
    // A variable that was unset before the fixture is unset again, not set to an empty value.
    if (value)
      qputenv(name.constData(), *value);
    else
      qunsetenv(name.constData());
  }
}

QString DesktopEntryFixture::write(const QString& relative, const QByteArray& content) {
  const QString file = dir_.path() + u'/' + relative;
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile out(file);
  // An empty path means failure, whether the file could not be opened or only part of the content
  // was written; callers test isEmpty().
  if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) return {};
  return file;
}

QString DesktopEntryFixture::addRecorder(const QString& name, const QString& relative) {
  // Written to a temporary name and moved, so a reader never sees half a record.
  const QByteArray script = "#!/bin/sh\nout=\"$ZQ_RECORD_DIR/" + name.toUtf8() +
                            ".args\"\nprintf '%s\\n' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";
  // The default bin/<name> lands in the folder that is on PATH.
  const QString file = write(relative.isEmpty() ? QStringLiteral("bin/") + name : relative, script);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  return file;
}

std::optional<QStringList> DesktopEntryFixture::recorded(const QString& name) const {
  QFile file(recordDir() + u'/' + name + QStringLiteral(".args"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  // The recorder ends every argument with a newline, so "a\nb\n" splits into "a", "b" and a
  // trailing empty item that is dropped here.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void DesktopEntryFixture::setEnvironment(const QByteArray& name, const QByteArray& value) {
  // Only the first change of a name records the old value; qEnvironmentVariableIsSet tells an
  // unset variable apart from an empty one.
  if (!saved_.count(name))
    saved_[name] =
        qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt;
  qputenv(name.constData(), value);
}

}  // namespace zq::testsupport
