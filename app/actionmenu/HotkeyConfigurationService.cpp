/*
 * Keeps one key binding per hot-key action and persists it in the preferences as JSON. The
 * constructor loads: stored data is decoded all-or-nothing, legacy command+option bindings become
 * the defaults, then sanitize drops reserved and clashing bindings, falling back to defaults; the
 * result is announced through setShortcuts and saved only when something changed. Later edits go
 * through setShortcut, which validates against the current table, announces and saves. Values JSON
 * cannot hold exactly are refused rather than rounded.
 */
#include "app/actionmenu/HotkeyConfigurationService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Platform.h"
#include "platform/foundation/Preferences.h"

namespace zq {

const QString HotkeyConfigurationService::kStorageKey = QStringLiteral("zq.customHotkeys");

namespace {

// Compared after control is forced on, so command+shift with or without control counts as
// reserved.
constexpr uint64_t kReservedModifiers = 0x160000;  // command, control and shift
// The largest integer a JSON number (a double) holds exactly.
constexpr uint64_t kLargestExactInteger = uint64_t(1) << 53;

const QString kKeyCodeKey = QStringLiteral("keyCode");
const QString kModifiersKey = QStringLiteral("modifiers");
const QString kCharacterKey = QStringLiteral("character");

// A non-negative whole number no larger than `limit`; nothing for fractions, negatives, numbers
// beyond what a double holds exactly and values of other types.
std::optional<uint64_t> wholeNumber(const QJsonValue& value, uint64_t limit) {
  if (!value.isDouble()) return std::nullopt;
  const QVariant variant = value.toVariant();
  uint64_t number = 0;
  // A value held as an integer is checked for sign only; other numbers take the double checks
  // below.
  if (variant.typeId() == QMetaType::LongLong) {
    const qint64 integer = variant.toLongLong();
    if (integer < 0) return std::nullopt;
    number = uint64_t(integer);
  } else {
    const double real = value.toDouble();
    // e.g. 7.0 passes as 7, while 7.5, -1, infinity and 2^54 are all refused.
    if (!std::isfinite(real) || real < 0 || std::trunc(real) != real || real > double(kLargestExactInteger)) {
      return std::nullopt;
    }
    number = uint64_t(real);
  }
  // Key codes are capped at the uint32 range and modifiers at 2^53, so e.g. a key code of
  // 4294967296 is refused instead of wrapping.
  if (number > std::min(limit, kLargestExactInteger)) return std::nullopt;
  return number;
}

std::optional<KeyboardShortcut> decodeShortcut(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  const std::optional<uint64_t> keyCode = wholeNumber(object.value(kKeyCodeKey), std::numeric_limits<uint32_t>::max());
  const std::optional<uint64_t> modifiers = wholeNumber(object.value(kModifiersKey), kLargestExactInteger);
  if (!keyCode || !modifiers) return std::nullopt;
  KeyboardShortcut shortcut{uint32_t(*keyCode), *modifiers, std::nullopt};
  const QJsonValue character = object.value(kCharacterKey);
  // A missing or null character is allowed and leaves none; any other type spoils the whole
  // shortcut.
  if (character.isString()) {
    shortcut.character = character.toString();
  } else if (!character.isUndefined() && !character.isNull()) {
    return std::nullopt;
  }
  return shortcut;
}

bool holdsCombination(const HotkeyConfigurationService::Table& table, const KeyboardShortcut& shortcut) {
  return std::any_of(table.begin(), table.end(),
                     [&](const auto& entry) { return entry.second.sameCombination(shortcut); });
}

}  // namespace

const HotkeyConfigurationService::Table& HotkeyConfigurationService::defaultShortcuts() {
  // Key codes 7 and 8 with command+shift, labelled X and C; these are the fallbacks sanitize
  // reaches for when a stored binding must be replaced.
  static const Table table{
      {ActionType::nextRewrite, {7, KeyboardShortcut::kCommand | KeyboardShortcut::kShift, QStringLiteral("X")}},
      {ActionType::instantRewrite, {8, KeyboardShortcut::kCommand | KeyboardShortcut::kShift, QStringLiteral("C")}},
  };
  return table;
}

HotkeyConfigurationService::HotkeyConfigurationService(platform::Preferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
  load();
}

HotkeyConfigurationService& HotkeyConfigurationService::shared() {
  // Built on first call and never destroyed, so it lives for the rest of the process.
  static HotkeyConfigurationService* service =
      new HotkeyConfigurationService(*platform::Platform::current().preferences);
  return *service;
}

void HotkeyConfigurationService::setShortcuts(const Table& table) {
  shortcuts_ = table;
  emit shortcutsChanged(shortcuts_);
}

bool HotkeyConfigurationService::isReserved(uint32_t keyCode, uint64_t modifiers) {
  // e.g. command+shift (0x120000) becomes 0x160000 and matches; command+shift+option becomes
  // 0x1E0000 and does not, so that binding is allowed even on a reserved key.
  const uint64_t masked = (modifiers & KeyboardShortcut::kSignificantModifiers) | KeyboardShortcut::kControl;
  if (masked != kReservedModifiers) return false;
  return std::find(kReservedKeyCodes.begin(), kReservedKeyCodes.end(), keyCode) != kReservedKeyCodes.end();
}

HotkeyUpdateResult HotkeyConfigurationService::validate(uint32_t keyCode, uint64_t modifiers, ActionType action,
                                                        const Table& table) {
  if (isReserved(keyCode, modifiers)) return HotkeyUpdateResult::reserved();
  const KeyboardShortcut candidate{keyCode, modifiers, std::nullopt};
  for (const auto& [other, shortcut] : table) {
    // The action's own binding is skipped, so re-recording an action's current combination is
    // accepted.
    if (other != action && shortcut.sameCombination(candidate)) return HotkeyUpdateResult::conflict(other);
  }
  return HotkeyUpdateResult::accepted();
}

HotkeyConfigurationService::Sanitized HotkeyConfigurationService::sanitize(const Table& table) {
  Sanitized result;
  // Works in declaration order, so the earlier action keeps a contested combination. Example: both
  // bound to key 7 with command+shift; nextRewrite keeps it and instantRewrite gets its default,
  // key 8. If instantRewrite's stored binding is its own default already taken by nextRewrite, it
  // is left unbound.
  for (ActionType action : kAllActionTypes) {
    const auto entry = table.find(action);
    if (entry == table.end()) continue;  // a missing action is never refilled
    const KeyboardShortcut& shortcut = entry->second;
    if (!isReserved(shortcut.keyCode, shortcut.modifiers) && !holdsCombination(result.table, shortcut)) {
      result.table.emplace(action, shortcut);
      continue;
    }
    result.changed = true;
    const KeyboardShortcut& fallback = defaultShortcuts().at(action);
    if (fallback.sameCombination(shortcut) || isReserved(fallback.keyCode, fallback.modifiers) ||
        holdsCombination(result.table, fallback)) {
      continue;
    }
    result.table.emplace(action, fallback);
  }
  return result;
}

std::optional<QByteArray> HotkeyConfigurationService::encode(const Table& table) {
  QJsonArray array;
  // Map order is declaration order, so the array lists nextRewrite before instantRewrite, e.g.
  // ["nextRewrite",{"keyCode":7,...},"instantRewrite",{...}].
  for (const auto& [action, shortcut] : table) {
    if (shortcut.modifiers > kLargestExactInteger) return std::nullopt;
    QJsonObject object{{kKeyCodeKey, qint64(shortcut.keyCode)}, {kModifiersKey, qint64(shortcut.modifiers)}};
    if (shortcut.character) object.insert(kCharacterKey, *shortcut.character);
    array.append(rawValue(action));
    array.append(object);
  }
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<HotkeyConfigurationService::Table> HotkeyConfigurationService::decode(const QByteArray& data) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(data, &error);
  if (error.error != QJsonParseError::NoError || !document.isArray()) return std::nullopt;
  const QJsonArray array = document.array();
  // An odd length means an action without its shortcut, and the whole value is refused.
  if (array.size() % 2 != 0) return std::nullopt;
  Table table;
  for (qsizetype i = 0; i < array.size(); i += 2) {
    if (!array.at(i).isString()) return std::nullopt;
    const std::optional<ActionType> action = actionType(array.at(i).toString());
    const std::optional<KeyboardShortcut> shortcut = decodeShortcut(array.at(i + 1));
    if (!action || !shortcut) return std::nullopt;
    // A repeated action keeps its last shortcut.
    table[*action] = *shortcut;
  }
  return table;
}

void HotkeyConfigurationService::load() {
  const std::optional<QByteArray> data = preferences_.dataValue(kStorageKey);
  std::optional<Table> table = data ? decode(*data) : std::nullopt;
  if (!table) {
    // Undecodable data stays where it is until the next save replaces it.
    setShortcuts(sanitize(defaultShortcuts()).table);
    return;
  }
  bool migrated = false;
  const auto migrate = [&](ActionType action, std::initializer_list<uint32_t> legacyKeyCodes) {
    const auto entry = table->find(action);
    // Only the exact legacy flags match: command+option with any extra bit set, such as caps lock,
    // is left alone.
    if (entry == table->end() || entry->second.modifiers != kLegacyModifiers) return;
    if (std::find(legacyKeyCodes.begin(), legacyKeyCodes.end(), entry->second.keyCode) == legacyKeyCodes.end()) return;
    entry->second = defaultShortcuts().at(action);
    migrated = true;
  };
  // Migration runs before sanitize so a migrated binding is checked for clashes like any other.
  migrate(ActionType::nextRewrite, {7, 124});
  migrate(ActionType::instantRewrite, {8, 125});
  const Sanitized sanitized = sanitize(*table);
  setShortcuts(sanitized.table);
  if (migrated || sanitized.changed) save();
}

void HotkeyConfigurationService::save() {
  // When encode refuses the table, the stored value stays as it was while memory holds the new
  // table.
  if (const std::optional<QByteArray> data = encode(shortcuts_)) preferences_.setData(kStorageKey, *data);
}

HotkeyUpdateResult HotkeyConfigurationService::setShortcut(ActionType action,
                                                           const std::optional<KeyboardShortcut>& shortcut) {
  // Clearing skips validation and answers cleared even when the action had no binding.
  if (!shortcut) {
    Table table = shortcuts_;
    table.erase(action);
    setShortcuts(table);
    save();
    return HotkeyUpdateResult::cleared();
  }
  const HotkeyUpdateResult result = validate(shortcut->keyCode, shortcut->modifiers, action, shortcuts_);
  // Reserved or conflicting bindings return here with the table unchanged and nothing saved or
  // announced.
  if (result.kind != HotkeyUpdateResult::Kind::accepted) return result;
  Table table = shortcuts_;
  table[action] = *shortcut;
  setShortcuts(table);
  save();
  return result;
}

}  // namespace zq
