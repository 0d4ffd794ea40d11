#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QString>

#include "platform/foundation/NotificationCenter.h"

namespace zq::platform {
class Scheduler;
}

namespace zq {

// The editable plain-text field the practice steps of onboarding (and the feedback form) write
// in. The global polish shortcut reads and replaces its selection through the in-process
// accessibility adapter like any other application's field, so the field keeps the person's last
// non-empty selection and puts focus and that selection back whenever our own review overlay or a
// guided tooltip opens or closes ("PracticeOverlayWillShow", "PracticeOverlayDidHide") and when
// the rewrite controller brings this window back ("PracticeRestoreSelection").
//
// The owner binds its text both ways: setText() from the owner (keeps the person's selection when
// it still fits), textEdited() for every change the person makes. All ranges are UTF-16 code units
// of toPlainText(), the units of the accessibility ranges. Main thread only.
class OnboardingPracticeTextView : public QPlainTextEdit {
  Q_OBJECT

 public:
  struct SelectionRange {
    int location = 0;
    int length = 0;
    int end() const { return location + length; }
    bool operator==(const SelectionRange&) const = default;
  };

  static constexpr int kFontPixelSize = 13;
  static constexpr int kTextInset = 5;

  OnboardingPracticeTextView(platform::Scheduler& scheduler, platform::NotificationCenter& notifications,
                             QWidget* parent = nullptr);

  // Replaces the content when it differs (not reported through textEdited), putting the current
  // selection back when it still fits the new text.
  void setText(const QString& text);
  QString text() const { return toPlainText(); }
  // Applied to the text when given; the desktop's text colour otherwise.
  void setTextColor(const QColor& colour);
  // A counter the owner raises to ask for keyboard focus once per new value: on a later turn of
  // the main loop the field takes focus and puts the caret after the last character. While the
  // field is not on screen the value stays unhonoured and is tried again at the next setter call
  // or when the field is shown.
  void setFocusToken(int token);
  int focusToken() const { return focusToken_; }
  // The token last honoured (0 at start, so a token of 0 never moves focus).
  int lastFocusToken() const { return lastFocusToken_; }
  // The last non-empty selection seen; location 0, length 0 before any.
  SelectionRange lastSelectedRange() const { return lastSelectedRange_; }
  SelectionRange selectedRange() const;

 Q_SIGNALS:
  // Every change the person makes, with the whole text.
  void textEdited(const QString& text);
  // Every change of the selection: whether it is now non-empty.
  void selectionPresenceChanged(bool hasSelection);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // What the owner's updates do after applying their value.
  void scheduleFocusIfWanted();
  void focusFromToken(int token);
  void restoreFocusAndSelection();
  void onSelectionMoved();
  void selectRange(const SelectionRange& range);
  bool isOnScreen() const;

  platform::Scheduler& scheduler_;
  std::vector<platform::NotificationCenter::Token> observers_;
  int focusToken_ = 0;
  int lastFocusToken_ = 0;
  SelectionRange lastSelectedRange_;
  SelectionRange reportedRange_;
  bool settingText_ = false;
};

}  // namespace zq
