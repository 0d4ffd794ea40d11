/*
 * Declares the bottom action row together with pure rules that map a State to button visibility,
 * labels and enabled state, so those rules can be checked without a widget. Callers fill State and
 * Actions; setState applies the rules to the buttons, which the accessors expose.
 */
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace zq {

class StyledButton;

// The bottom row of the review window: the writing-style and traits menu buttons, then either
// "Try again" (after a retryable failure) or "Refresh" and "Apply".
class ReviewActionBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 5;
  static constexpr int kSpacerMinimum = 80;
  static constexpr int kChevronPixelSize = 10;
  static constexpr qreal kProminentCornerRadius = 5;
  static const QString kWritingStyleHelp;  // "Select your professional writing context"
  static const QString kTraitsHelp;        // "Select writing traits to analyze"

  struct State {
    QString writingStyleLabel;
    QString traitsLabel;
    bool writingStyleOpen = false;
    bool traitsOpen = false;
    bool isRetryableStatus = false;
    bool isOffline = false;
    bool isApplying = false;
    bool applyQueued = false;
    bool applyFailed = false;
  };
  struct Actions {
    std::function<void()> toggleWritingStyleMenu;
    std::function<void()> toggleTraitsMenu;
    std::function<void()> tryAgain;
    std::function<void()> refresh;
    std::function<void()> apply;
  };

  // Try again replaces Refresh and Apply only for a retryable status while online. Offline,
  // Refresh and Apply stay visible but disabled.
  static bool showsTryAgain(const State& state) { return state.isRetryableStatus && !state.isOffline; }
  static QString applyLabel(const State& state);
  // A queued apply keeps Apply disabled and labelled "Applying..." while Refresh stays enabled, as
  // long as nothing is applying and the window is online.
  static bool applyEnabled(const State& state) { return !state.isApplying && !state.applyQueued && !state.isOffline; }
  static bool refreshEnabled(const State& state) { return !state.isApplying && !state.isOffline; }

  explicit ReviewActionBar(Actions actions, QWidget* parent = nullptr);

  void setState(const State& state);

  StyledButton* writingStyleButton() const { return writingStyle_; }
  StyledButton* traitsButton() const { return traits_; }
  StyledButton* tryAgainButton() const { return tryAgain_; }
  StyledButton* refreshButton() const { return refresh_; }
  StyledButton* applyButton() const { return apply_; }

 private:
  StyledButton* writingStyle_ = nullptr;
  StyledButton* traits_ = nullptr;
  StyledButton* tryAgain_ = nullptr;
  StyledButton* refresh_ = nullptr;
  StyledButton* apply_ = nullptr;
};

}  // namespace zq
