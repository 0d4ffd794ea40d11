#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <optional>
#include <shared_mutex>
#include <variant>

namespace zq::platform {

// One stored user default. The kinds stay distinct: a read of another kind counts as absent.
using PreferenceValue = std::variant<bool, qint64, double, QString, QStringList, QVariantMap, QByteArray, QDateTime>;

// The user-defaults store (domain ai.zenquill.mac). Reads and writes are safe from any thread;
// `changed` is emitted after every write of a key, on the writing thread. This base class keeps
// values in memory only; FilePreferences persists them.
class Preferences : public QObject {
  Q_OBJECT
 public:
  Preferences() = default;
  ~Preferences() override = default;

  std::optional<PreferenceValue> value(const QString& key) const;
  bool contains(const QString& key) const { return value(key).has_value(); }
  QStringList keys() const;

  std::optional<bool> boolValue(const QString& key) const;
  std::optional<qint64> integerValue(const QString& key) const;
  // Integers read as doubles too: both are numbers to a caller that asks for a double.
  std::optional<double> doubleValue(const QString& key) const;
  std::optional<QString> stringValue(const QString& key) const;
  std::optional<QStringList> stringListValue(const QString& key) const;
  std::optional<QVariantMap> dictionaryValue(const QString& key) const;
  std::optional<QByteArray> dataValue(const QString& key) const;
  std::optional<QDateTime> dateValue(const QString& key) const;

  void set(const QString& key, PreferenceValue value);  // refuses what isStorable() rejects
  void setBool(const QString& key, bool v) { set(key, PreferenceValue(v)); }
  void setInteger(const QString& key, qint64 v) { set(key, PreferenceValue(v)); }
  void setDouble(const QString& key, double v) { set(key, PreferenceValue(v)); }
  void setString(const QString& key, const QString& v) { set(key, PreferenceValue(v)); }
  void setStringList(const QString& key, const QStringList& v) { set(key, PreferenceValue(v)); }
  void setDictionary(const QString& key, const QVariantMap& v) { set(key, PreferenceValue(v)); }
  void setData(const QString& key, const QByteArray& v) { set(key, PreferenceValue(v)); }
  void setDate(const QString& key, const QDateTime& v) { set(key, PreferenceValue(v)); }
  void remove(const QString& key);

  // Makes every earlier write durable; answers whether that worked.
  virtual bool synchronize() { return true; }

  // Whether a value can be stored and read back: dates must be valid with a UTC year of 1 to
  // 9999, doubles finite. Writes of other values are refused (logged, nothing changes).
  static bool isStorable(const PreferenceValue& value);

 signals:
  void changed(const QString& key);

 protected:
  using Values = std::map<QString, PreferenceValue>;
  // Called with the lock held after each change, with the full set of values.
  virtual void persist(const Values&) {}
  void replaceAll(Values values);

 private:
  // The years an ISO 8601 date with a four-digit year can spell.
  static constexpr int kFirstStorableYear = 1;
  static constexpr int kLastStorableYear = 9999;

  template <typename T>
  std::optional<T> typed(const QString& key) const;

  mutable std::shared_mutex mutex_;
  Values values_;
};

}  // namespace zq::platform
