// GLib first: its headers use names that Qt defines as macros.
#include <glib.h>

#include "platform/desktop/KeyFileReader.h"

namespace zq::platform {

// Ties the GKeyFile to file_: it is created empty with the reader and freed with it, whether
// loading succeeded or not.
struct KeyFileReader::KeyFile {
  GKeyFile* file = g_key_file_new();
  ~KeyFile() { g_key_file_free(file); }
};

// A failed load leaves error_ non-empty, which is what loaded() tests; every reader checks that
// before touching the empty key file.
KeyFileReader::KeyFileReader(const QByteArray& bytes) : file_(std::make_unique<KeyFile>()) {
  GError* error = nullptr;
  // Keys of every language are kept, not only those of this process's locale: a desktop in
  // another language reads its own.
  if (g_key_file_load_from_data(file_->file, bytes.constData(), gsize(bytes.size()), G_KEY_FILE_KEEP_TRANSLATIONS,
                                &error)) {
    return;
  }
  // GLib's own message quotes the offending line; only its kind is told.
  if (error && error->domain == G_KEY_FILE_ERROR && error->code == G_KEY_FILE_ERROR_PARSE) {
    error_ = QStringLiteral("a line is neither a group, a key nor a comment");
  } else if (error && error->domain == G_KEY_FILE_ERROR && error->code == G_KEY_FILE_ERROR_GROUP_NOT_FOUND) {
    error_ = QStringLiteral("it does not start with a group");
  } else if (error && error->domain == G_KEY_FILE_ERROR && error->code == G_KEY_FILE_ERROR_UNKNOWN_ENCODING) {
    error_ = QStringLiteral("it declares an encoding other than UTF-8");
  } else {
    // Any other error falls back to its numeric code, or -1 when GLib reported no GError.
    error_ = QStringLiteral("GLib's key-file reader refuses it (error %1)").arg(error ? error->code : -1);
  }
  g_clear_error(&error);
}

KeyFileReader::~KeyFileReader() = default;

bool KeyFileReader::hasGroup(const QString& group) const {
  // Names go to GLib as UTF-8, the only encoding its key files accept.
  return loaded() && g_key_file_has_group(file_->file, group.toUtf8().constData());
}

std::optional<QByteArray> KeyFileReader::rawValue(const QString& group, const QString& key) const {
  if (!loaded()) return std::nullopt;
  // GLib returns null for a missing group or key; g_autofree frees its string once the QByteArray
  // has copied it.
  g_autofree char* value =
      g_key_file_get_value(file_->file, group.toUtf8().constData(), key.toUtf8().constData(), nullptr);
  if (!value) return std::nullopt;
  return QByteArray(value);
}

std::optional<bool> KeyFileReader::booleanValue(const QString& group, const QString& key) const {
  if (!loaded()) return std::nullopt;
  GError* error = nullptr;
  // GLib answers FALSE both for a real false and for a failure, so only the GError tells a missing
  // or non-boolean key apart.
  const gboolean value =
      g_key_file_get_boolean(file_->file, group.toUtf8().constData(), key.toUtf8().constData(), &error);
  if (error) {
    g_clear_error(&error);
    return std::nullopt;
  }
  return value != FALSE;
}

QMap<QByteArray, QMap<QByteArray, QByteArray>> KeyFileReader::rawValues() const {
  QMap<QByteArray, QMap<QByteArray, QByteArray>> values;
  if (!loaded()) return values;
  g_auto(GStrv) groups = g_key_file_get_groups(file_->file, nullptr);
  // The group list is null-terminated; the loop stops at that entry.
  for (char** group = groups; *group; ++group) {
    QMap<QByteArray, QByteArray>& keys = values[QByteArray(*group)];
    g_auto(GStrv) names = g_key_file_get_keys(file_->file, *group, nullptr, nullptr);
    // A null key list, from a failed lookup, yields an empty map for the group.
    for (char** name = names; name && *name; ++name) {
      g_autofree char* value = g_key_file_get_value(file_->file, *group, *name, nullptr);
      // Keys whose value cannot be read are left out.
      if (value) keys.insert(QByteArray(*name), QByteArray(value));
    }
  }
  return values;
}

}  // namespace zq::platform
