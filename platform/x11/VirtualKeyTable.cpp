/*
 * Translates between stored virtual key codes and X keysyms through two tables, each built once on
 * first use. One maps code to keysym; the other is its inverse, extended with keysyms that other
 * keys report for the same code. keyName() turns a code into a display name.
 */
#include "platform/x11/VirtualKeyTable.h"

#include <QHash>

// Keysym values and names only; no Xlib types come in with these headers.
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace zq::platform {

namespace {

const QHash<uint16_t, uint32_t>& forward() {
  // A code missing from this table gets nothing from keysym() and keyName().
  static const QHash<uint16_t, uint32_t> table = {
      // Letters, digits and punctuation of the main block.
      {0, XK_a},
      {1, XK_s},
      {2, XK_d},
      {3, XK_f},
      {4, XK_h},
      {5, XK_g},
      {6, XK_z},
      {7, XK_x},
      {8, XK_c},
      {9, XK_v},
      {10, XK_less},
      {11, XK_b},
      {12, XK_q},
      {13, XK_w},
      {14, XK_e},
      {15, XK_r},
      {16, XK_y},
      {17, XK_t},
      {18, XK_1},
      {19, XK_2},
      {20, XK_3},
      {21, XK_4},
      {22, XK_6},
      {23, XK_5},
      {24, XK_equal},
      {25, XK_9},
      {26, XK_7},
      {27, XK_minus},
      {28, XK_8},
      {29, XK_0},
      {30, XK_bracketright},
      {31, XK_o},
      {32, XK_u},
      {33, XK_bracketleft},
      {34, XK_i},
      {35, XK_p},
      {37, XK_l},
      {38, XK_j},
      {39, XK_apostrophe},
      {40, XK_k},
      {41, XK_semicolon},
      {42, XK_backslash},
      {43, XK_comma},
      {44, XK_slash},
      {45, XK_n},
      {46, XK_m},
      {47, XK_period},
      {50, XK_grave},
      // Editing and navigation keys.
      {36, XK_Return},
      {48, XK_Tab},
      {49, XK_space},
      {51, XK_BackSpace},
      {53, XK_Escape},
      {114, XK_Insert},
      {115, XK_Home},
      {116, XK_Prior},
      {117, XK_Delete},
      {119, XK_End},
      {121, XK_Next},
      {123, XK_Left},
      {124, XK_Right},
      {125, XK_Down},
      {126, XK_Up},
      // Function keys.
      {122, XK_F1},
      {120, XK_F2},
      {99, XK_F3},
      {118, XK_F4},
      {96, XK_F5},
      {97, XK_F6},
      {98, XK_F7},
      {100, XK_F8},
      {101, XK_F9},
      {109, XK_F10},
      {103, XK_F11},
      {111, XK_F12},
      {105, XK_F13},
      {107, XK_F14},
      {113, XK_F15},
      {106, XK_F16},
      {64, XK_F17},
      {79, XK_F18},
      {80, XK_F19},
      {90, XK_F20},
      // Keypad.
      {65, XK_KP_Decimal},
      {67, XK_KP_Multiply},
      {69, XK_KP_Add},
      {71, XK_Num_Lock},
      {75, XK_KP_Divide},
      {76, XK_KP_Enter},
      {78, XK_KP_Subtract},
      {81, XK_KP_Equal},
      {82, XK_KP_0},
      {83, XK_KP_1},
      {84, XK_KP_2},
      {85, XK_KP_3},
      {86, XK_KP_4},
      {87, XK_KP_5},
      {88, XK_KP_6},
      {89, XK_KP_7},
      {91, XK_KP_8},
      {92, XK_KP_9},
      // Media keys.
      {72, XF86XK_AudioRaiseVolume},
      {73, XF86XK_AudioLowerVolume},
      {74, XF86XK_AudioMute},
  };
  return table;
}

const QHash<uint32_t, uint16_t>& backward() {
  // Built in a lambda so the static is initialised once, from the forward table.
  static const QHash<uint32_t, uint16_t> table = [] {
    QHash<uint32_t, uint16_t> result;
    // Inverting the forward table first means the extra entries below only add keysyms and never
    // change what keysym() answers: code 65 still maps to KP_Decimal, though KP_Delete also maps
    // back to 65.
    for (auto it = forward().constBegin(); it != forward().constEnd(); ++it) result.insert(it.value(), it.key());
    // Keypad keys with NumLock off report their navigation keysyms: the recorder still knows
    // them as keypad keys.
    result.insert(XK_KP_Delete, 65);
    result.insert(XK_KP_Insert, 82);
    result.insert(XK_KP_End, 83);
    result.insert(XK_KP_Down, 84);
    result.insert(XK_KP_Next, 85);
    result.insert(XK_KP_Left, 86);
    result.insert(XK_KP_Begin, 87);
    result.insert(XK_KP_Right, 88);
    result.insert(XK_KP_Home, 89);
    result.insert(XK_KP_Up, 91);
    result.insert(XK_KP_Prior, 92);
    // Shift+Tab reports ISO_Left_Tab, so it is recorded as the Tab key, code 48.
    result.insert(XK_ISO_Left_Tab, 48);
    return result;
  }();
  return table;
}

}  // namespace

// constFind looks up without inserting into the shared static table.
std::optional<uint32_t> VirtualKeyTable::keysym(uint16_t keyCode) {
  const auto found = forward().constFind(keyCode);
  if (found == forward().constEnd()) return std::nullopt;
  return *found;
}

std::optional<uint16_t> VirtualKeyTable::keyCode(uint32_t keysym) {
  // Upper-case letter keysyms fold to lower case, the form the table stores: XK_Q becomes XK_q and
  // answers 12.
  if (keysym >= XK_A && keysym <= XK_Z) keysym += XK_a - XK_A;
  const auto found = backward().constFind(keysym);
  if (found == backward().constEnd()) return std::nullopt;
  return *found;
}

std::optional<QString> VirtualKeyTable::keyName(uint16_t keyCode) {
  const std::optional<uint32_t> sym = keysym(keyCode);
  if (!sym) return std::nullopt;
  // Printable Latin-1 keysyms equal their code points.
  if (*sym > 0x20 && *sym < 0x7f) return QString(QChar(char16_t(*sym))).toUpper();
  if (*sym == XK_space) return QStringLiteral("Space");
  // Page keys get these names rather than their keysym names Prior and Next.
  if (*sym == XK_Prior) return QStringLiteral("Page_Up");
  if (*sym == XK_Next) return QStringLiteral("Page_Down");
  // Other keys take their Xlib keysym name: code 36 gives "Return" and 76 gives "KP_Enter". A null
  // name answers nothing.
  if (const char* name = XKeysymToString(*sym)) return QString::fromLatin1(name);
  return std::nullopt;
}

}  // namespace zq::platform
