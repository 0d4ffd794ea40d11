#include "platform/x11/X11KeyTranslation.h"

#include <QHash>
#include <QSet>

#include "platform/x11/KeyboardSynth.h"

// Keysym values only; no Xlib types come in with this header.
#include <X11/keysym.h>

namespace zq::platform {

namespace {

using Flag = KeyboardSynth::Flag;

// Virtual key codes of the ANSI layout and the keysyms of the same keys.
const QHash<uint16_t, uint32_t>& keysymTable() {
  static const QHash<uint16_t, uint32_t> table = {
      {0, XK_a},        {1, XK_s},          {2, XK_d},
      {3, XK_f},        {4, XK_h},          {5, XK_g},
      {6, XK_z},        {7, XK_x},          {8, XK_c},
      {9, XK_v},        {11, XK_b},         {12, XK_q},
      {13, XK_w},       {14, XK_e},         {15, XK_r},
      {16, XK_y},       {17, XK_t},         {18, XK_1},
      {19, XK_2},       {20, XK_3},         {21, XK_4},
      {22, XK_6},       {23, XK_5},         {24, XK_equal},
      {25, XK_9},       {26, XK_7},         {27, XK_minus},
      {28, XK_8},       {29, XK_0},         {30, XK_bracketright},
      {31, XK_o},       {32, XK_u},         {33, XK_bracketleft},
      {34, XK_i},       {35, XK_p},         {36, XK_Return},
      {37, XK_l},       {38, XK_j},         {39, XK_apostrophe},
      {40, XK_k},       {41, XK_semicolon}, {42, XK_backslash},
      {43, XK_comma},   {44, XK_slash},     {45, XK_n},
      {46, XK_m},       {47, XK_period},    {48, XK_Tab},
      {49, XK_space},   {50, XK_grave},     {51, XK_BackSpace},
      {53, XK_Escape},  {96, XK_F5},        {97, XK_F6},
      {98, XK_F7},      {99, XK_F3},        {100, XK_F8},
      {101, XK_F9},     {103, XK_F11},      {109, XK_F10},
      {111, XK_F12},    {115, XK_Home},     {116, XK_Prior},
      {117, XK_Delete}, {118, XK_F4},       {119, XK_End},
      {120, XK_F2},     {121, XK_Next},     {122, XK_F1},
      {123, XK_Left},   {124, XK_Right},    {125, XK_Down},
      {126, XK_Up},
  };
  return table;
}

bool isArrow(uint32_t keysym) {
  return keysym == XK_Left || keysym == XK_Right || keysym == XK_Up || keysym == XK_Down;
}

// Keys whose option variant moves or deletes by word, which is Ctrl on this desktop.
bool takesWordModifier(uint32_t keysym) { return isArrow(keysym) || keysym == XK_BackSpace || keysym == XK_Delete; }

}  // namespace

std::optional<X11KeyTranslation::Chord> X11KeyTranslation::translate(uint16_t keyCode, uint64_t flags,
                                                                     FrontChords front) {
  const auto found = keysymTable().constFind(keyCode);
  if (found == keysymTable().constEnd()) return std::nullopt;
  Chord chord;
  chord.keysym = *found;
  chord.shift = flags & Flag::Shift;
  chord.control = flags & Flag::Control;
  if (flags & Flag::Option) {
    if (takesWordModifier(chord.keysym))
      chord.control = true;
    else
      chord.alt = true;
  }
  if (flags & Flag::Command) {
    // Line and document ends are Home/End here; everything else is the Ctrl accelerator.
    if (chord.keysym == XK_Left) {
      chord.keysym = XK_Home;
    } else if (chord.keysym == XK_Right) {
      chord.keysym = XK_End;
    } else if (chord.keysym == XK_Up) {
      chord.keysym = XK_Home;
      chord.control = true;
    } else if (chord.keysym == XK_Down) {
      chord.keysym = XK_End;
      chord.control = true;
    } else {
      chord.control = true;
    }
  }
  // A terminal never gets a bare Ctrl+C (it would interrupt the running program) nor Ctrl+V. The
  // xterm family has no copy chord at all (Ctrl+Shift+C arrives as ^C too) and pastes PRIMARY
  // with Shift+Insert.
  if (front != FrontChords::editor && chord.control && (chord.keysym == XK_c || chord.keysym == XK_v)) {
    if (front == FrontChords::terminalWithoutCopy) {
      if (chord.keysym == XK_c) return std::nullopt;
      return Chord{XK_Insert, true};
    }
    chord.shift = true;
  }
  return chord;
}

std::optional<uint32_t> X11KeyTranslation::keysymForCodePoint(char32_t cp) {
  if (cp == '\n' || cp == '\r') return XK_Return;
  if (cp == '\t') return XK_Tab;
  if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) return std::nullopt;
  if (cp >= 0xd800 && cp <= 0xdfff) return std::nullopt;
  if (cp > 0x10ffff) return std::nullopt;
  if (cp < 0x100) return uint32_t(cp);  // Latin-1 keysyms equal their code points
  return 0x01000000u | uint32_t(cp);
}

X11KeyTranslation::FrontChords X11KeyTranslation::chordsForWindowClass(const QString& wmClass) {
  // Terminals without a Ctrl+Shift+C binding: the chord would reach the program as ^C.
  static const QSet<QString> withoutCopy = {
      "xterm", "uxterm", "rxvt", "urxvt", "rxvt-unicode", "st", "st-256color", "aterm", "eterm",
  };
  static const QSet<QString> terminals = {
      "gnome-terminal",
      "gnome-terminal-server",
      "konsole",
      "xfce4-terminal",
      "mate-terminal",
      "lxterminal",
      "qterminal",
      "terminator",
      "tilix",
      "alacritty",
      "kitty",
      "foot",
      "footclient",
      "org.wezfurlong.wezterm",
      "wezterm",
      "terminology",
      "sakura",
      "guake",
      "tilda",
      "cool-retro-term",
      "deepin-terminal",
      "org.gnome.console",
      "kgx",
      "org.gnome.terminal",
      "org.kde.konsole",
      "com.mitchellh.ghostty",
      "ghostty",
  };
  const QString name = wmClass.trimmed().toLower();
  if (withoutCopy.contains(name)) return FrontChords::terminalWithoutCopy;
  if (terminals.contains(name)) return FrontChords::terminal;
  return FrontChords::editor;
}

}  // namespace zq::platform
