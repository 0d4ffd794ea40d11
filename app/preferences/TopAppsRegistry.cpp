/*
 * Loads the bundled app catalogue into apps_ once, falling back to two built-in entries when the
 * resource is missing or does not decode, and answers which section a bundle identifier belongs in
 * by scanning the entries in order with a three-step match.
 */
#include "app/preferences/TopAppsRegistry.h"

#include <QRegularExpression>

#include "platform/foundation/LogLine.h"
#include "platform/foundation/Resources.h"

namespace zq {
namespace {

const QString kMainSection = QStringLiteral("main");
const QString kPrefixSuffix = QStringLiteral(".*");

// Tried cheapest first: case-insensitive equality, then the ".*" prefix form, then the pattern as
// a regular expression; e.g. pattern "com.foo.*" has the stem "com.foo", which begins
// "com.foo.bar", the lower-cased "COM.Foo.Bar", so it matches at the second step.
bool matches(const TopApp& app, const QString& bundleId) {
  const QString& pattern = app.bundleIdRegex;
  if (bundleId.compare(pattern, Qt::CaseInsensitive) == 0) return true;
  if (pattern.endsWith(kPrefixSuffix) &&
      bundleId.toLower().startsWith(pattern.first(pattern.size() - kPrefixSuffix.size()).toLower())) {
    return true;
  }
  // Compiled on every call: the catalogue is small and lookups are rare (view builds, discovery).
  const QRegularExpression regex(pattern, QRegularExpression::CaseInsensitiveOption);
  // An invalid pattern counts as no match instead of failing the lookup.
  return regex.isValid() && regex.match(bundleId).hasMatch();
}

}  // namespace

const QString TopAppsRegistry::kResourceName = QStringLiteral("top-macos-apps-regex.json");

TopAppsRegistry::TopAppsRegistry() { loadApps(); }

TopAppsRegistry& TopAppsRegistry::shared() {
  // Heap-allocated and never deleted, so it is not destroyed at exit; a function-local static is
  // initialised once even if several threads reach it first together.
  static TopAppsRegistry* registry = new TopAppsRegistry();
  return *registry;
}

void TopAppsRegistry::loadApps() {
  const std::optional<QByteArray> bytes = platform::Resources::data(kResourceName);
  if (!bytes) {
    printLine(QStringLiteral("[Zenquill] Error: top-macos-apps-regex.json not found in any bundle"));
    addBuiltInApps();
    return;
  }
  QString error;
  std::optional<QList<TopApp>> decoded = TopApp::decodeList(*bytes, &error);
  if (!decoded) {
    printLine(QStringLiteral("[Zenquill] Error loading top-macos-apps-regex.json: ") + error);
    addBuiltInApps();
    return;
  }
  apps_ = std::move(*decoded);
}

QList<TopApp> TopAppsRegistry::builtInApps() {
  const QStringList traits{QStringLiteral("clear"), QStringLiteral("concise")};
  return {
      TopApp{QStringLiteral("org.libreoffice.script"), QStringLiteral("LibreOffice"), QStringLiteral("Productivity"),
             traits, kMainSection, std::nullopt},
      TopApp{QStringLiteral("com.todoist.mac.Todoist"), QStringLiteral("Todoist"), QStringLiteral("Productivity"),
             traits, kMainSection, std::nullopt},
  };
}

void TopAppsRegistry::addBuiltInApps() { apps_.append(builtInApps()); }

std::optional<QString> TopAppsRegistry::section(const QString& bundleId) const {
  for (const TopApp& app : apps_) {
    if (!matches(app, bundleId)) continue;
    if (app.confidence && *app.confidence < 1) return std::nullopt;
    return app.section.value_or(kMainSection);
  }
  return std::nullopt;
}

}  // namespace zq
