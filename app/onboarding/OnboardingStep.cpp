/*
 * Builds the five onboarding steps from a fixed table of texts. Each step gets a fresh identifier,
 * the shared Continue and Back titles and a still numbered from one, and step four's body names
 * the given polish shortcut. The free functions turn a shortcut into the text people read and into
 * key-cap labels: modifiers in a fixed order, then the key upper-cased.
 */
#include "app/onboarding/OnboardingStep.h"

namespace zq {

namespace {

const QString kContinue = QStringLiteral("Continue");
const QString kBack = QStringLiteral("Back");

// Step numbers start at one, so index 0 gives the still named onboarding-step-1.png.
QUrl stillOfStep(int step) { return QUrl(QStringLiteral("qrc:/zenquill/images/onboarding-step-%1.png").arg(step)); }

}  // namespace

KeyboardShortcut OnboardingStep::fallbackPolishShortcut() {
  // kCommand is the flag that modifierKeyCapSymbols labels Super.
  return KeyboardShortcut{7, KeyboardShortcut::kCommand | KeyboardShortcut::kShift, QStringLiteral("X")};
}

QList<OnboardingStep> OnboardingStep::allSteps(const KeyboardShortcut& polishShortcut) {
  struct Texts {
    const char16_t* title;
    QString body;
    const char16_t* link;
  };
  // Step four's body is built at call time from polishShortcut, so a shortcut changed since the
  // last build shows up in the next list.
  const QList<Texts> texts = {
      {u"Polish Highlighted Text Anywhere You Write",
       QStringLiteral("Instantly polish your writing in any app and stay in the flow."), u"See how it works"},
      {u"Let Zenquill Edit Your Text", QStringLiteral("Allow Zenquill to read and edit your highlighted text."),
       u"Grant Access"},
      {u"Check Your Setup", QStringLiteral("Follow the steps to make sure everything works."), u"See more details"},
      {u"Try Your First Polish",
       QStringLiteral("Highlight the text and type ") + shortcutDisplayText(polishShortcut) +
           QStringLiteral(" to see your first polish."),
       u"See more info"},
      {u"Congrats, You\u2019re Ready to Polish Your Writing",
       QStringLiteral("Start polishing in Gmail, Notes, Word, and everywhere else you write."), u"See more info"},
  };
  QList<OnboardingStep> steps;
  // The list has one step per row of the table: five rows here, matching kCount.
  for (int index = 0; index < texts.size(); ++index) {
    const Texts& t = texts[index];
    // createUuid gives each step a new id on every call, so steps from two builds differ under
    // operator== even when all their texts match.
    steps.append(OnboardingStep{QUuid::createUuid(), QString::fromUtf16(t.title), t.body, QString::fromUtf16(t.link),
                                kContinue, kBack, stillOfStep(index + 1)});
  }
  return steps;
}

QStringList modifierKeyCapSymbols(uint64_t modifierFlags) {
  // The table fixes the order, not the bit values: kShift together with kControl gives Shift,
  // Ctrl.
  static const std::pair<uint64_t, const char*> kOrder[] = {
      {KeyboardShortcut::kCommand, "Super"},
      {KeyboardShortcut::kShift, "Shift"},
      {KeyboardShortcut::kOption, "Alt"},
      {KeyboardShortcut::kControl, "Ctrl"},
  };
  QStringList symbols;
  for (const auto& [flag, label] : kOrder) {
    if (modifierFlags & flag) symbols << QString::fromLatin1(label);
  }
  return symbols;
}

QString shortcutDisplayText(const KeyboardShortcut& shortcut) { return shortcut.linuxLabel(); }

QStringList shortcutKeyCapLabels(const KeyboardShortcut& shortcut) {
  // Modifiers come first and the key last, so a key shown as x ends the list as X.
  return modifierKeyCapSymbols(shortcut.modifiers) << shortcut.keyDisplayName().toUpper();
}

}  // namespace zq
