#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

namespace zq::platform {

// The person's clipboard. The change count goes up on every change of the contents, whoever
// made it, so a copy by another application can be awaited by watching it.
class Pasteboard {
 public:
  // Everything the clipboard held, every format with its bytes in the order offered; an empty
  // list is an empty clipboard.
  struct Contents {
    struct Format {
      QString mimeType;
      QByteArray data;
      bool operator==(const Format&) const = default;
    };
    QList<Format> formats;
    bool isEmpty() const { return formats.isEmpty(); }
    bool operator==(const Contents&) const = default;
  };

  virtual ~Pasteboard() = default;

  virtual int64_t changeCount() = 0;
  // The plain-text string; nothing when the clipboard holds no text.
  virtual std::optional<QString> string() = 0;
  virtual void clearContents() = 0;
  // Replaces the contents with one plain-text string.
  virtual void setString(const QString& text) = 0;
  virtual Contents contents() = 0;
  // Replaces the contents with a saved copy; an empty one clears the clipboard.
  virtual void setContents(const Contents& contents) = 0;
};

}  // namespace zq::platform
