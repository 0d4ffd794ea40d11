#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace zq::platform {

// What GLib's key-file reader, which the desktop uses for autostart and menu entries, makes of a
// file's bytes: whether it loads them at all, and the raw (still escaped) value it reads for a key.
// GLib merges groups of the same name and the last value of a key wins.
class KeyFileReader {
 public:
  explicit KeyFileReader(const QByteArray& bytes);
  ~KeyFileReader();
  KeyFileReader(const KeyFileReader&) = delete;
  KeyFileReader& operator=(const KeyFileReader&) = delete;

  bool loaded() const { return error_.isEmpty(); }
  // Why GLib refuses the bytes, in words that quote nothing of them; empty when it loads them.
  const QString& error() const { return error_; }
  bool hasGroup(const QString& group) const;
  std::optional<QByteArray> rawValue(const QString& group, const QString& key) const;
  // The key's value as a boolean, as the desktop reads Hidden: nothing when it is missing or not one.
  std::optional<bool> booleanValue(const QString& group, const QString& key) const;
  // Every group GLib reads, by its name as bytes, with the raw value of each of its keys, those of
  // every language (Name[fr]) included.
  QMap<QByteArray, QMap<QByteArray, QByteArray>> rawValues() const;

 private:
  struct KeyFile;
  std::unique_ptr<KeyFile> file_;
  QString error_;
};

}  // namespace zq::platform
