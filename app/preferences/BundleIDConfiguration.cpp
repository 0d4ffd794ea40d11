/*
 * Converts one application record to and from JSON. Required strings and dates are read through
 * helpers that report the first problem into an optional error string. Optional members are
 * skipped when missing or null, but a present one with the wrong type or an unknown value fails
 * the whole record. Dates go through parseDate, which demands the exact second-precision form and
 * a year formatDate can write, so every accepted date can be written back.
 */
#include "app/preferences/BundleIDConfiguration.h"

#include <QRegularExpression>

namespace zq {
namespace {

// A null error pointer is allowed; the caller then learns only that reading failed.
bool fail(QString* error, const QString& description) {
  if (error != nullptr) *error = description;
  return false;
}

// Returning nullopt_t lets fromJson fail with a single return into its optional result.
std::nullopt_t invalid(QString* error, const QString& description) {
  fail(error, description);
  return std::nullopt;
}

bool readString(const QJsonObject& o, const QString& member, QString* out, QString* error) {
  const QJsonValue v = o.value(member);
  // Missing and wrong-type members get different messages; a JSON null counts as wrong type here,
  // unlike for the optional members.
  if (v.isUndefined()) return fail(error, QStringLiteral("missing member \"%1\"").arg(member));
  if (!v.isString()) return fail(error, QStringLiteral("member \"%1\" is not a string").arg(member));
  *out = v.toString();
  return true;
}

bool readDate(const QJsonObject& o, const QString& member, QDateTime* out, QString* error) {
  QString text;
  if (!readString(o, member, &text, error)) return false;
  const auto date = BundleIDConfiguration::parseDate(text);
  if (!date) {
    return fail(
        error,
        QStringLiteral("member \"%1\" is not an ISO 8601 date in the years 1 to 9999 (UTC): %2").arg(member, text));
  }
  *out = *date;
  return true;
}

// A present null reads as absent, like a missing member.
bool isAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

}  // namespace

QString BundleIDConfiguration::formatDate(const QDateTime& date) {
  // Rebuilding from whole seconds in UTC drops milliseconds and any offset; for example,
  // 10:00:00.750 at +01:00 is written as 09:00:00Z.
  return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC).toString(Qt::ISODate);
}

std::optional<QDateTime> BundleIDConfiguration::parseDate(const QString& text) {
  // The pattern rejects fractional seconds, missing seconds and a lowercase "z" before Qt's more
  // permissive ISO parser is used.
  static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
  if (!form.match(text).hasMatch()) return std::nullopt;
  const QDateTime date = QDateTime::fromString(text, Qt::ISODate).toUTC();
  // An offset can carry a date past either end of the years the UTC form can spell; such a date
  // would be written back as an empty string, which no reader accepts.
  if (!isWritableDate(date)) return std::nullopt;
  return date;
}

bool BundleIDConfiguration::isWritableDate(const QDateTime& date) {
  if (!date.isValid()) return false;
  // The year is checked after conversion to UTC, since an offset can move the date across a year
  // boundary.
  const int year = date.toUTC().date().year();
  return year >= kFirstWritableYear && year <= kLastWritableYear;
}

QJsonObject BundleIDConfiguration::toJson() const {
  QJsonObject o;
  o["bundleId"] = bundleId;
  o["appName"] = appName;
  o["dateDiscovered"] = formatDate(dateDiscovered);
  if (readStrategyOverride) o["readStrategyOverride"] = persistedString(*readStrategyOverride);
  if (writeStrategyOverride) o["writeStrategyOverride"] = persistedString(*writeStrategyOverride);
  // An empty trait map is still written as an empty object, which keeps it distinct from an absent
  // one.
  if (traitStates) {
    QJsonObject states;
    for (const auto& [id, on] : *traitStates) states[id] = on;
    o["traitStates"] = states;
  }
  if (traitUsageCounts) {
    QJsonObject counts;
    for (const auto& [id, n] : *traitUsageCounts) counts[id] = n;
    o["traitUsageCounts"] = counts;
  }
  if (professionId) o["professionId"] = *professionId;
  o["lastUsed"] = formatDate(lastUsed);
  return o;
}

std::optional<BundleIDConfiguration> BundleIDConfiguration::fromJson(const QJsonObject& o, QString* error) {
  BundleIDConfiguration r;
  if (!readString(o, "bundleId", &r.bundleId, error) || !readString(o, "appName", &r.appName, error) ||
      !readDate(o, "dateDiscovered", &r.dateDiscovered, error) || !readDate(o, "lastUsed", &r.lastUsed, error)) {
    return std::nullopt;
  }

  if (const QJsonValue v = o.value("readStrategyOverride"); !isAbsent(v)) {
    // A non-string value is treated like an unknown name and gets the same message, with the value
    // converted to text for it.
    r.readStrategyOverride = v.isString() ? readStrategyFromString(v.toString()) : std::nullopt;
    if (!r.readStrategyOverride) {
      return invalid(error, QStringLiteral("unknown read strategy \"%1\"").arg(v.toVariant().toString()));
    }
  }
  if (const QJsonValue v = o.value("writeStrategyOverride"); !isAbsent(v)) {
    r.writeStrategyOverride = v.isString() ? writeStrategyFromString(v.toString()) : std::nullopt;
    if (!r.writeStrategyOverride) {
      return invalid(error, QStringLiteral("unknown write strategy \"%1\"").arg(v.toVariant().toString()));
    }
  }
  if (const QJsonValue v = o.value("traitStates"); !isAbsent(v)) {
    if (!v.isObject()) return invalid(error, "member \"traitStates\" is not an object");
    std::map<QString, bool> states;
    const QJsonObject obj = v.toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      if (!it.value().isBool()) return invalid(error, "a value in \"traitStates\" is not a boolean");
      states[it.key()] = it.value().toBool();
    }
    r.traitStates = std::move(states);
  }
  if (const QJsonValue v = o.value("traitUsageCounts"); !isAbsent(v)) {
    if (!v.isObject()) return invalid(error, "member \"traitUsageCounts\" is not an object");
    std::map<QString, qint64> counts;
    const QJsonObject obj = v.toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const QJsonValue n = it.value();
      // toInteger answers the fallback for fractions and out-of-range numbers; check both fallbacks
      // so that a genuine count equal to one of them still reads.
      if (!n.isDouble() || n.toInteger(0) != n.toInteger(1)) {
        return invalid(error, "a value in \"traitUsageCounts\" is not an integer");
      }
      counts[it.key()] = n.toInteger();
    }
    r.traitUsageCounts = std::move(counts);
  }
  if (const QJsonValue v = o.value("professionId"); !isAbsent(v)) {
    if (!v.isString()) return invalid(error, "member \"professionId\" is not a string");
    r.professionId = v.toString();
  }
  return r;
}

}  // namespace zq
