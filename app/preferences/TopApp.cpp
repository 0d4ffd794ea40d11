/*
 * Turns the catalogue's JSON into TopApp values by handing StrictJsonReader one callback that
 * fills a TopApp from each array element; an error on any element fails the whole list.
 */
#include "app/preferences/TopApp.h"

#include "app/backend/StrictJsonReader.h"

namespace zq {

std::optional<QList<TopApp>> TopApp::decodeList(const QByteArray& json, QString* error) {
  const Decoded<QList<TopApp>> decoded =
      StrictJsonReader::decodeRecordArray<QList<TopApp>>(json, [](StrictJsonReader& element) {
        TopApp app;
        app.bundleIdRegex = element.string(QStringLiteral("bundle_id_regex"));
        app.associatedAppNotes = element.string(QStringLiteral("associated_app_notes"));
        app.category = element.string(QStringLiteral("category"));
        app.writingTraits = element.stringList(QStringLiteral("writing_traits"));
        app.section = element.optionalString(QStringLiteral("section"));
        app.confidence = element.optionalInteger(QStringLiteral("confidence"));
        return app;
      });
  if (!decoded) {
    // A null error pointer only skips the description; the answer is still no value.
    if (error != nullptr) *error = decoded.error().description();
    return std::nullopt;
  }
  return decoded.value();
}

}  // namespace zq
