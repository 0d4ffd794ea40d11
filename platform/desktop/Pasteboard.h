#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zq::platform {

// The person's clipboard. The change count goes up on every change of the contents, whoever
// made it, so a copy by another application can be awaited by watching it.
//
// Beside it, the X11 PRIMARY selection: the text the person selected last, in whichever
// application, held by that application (its owner).
class Pasteboard {
 public:
  // Formats copied text is read from, first match wins. "UTF8_STRING" keeps the document's line
  // breaks where GTK offers "text/plain;charset=utf-8" with CR LF in place of LF.
  static inline const QStringList kTextFormats = {QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain"),
                                                  QStringLiteral("text/plain;charset=utf-8")};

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

  // PRIMARY's text; nothing when it holds none.
  virtual std::optional<QString> primaryString() = 0;
  // Makes us PRIMARY's owner with this text (what Shift+Insert and a middle click paste).
  virtual void setPrimaryString(const QString& text) = 0;
  // The process of the application that owns PRIMARY; nothing when none does or it is unknown.
  virtual std::optional<int64_t> primaryOwnerProcess() = 0;
  // The process of the application that owns the clipboard (we do after our own writes);
  // nothing when none does or it is unknown.
  virtual std::optional<int64_t> clipboardOwnerProcess() = 0;
};

}  // namespace zq::platform
