#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <cstdint>

#include "app/actionmenu/KeyboardShortcut.h"

namespace zq {

// One of the five onboarding steps: its texts, button titles and the still shown when a step has
// no content of its own. The list is built afresh whenever it is needed, so step four always
// names the polish shortcut configured at that moment; every build carries new identifiers.
struct OnboardingStep {
  static constexpr int kCount = 5;

  QUuid id;
  QString title;
  QString body;
  QString linkTitle;
  QString primaryTitle;
  QString secondaryTitle;
  QUrl mediaURL;  // a still of our own resources ("qrc:"), never a remote address

  // Every field, in order; the first difference decides.
  bool operator==(const OnboardingStep&) const = default;

  // The five steps, step four's body naming `polishShortcut`.
  static QList<OnboardingStep> allSteps(const KeyboardShortcut& polishShortcut);
  // The polish shortcut when none is stored and the defaults have none either: Super+Shift+X.
  static KeyboardShortcut fallbackPolishShortcut();
};

// The labels drawn on key caps for the modifiers in `modifierFlags`, in this fixed order: Super
// (0x100000), Shift (0x20000), Alt (0x80000), Ctrl (0x40000). Other bits are ignored.
QStringList modifierKeyCapSymbols(uint64_t modifierFlags);

// How the polish shortcut is written for people on this desktop ("Super+Shift+X"): step four's
// body and the walkthrough's spoken name.
QString shortcutDisplayText(const KeyboardShortcut& shortcut);

// The key-cap labels of a shortcut: its modifiers' caps, then the key's label upper-cased. These
// are also what the panels publish as held "keys".
QStringList shortcutKeyCapLabels(const KeyboardShortcut& shortcut);

}  // namespace zq
