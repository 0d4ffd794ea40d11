#pragma once

#include <QString>
#include <QUrl>
#include <initializer_list>
#include <optional>
#include <utility>

namespace zq {

// Share links assembled as encoded text. Query values are percent-encoded against the URL-query
// set less "&", "+", "=" and "?", so an invitation holding them stays one value.
class ShareLink {
 public:
  // The encoded value, or nothing when it is not well-formed UTF-16 (a lone surrogate), which
  // has no UTF-8 form to encode.
  static std::optional<QString> encoded(const QString& value);
  // `base` followed by "?key=value&…" with every value encoded; nothing when a value cannot be
  // encoded or the result does not parse strictly as a URL.
  static std::optional<QUrl> withQuery(const QString& base, std::initializer_list<std::pair<QString, QString>> query);
  // Already encoded text parsed strictly; nothing when it does not parse.
  static std::optional<QUrl> parsed(const QString& encodedText);
};

}  // namespace zq
