#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/preferences/TopApp.h"

namespace zq {

// The catalogue of well-known applications shipped with the application. It answers one
// question: in which section ("main", "other", ...) an application belongs, if any. Loaded once,
// from the resource "top-macos-apps-regex.json"; when that is missing or does not decode, two
// built-in entries stand in. The catalogue never changes after construction, so section() may be
// called from any thread.
class TopAppsRegistry {
 public:
  static const QString kResourceName;  // "top-macos-apps-regex.json"

  // Loads the catalogue from the application's resources (Resources::data, which tests override).
  TopAppsRegistry();

  // Built on first use, loaded before it is returned; never released.
  static TopAppsRegistry& shared();

  const QList<TopApp>& apps() const { return apps_; }

  // The section of the first entry that matches the identifier: equal ignoring case; or a pattern
  // ending ".*" whose stem, lower-cased, begins the lower-cased identifier; or a case-insensitive
  // regular expression found anywhere in it. A match with a confidence below 1 answers nothing,
  // without trying later entries; a match without a section answers "main".
  std::optional<QString> section(const QString& bundleId) const;

  static QList<TopApp> builtInApps();

 private:
  void loadApps();
  void addBuiltInApps();

  QList<TopApp> apps_;
};

}  // namespace zq
