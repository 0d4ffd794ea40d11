#pragma once

#include <atomic>

#include "platform/foundation/Preferences.h"

namespace zq::platform {

// Preferences kept in a typed JSON file, rewritten atomically on every change. A file that
// cannot be read is moved aside (never overwritten) and the store starts empty.
class FilePreferences final : public Preferences {
 public:
  explicit FilePreferences(QString path);
  bool synchronize() override;
  const QString& path() const { return path_; }

  static QByteArray encode(const std::map<QString, PreferenceValue>& values);
  // Answers false when the bytes are not a preferences document.
  static bool decode(const QByteArray& bytes, std::map<QString, PreferenceValue>& out, QString& error);

 protected:
  void persist(const Values& values) override;

 private:
  void load();
  // Moves the file at path_ out of the way; when that fails, nothing is ever written.
  void keepAside(const QString& reason);
  QString path_;
  std::atomic<bool> lastWriteOk_{true};  // written under the store's lock, read by synchronize()
  bool writable_ = true;
};

}  // namespace zq::platform
