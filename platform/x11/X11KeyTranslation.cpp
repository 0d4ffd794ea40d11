#include "platform/x11/X11KeyTranslation.h"

#include <QSet>

#include "platform/x11/KeyboardSynth.h"
#include "platform/x11/VirtualKeyTable.h"

// Keysym values only; no Xlib types come in with this header.
#include <X11/keysym.h>

namespace zq::platform {

namespace {

using Flag = KeyboardSynth::Flag;

bool isArrow(uint32_t keysym) {
  return keysym == XK_Left || keysym == XK_Right || keysym == XK_Up || keysym == XK_Down;
}

// Keys whose option variant moves or deletes by word, which is Ctrl on this desktop.
bool takesWordModifier(uint32_t keysym) { return isArrow(keysym) || keysym == XK_BackSpace || keysym == XK_Delete; }

}  // namespace

std::optional<X11KeyTranslation::Chord> X11KeyTranslation::translate(uint16_t keyCode, uint64_t flags,
                                                                     FrontChords front) {
  const std::optional<uint32_t> keysym = VirtualKeyTable::keysym(keyCode);
  if (!keysym) return std::nullopt;
  Chord chord;
  chord.keysym = *keysym;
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
