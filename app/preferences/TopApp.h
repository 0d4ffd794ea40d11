#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace zq {

// One entry of the top-apps catalogue shipped with the application ("top-macos-apps-regex.json").
struct TopApp {
  QString bundleIdRegex;             // "bundle_id_regex": an identifier, a prefix followed by ".*", or a pattern
  QString associatedAppNotes;        // "associated_app_notes"
  QString category;                  // "category"
  QStringList writingTraits;         // "writing_traits"
  std::optional<QString> section;    // "section"; absent means "main"
  std::optional<qint64> confidence;  // "confidence"; below 1 hides the entry's section

  bool operator==(const TopApp&) const = default;

  // Decodes the whole catalogue, all or nothing: the file must be one JSON array of objects, each
  // with every required key of the right JSON type; "section" and "confidence" may be missing or
  // null, otherwise a string and an integer. Keys nobody reads are ignored. On failure answers no
  // value and sets *error to a readable description naming the element and key.
  static std::optional<QList<TopApp>> decodeList(const QByteArray& json, QString* error);
};

}  // namespace zq
