/*
 * Replaces the running process image with another program through execvp, after changing into the
 * working directory. It returns only when that fails, with the errno text.
 */
#include "platform/desktop/ExecProcessReplacement.h"

#include <unistd.h>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zq::platform {

QString ExecProcessReplacement::replace(const QString& workingDirectory, const QString& program,
                                        const QStringList& arguments) {
  if (::chdir(QFile::encodeName(workingDirectory).constData()) != 0) {
    return QString::fromLocal8Bit(std::strerror(errno));
  }
  // These QByteArrays own the bytes argv points into, so they must outlive execvp and must not
  // change after argv is built.
  std::vector<QByteArray> encoded;
  encoded.push_back(QFile::encodeName(program));
  for (const QString& argument : arguments) encoded.push_back(argument.toUtf8());
  std::vector<char*> argv;
  for (QByteArray& value : encoded) argv.push_back(value.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  // Reached only when execvp failed; the directory change made above stays in effect.
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace zq::platform
