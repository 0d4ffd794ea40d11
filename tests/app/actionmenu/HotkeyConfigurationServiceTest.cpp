/*
 * Tests the hot-key configuration service: loading the stored table from preferences, with repair
 * of legacy bindings and a fallback to defaults on malformed data; validating, storing and
 * announcing changes in setShortcut; the compact JSON stored form; and the display and Linux
 * labels of shortcuts. Each case builds a fresh Preferences and service, because the service loads
 * in its constructor and a save made in one case would otherwise be seen by the next.
 */
#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/actionmenu/HotkeyConfigurationService.h"
#include "platform/foundation/Preferences.h"

namespace zq {
namespace {

using Table = HotkeyConfigurationService::Table;
using Kind = HotkeyUpdateResult::Kind;

constexpr uint64_t kCmd = KeyboardShortcut::kCommand;
constexpr uint64_t kShift = KeyboardShortcut::kShift;
constexpr uint64_t kOpt = KeyboardShortcut::kOption;
constexpr uint64_t kCtrl = KeyboardShortcut::kControl;
// Raw caps-lock bit, used to show that conflict checks ignore it.
constexpr uint64_t kCapsLock = 0x10000;
constexpr uint32_t kKeyK = 40;
constexpr uint32_t kKey4 = 21;

// The defaults that the load cases and the encoder expect: key 7 for nextRewrite and key 8 for
// instantRewrite, both with command and shift, stored as 1179648.
const KeyboardShortcut kCmdShiftX{7, kCmd | kShift, QStringLiteral("X")};
const KeyboardShortcut kCmdShiftC{8, kCmd | kShift, QStringLiteral("C")};

// Preferences hold raw bytes, so cases write their JSON text as UTF-8.
QByteArray stored(const QString& json) { return json.toUtf8(); }

struct LoadCase {
  const char* name;
  std::optional<QString> stored;  // nothing: no value under the key
  Table expected;
  // True when loading rewrites the stored bytes because it repaired or migrated something.
  bool savesAtLoad;
};

// A legacy command-option binding (1572864) on X or on down arrow migrates to its action's
// command-shift default, but one extra modifier bit stops the migration and the binding is kept as
// stored.
TEST(HotkeyConfigurationServiceTest, LoadRepairsMigratesAndFallsBack) {
  // Any malformed entry makes the whole table fall back to defaults and leaves the stored bytes as
  // they were; when two entries share a combination the later one loses, falling back to its
  // default in the K case and ending unbound in the C case.
  const LoadCase cases[] = {
      {"nothing stored", std::nullopt, HotkeyConfigurationService::defaultShortcuts(), false},
      {"legacy command option X",
       R"(["nextRewrite",{"keyCode":7,"modifiers":1572864,"character":"X"}])",
       {{ActionType::nextRewrite, kCmdShiftX}},
       true},
      {"legacy command option down",
       R"(["instantRewrite",{"keyCode":125,"modifiers":1572864}])",
       {{ActionType::instantRewrite, kCmdShiftC}},
       true},
      {"legacy binding with one extra bit is kept",
       R"(["nextRewrite",{"keyCode":7,"modifiers":1572865}])",
       {{ActionType::nextRewrite, {7, 0x180001, std::nullopt}}},
       false},
      {"both on command option K: the second falls back",
       R"(["nextRewrite",{"keyCode":40,"modifiers":1572864,"character":"K"},)"
       R"("instantRewrite",{"keyCode":40,"modifiers":1572864,"character":"k"}])",
       {{ActionType::nextRewrite, {kKeyK, kCmd | kOpt, QStringLiteral("K")}}, {ActionType::instantRewrite, kCmdShiftC}},
       true},
      {"both on command shift C: the second ends unbound",
       R"(["instantRewrite",{"keyCode":8,"modifiers":1179648,"character":"C"},)"
       R"("nextRewrite",{"keyCode":8,"modifiers":1179648,"character":"C"}])",
       {{ActionType::nextRewrite, kCmdShiftC}},
       true},
      {"empty array: nothing bound, defaults not restored", "[]", {}, false},
      {"unknown action name",
       R"(["nextRewrite",{"keyCode":7,"modifiers":1179648},"polish",{"keyCode":8,"modifiers":1179648}])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"odd length", R"(["nextRewrite",{"keyCode":1,"modifiers":1179648},"instantRewrite"])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"fractional key code", R"(["nextRewrite",{"keyCode":7.5,"modifiers":1179648}])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"negative modifiers", R"(["nextRewrite",{"keyCode":7,"modifiers":-1}])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"modifiers beyond exact JSON integers", R"(["nextRewrite",{"keyCode":7,"modifiers":9007199254740993}])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"key code beyond 32 bits", R"(["nextRewrite",{"keyCode":4294967296,"modifiers":1179648}])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"missing modifiers", R"(["nextRewrite",{"keyCode":7}])", HotkeyConfigurationService::defaultShortcuts(), false},
      {"character of the wrong type", R"(["nextRewrite",{"keyCode":7,"modifiers":1179648,"character":7}])",
       HotkeyConfigurationService::defaultShortcuts(), false},
      {"not JSON", "{nope", HotkeyConfigurationService::defaultShortcuts(), false},
      {"null character reads as absent; whole-valued double accepted",
       R"(["nextRewrite",{"character":null,"modifiers":1179648.0,"keyCode":9}])",
       {{ActionType::nextRewrite, {9, kCmd | kShift, std::nullopt}}},
       false},
  };
  for (const LoadCase& c : cases) {
    platform::Preferences preferences;
    if (c.stored) preferences.setData(HotkeyConfigurationService::kStorageKey, stored(*c.stored));
    HotkeyConfigurationService service(preferences);
    EXPECT_EQ(service.shortcuts(), c.expected) << c.name;
    const std::optional<QByteArray> after = preferences.dataValue(HotkeyConfigurationService::kStorageKey);
    // A repairing load must leave bytes that decode to exactly the repaired table.
    if (c.savesAtLoad) {
      ASSERT_TRUE(after.has_value()) << c.name;
      EXPECT_EQ(HotkeyConfigurationService::decode(*after), c.expected) << c.name;
    } else if (c.stored) {
      EXPECT_EQ(after, stored(*c.stored)) << c.name << ": stored bytes left untouched";
    } else {
      EXPECT_FALSE(after.has_value()) << c.name;
    }
  }
}

TEST(HotkeyConfigurationServiceTest, SetShortcutValidatesStoresAndClears) {
  struct Case {
    const char* name;
    ActionType action;
    KeyboardShortcut shortcut;
    HotkeyUpdateResult expected;
  };
  // Command-shift 4 is reserved with or without control, but adding option or dropping shift is
  // accepted, as is no modifier at all; a combination the other action holds conflicts whatever
  // its character or caps lock, while re-entering an action's own combination is accepted.
  const Case cases[] = {
      {"command shift 4", ActionType::nextRewrite, {kKey4, kCmd | kShift, "4"}, HotkeyUpdateResult::reserved()},
      {"control command shift 4",
       ActionType::nextRewrite,
       {kKey4, kCmd | kShift | kCtrl, "4"},
       HotkeyUpdateResult::reserved()},
      {"command option shift 4",
       ActionType::nextRewrite,
       {kKey4, kCmd | kOpt | kShift, "4"},
       HotkeyUpdateResult::accepted()},
      {"command 4", ActionType::nextRewrite, {kKey4, kCmd, "4"}, HotkeyUpdateResult::accepted()},
      {"no modifiers at all", ActionType::nextRewrite, {kKeyK, 0, "k"}, HotkeyUpdateResult::accepted()},
      {"other action's combination with another character",
       ActionType::instantRewrite,
       {7, kCmd | kShift, "Q"},
       HotkeyUpdateResult::conflict(ActionType::nextRewrite)},
      {"other action's combination with caps lock on",
       ActionType::instantRewrite,
       {7, kCmd | kShift | kCapsLock, "X"},
       HotkeyUpdateResult::conflict(ActionType::nextRewrite)},
      {"its own combination again", ActionType::nextRewrite, {7, kCmd | kShift, "x"}, HotkeyUpdateResult::accepted()},
  };
  for (const Case& c : cases) {
    platform::Preferences preferences;
    HotkeyConfigurationService service(preferences);
    int announcements = 0;
    QObject::connect(&service, &HotkeyConfigurationService::shortcutsChanged, [&] { ++announcements; });
    EXPECT_EQ(service.setShortcut(c.action, c.shortcut), c.expected) << c.name;
    // Accepted changes are stored, announced exactly once and written to preferences; rejected
    // ones leave the defaults in place, emit nothing and write no key.
    if (c.expected.kind == Kind::accepted) {
      EXPECT_EQ(service.shortcuts().at(c.action), c.shortcut) << c.name;
      EXPECT_EQ(announcements, 1) << c.name;
      EXPECT_EQ(HotkeyConfigurationService::decode(*preferences.dataValue(HotkeyConfigurationService::kStorageKey)),
                service.shortcuts())
          << c.name;
    } else {
      EXPECT_EQ(service.shortcuts(), HotkeyConfigurationService::defaultShortcuts()) << c.name;
      EXPECT_EQ(announcements, 0) << c.name;
      EXPECT_FALSE(preferences.contains(HotkeyConfigurationService::kStorageKey)) << c.name;
    }
  }
}

TEST(HotkeyConfigurationServiceTest, ClearedActionStaysUnboundInANewInstance) {
  platform::Preferences preferences;
  {
    HotkeyConfigurationService service(preferences);
    // Clearing returns cleared rather than accepted and removes the action from the table.
    EXPECT_EQ(service.setShortcut(ActionType::nextRewrite, std::nullopt), HotkeyUpdateResult::cleared());
    EXPECT_FALSE(service.shortcuts().contains(ActionType::nextRewrite));
  }
  // The cleared state is persisted, so a new instance keeps nextRewrite unbound instead of
  // restoring its default.
  HotkeyConfigurationService later(preferences);
  EXPECT_EQ(later.shortcuts(), (Table{{ActionType::instantRewrite, kCmdShiftC}}));
}

TEST(HotkeyConfigurationServiceTest, StoredFormIsCompactPairsReadInEitherOrder) {
  const std::optional<QByteArray> bytes =
      HotkeyConfigurationService::encode(HotkeyConfigurationService::defaultShortcuts());
  ASSERT_TRUE(bytes);
  // Compact encoding: there is no space anywhere in the bytes.
  EXPECT_FALSE(bytes->contains(' ')) << bytes->toStdString();
  const QJsonArray array = QJsonDocument::fromJson(*bytes).array();
  // Two actions give four elements, name, object, name, object, with nextRewrite first.
  ASSERT_EQ(array.size(), 4);
  EXPECT_EQ(array.at(0).toString(), "nextRewrite");
  EXPECT_EQ(array.at(1).toObject(), (QJsonObject{{"keyCode", 7}, {"modifiers", 1179648}, {"character", "X"}}));
  EXPECT_EQ(array.at(2).toString(), "instantRewrite");
  EXPECT_EQ(array.at(3).toObject(), (QJsonObject{{"keyCode", 8}, {"modifiers", 1179648}, {"character", "C"}}));

  // Swapping the pairs must decode to the same table, so decode does not depend on position.
  const QJsonArray reversed{array.at(2), array.at(3), array.at(0), array.at(1)};
  EXPECT_EQ(HotkeyConfigurationService::decode(QJsonDocument(reversed).toJson(QJsonDocument::Compact)),
            HotkeyConfigurationService::defaultShortcuts());
  // An empty table encodes as an empty array, which loads as nothing bound rather than as the
  // defaults.
  EXPECT_EQ(HotkeyConfigurationService::encode({}), QByteArray("[]"));
  // A character-less shortcut writes no "character" member.
  const QByteArray bare = *HotkeyConfigurationService::encode({{ActionType::nextRewrite, {49, kCmd, std::nullopt}}});
  EXPECT_FALSE(bare.contains("character")) << bare.toStdString();
}

TEST(HotkeyConfigurationServiceTest, Labels) {
  struct Case {
    KeyboardShortcut shortcut;
    const char* display;
    const char* linux;
  };
  // Characters are uppercased in both labels; key codes without a character go through separate
  // tables for the two labels, so 48 and 103 read differently in each, and a key code neither
  // table lists shows as uppercase hex, 200 as C8 and 127 as 7F. Modifiers come in the order ⌘⇧⌥⌃
  // for display and Super, Ctrl, Alt, Shift on Linux.
  const Case cases[] = {
      {{7, kCmd | kShift, "x"}, "⌘⇧X", "Super+Shift+X"},
      {{49, kCmd | kOpt, std::nullopt}, "⌘⌥Space", "Super+Alt+Space"},
      {{200, kCtrl, std::nullopt}, "⌃C8", "Ctrl+C8"},
      {{0, kCmd | kShift | kOpt | kCtrl, std::nullopt}, "⌘⇧⌥⌃A", "Super+Ctrl+Alt+Shift+A"},
      {{48, kCmd, std::nullopt}, "⌘0", "Super+Tab"},
      {{36, kCmd, std::nullopt}, "⌘↩", "Super+Return"},
      {{125, kShift, std::nullopt}, "⇧↓", "Shift+Down"},
      {{24, kCmd, std::nullopt}, "⌘=", "Super+="},
      {{10, kCmd, std::nullopt}, "⌘<", "Super+<"},
      {{127, kCmd, std::nullopt}, "⌘7F", "Super+7F"},
      {{103, kCmd, std::nullopt}, "⌘g", "Super+F11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.shortcut.displayString(), QString::fromUtf8(c.display)) << c.display;
    EXPECT_EQ(c.shortcut.linuxLabel(), QString::fromUtf8(c.linux)) << c.linux;
  }
  EXPECT_EQ(displayName(ActionType::nextRewrite), "Polish Selected Text");
  EXPECT_EQ(displayName(ActionType::instantRewrite), "Fast Polish");
  // Action names parse case-sensitively, like submenu destinations.
  EXPECT_EQ(actionType("instantRewrite"), ActionType::instantRewrite);
  EXPECT_EQ(actionType("InstantRewrite"), std::nullopt);
}

}  // namespace
}  // namespace zq
