/*
 * Turns a recorded binding into text. keyDisplayName names the key, displayString prefixes the
 * modifier symbols used in stored labels, and linuxLabel builds the "+"-joined form shown on this
 * desktop, preferring the typed character, then the key table's name, then keyDisplayName.
 */
#include "app/actionmenu/KeyboardShortcut.h"

#include <QStringList>

#include "platform/x11/VirtualKeyTable.h"

namespace zq {

namespace {

constexpr uint32_t kReturnKey = 36;
constexpr uint32_t kSpaceKey = 49;
constexpr uint32_t kLeftArrowKey = 123;
constexpr uint32_t kRightArrowKey = 124;
constexpr uint32_t kDownArrowKey = 125;
constexpr uint32_t kUpArrowKey = 126;
constexpr uint32_t kFirstNonAsciiKey = 128;
constexpr uint32_t kDeleteCharacter = 127;
constexpr uint32_t kFirstPrintable = 32;

// e.g. 200 becomes "C8".
QString hex(uint32_t keyCode) { return QString::number(keyCode, 16).toUpper(); }

}  // namespace

QString KeyboardShortcut::keyDisplayName() const {
  // A recorded character always wins: key code 7 with "x" shows "X".
  if (character && !character->isEmpty()) return character->toUpper();
  switch (keyCode) {
    case kReturnKey:
      return QStringLiteral("↩");
    case kSpaceKey:
      return QStringLiteral("Space");
    case kLeftArrowKey:
      return QStringLiteral("←");
    case kRightArrowKey:
      return QStringLiteral("→");
    case kDownArrowKey:
      return QStringLiteral("↓");
    case kUpArrowKey:
      return QStringLiteral("↑");
    default:
      break;
  }
  if (keyCode >= kFirstNonAsciiKey) return hex(keyCode);
  // A key code that is a control character as a code point (the A key is 0) would put that
  // control character into labels and usage events: name the key instead.
  if (keyCode < kFirstPrintable || keyCode == kDeleteCharacter) {
    if (const std::optional<QString> name = platform::VirtualKeyTable::keyName(uint16_t(keyCode))) return *name;
    return hex(keyCode);
  }
  // Codes 32 to 126 show as the character of that code point, e.g. 65 shows "A".
  return QString(QChar(char16_t(keyCode)));
}

QString KeyboardShortcut::displayString() const {
  QString label;
  if (modifiers & kCommand) label += QStringLiteral("⌘");
  if (modifiers & kShift) label += QStringLiteral("⇧");
  if (modifiers & kOption) label += QStringLiteral("⌥");
  if (modifiers & kControl) label += QStringLiteral("⌃");
  return label + keyDisplayName();
}

QString KeyboardShortcut::linuxLabel() const {
  QStringList parts;
  // The modifier order here differs from displayString's: command+shift with "x" gives
  // "Super+Shift+X" here and "⌘⇧X" there.
  if (modifiers & kCommand) parts << QStringLiteral("Super");
  if (modifiers & kControl) parts << QStringLiteral("Ctrl");
  if (modifiers & kOption) parts << QStringLiteral("Alt");
  if (modifiers & kShift) parts << QStringLiteral("Shift");
  const QString typed = character ? character->trimmed() : QString();
  // A blank or non-printable character is skipped, so the label falls back to the key table's name
  // by code.
  if (!typed.isEmpty() && typed.at(0).isPrint()) {
    parts << typed.toUpper();
  } else if (const std::optional<QString> name =
                 keyCode <= 0xFFFF ? platform::VirtualKeyTable::keyName(uint16_t(keyCode)) : std::nullopt) {
    parts << *name;
  } else {
    parts << keyDisplayName();
  }
  return parts.join(QLatin1Char('+'));
}

}  // namespace zq
