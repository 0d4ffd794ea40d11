#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "app/actionmenu/ActionType.h"
#include "app/actionmenu/HotkeyUpdateResult.h"
#include "app/actionmenu/KeyboardShortcut.h"

namespace zq::platform {
class Preferences;
}

namespace zq {

// The binding of each hot-key action: loaded once from the user defaults (legacy bindings
// migrated, reserved or clashing ones repaired), validated when the user records a new one,
// saved on every change and announced through `shortcutsChanged`. Main thread only.
class HotkeyConfigurationService : public QObject {
  Q_OBJECT

 public:
  using Table = std::map<ActionType, KeyboardShortcut>;
  struct Sanitized {
    Table table;
    bool changed = false;
  };

  static const QString kStorageKey;  // "zq.customHotkeys"
  // The number-row 3, 4, 5 and 6 keys, which may not be bound with command and shift.
  static constexpr std::array<uint32_t, 4> kReservedKeyCodes{20, 21, 23, 22};
  // Legacy bindings on command+option (and nothing else) that load as the defaults.
  static constexpr uint64_t kLegacyModifiers = 0x180000;

  static const Table& defaultShortcuts();

  // Loads at once from `preferences`.
  explicit HotkeyConfigurationService(platform::Preferences& preferences, QObject* parent = nullptr);

  // Built on first use from Platform::current().
  static HotkeyConfigurationService& shared();

  const Table& shortcuts() const { return shortcuts_; }
  // Announces the table; does not save it.
  void setShortcuts(const Table& table);

  void load();
  void save();
  // No shortcut clears the action's binding (saved, never validated); otherwise the binding is
  // stored and saved only when it validates.
  HotkeyUpdateResult setShortcut(ActionType action, const std::optional<KeyboardShortcut>& shortcut);

  static HotkeyUpdateResult validate(uint32_t keyCode, uint64_t modifiers, ActionType action, const Table& table);
  static Sanitized sanitize(const Table& table);
  static bool isReserved(uint32_t keyCode, uint64_t modifiers);

  // The stored form: a compact JSON array of alternating raw action values and shortcut objects.
  // Nothing when the table cannot be written exactly (modifier bits beyond what JSON keeps).
  static std::optional<QByteArray> encode(const Table& table);
  // The whole value or nothing: any element that does not decode exactly spoils it.
  static std::optional<Table> decode(const QByteArray& data);

 signals:
  void shortcutsChanged(const zq::HotkeyConfigurationService::Table& table);

 private:
  platform::Preferences& preferences_;
  Table shortcuts_;
};

}  // namespace zq
