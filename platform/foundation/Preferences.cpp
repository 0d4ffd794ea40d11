/*
 * Keeps user defaults as a map from key to a typed variant, guarded by a reader-writer lock so
 * that reads share it and writes exclude each other. Typed getters go through one template that
 * answers nothing when the key is missing or holds another kind; only doubleValue also accepts
 * integers. A write first passes isStorable, then changes the map and hands the whole map to
 * persist while still locked, and emits changed only after unlocking. replaceAll swaps the map in
 * under the lock without calling persist or emitting changed.
 */
#include "platform/foundation/Preferences.h"

#include <cmath>
#include <mutex>

#include "platform/foundation/LogLine.h"

namespace zq::platform {

// Answers a copy of the variant taken under the shared lock, so a caller never holds a reference
// into the map.
std::optional<PreferenceValue> Preferences::value(const QString& key) const {
  std::shared_lock lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

QStringList Preferences::keys() const {
  std::shared_lock lock(mutex_);
  QStringList out;
  for (const auto& [key, value] : values_) out << key;
  return out;
}

template <typename T>
std::optional<T> Preferences::typed(const QString& key) const {
  std::shared_lock lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // A stored integer read through typed<double> lands here as absent; doubleValue handles that
  // case itself.
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return std::nullopt;
}

std::optional<bool> Preferences::boolValue(const QString& key) const { return typed<bool>(key); }
std::optional<qint64> Preferences::integerValue(const QString& key) const { return typed<qint64>(key); }
std::optional<double> Preferences::doubleValue(const QString& key) const {
  // Two separate locked lookups: a double wins, otherwise an integer such as 3 reads as 3.0.
  if (auto d = typed<double>(key)) return d;
  if (auto i = typed<qint64>(key)) return static_cast<double>(*i);
  return std::nullopt;
}
std::optional<QString> Preferences::stringValue(const QString& key) const { return typed<QString>(key); }
std::optional<QStringList> Preferences::stringListValue(const QString& key) const { return typed<QStringList>(key); }
std::optional<QVariantMap> Preferences::dictionaryValue(const QString& key) const { return typed<QVariantMap>(key); }
std::optional<QByteArray> Preferences::dataValue(const QString& key) const { return typed<QByteArray>(key); }
std::optional<QDateTime> Preferences::dateValue(const QString& key) const { return typed<QDateTime>(key); }

bool Preferences::isStorable(const PreferenceValue& value) {
  if (const QDateTime* date = std::get_if<QDateTime>(&value)) {
    if (!date->isValid()) return false;
    // The year is judged in UTC, so a local date whose UTC form falls in another year is checked
    // against that year.
    const int year = date->toUTC().date().year();
    return year >= kFirstStorableYear && year <= kLastStorableYear;
  }
  // NaN and both infinities are refused.
  if (const double* number = std::get_if<double>(&value)) return std::isfinite(*number);
  return true;
}

void Preferences::set(const QString& key, PreferenceValue value) {
  if (!isStorable(value)) {
    // A stored file must always read back whole; one unwritable value would cost every other.
    logLine(QStringLiteral("[ZQ-Mac][Preferences] Not storing %1: the value cannot be written").arg(key));
    return;
  }
  {
    std::unique_lock lock(mutex_);
    values_[key] = std::move(value);
    // persist sees the map already holding the new value, and the held lock keeps another writer
    // from changing it mid-save.
    persist(values_);
  }
  // Emitted outside the lock: a directly connected slot that reads or writes preferences on this
  // thread would otherwise block on the non-recursive mutex this thread still holds.
  emit changed(key);
}

void Preferences::remove(const QString& key) {
  {
    std::unique_lock lock(mutex_);
    // Removing a missing key persists nothing and emits no signal.
    if (values_.erase(key) == 0) return;
    persist(values_);
  }
  emit changed(key);
}

void Preferences::replaceAll(Values values) {
  std::unique_lock lock(mutex_);
  values_ = std::move(values);
}

}  // namespace zq::platform
