#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

namespace zq::testsupport {

// Points HOME and the XDG folders at a fresh temporary folder for the lifetime of this object,
// so no test touches the person's real files.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  QString path() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::map<QByteArray, QByteArray> saved_;
};

}  // namespace zq::testsupport
