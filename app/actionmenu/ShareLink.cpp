#include "app/actionmenu/ShareLink.h"

namespace zq {
namespace {

// The URL-query characters besides the unreserved ones (which are never encoded), less the four
// that would split a query: "&", "+", "=", "?".
constexpr char kQueryValueCharacters[] = "!$'()*,/:;@";

}  // namespace

std::optional<QString> ShareLink::encoded(const QString& value) {
  if (!QStringView(value).isValidUtf16()) return std::nullopt;
  return QString::fromLatin1(QUrl::toPercentEncoding(value, kQueryValueCharacters));
}

std::optional<QUrl> ShareLink::withQuery(const QString& base,
                                         std::initializer_list<std::pair<QString, QString>> query) {
  QString text = base;
  QChar separator = u'?';
  for (const auto& [key, value] : query) {
    const auto encodedValue = encoded(value);
    if (!encodedValue) return std::nullopt;
    text += separator + key + u'=' + *encodedValue;
    separator = u'&';
  }
  return parsed(text);
}

std::optional<QUrl> ShareLink::parsed(const QString& encodedText) {
  const QUrl url = QUrl::fromEncoded(encodedText.toUtf8(), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

}  // namespace zq
