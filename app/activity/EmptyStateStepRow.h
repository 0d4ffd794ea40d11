#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

namespace zq {

class ActivityLabel;

// One numbered step of the empty page: its number, its instruction, optional key caps, and a
// click action when it has one. A disabled step is dimmed and ignores clicks.
class EmptyStateStepRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFontPixelSize = 13;
  static constexpr int kCapFontPixelSize = 11;
  static constexpr int kNumberWidth = 12;
  static constexpr int kSpacing = 10;
  static constexpr int kCapSpacing = 3;
  static constexpr int kCapSize = 16;
  static constexpr int kCapPadding = 3;
  static constexpr qreal kCapRadius = 3;
  static constexpr qreal kDisabledOpacity = 0.35;

  EmptyStateStepRow(const QString& number, const QString& text, const QStringList& shortcut, bool disabled,
                    std::function<void()> action, QWidget* parent = nullptr);

  bool isDisabled() const { return disabled_; }
  bool isClickable() const { return bool(action_) && !disabled_; }
  QString text() const;
  QStringList keyCaps() const { return shortcut_; }
  // What a click does.
  void click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool disabled_;
  std::function<void()> action_;
  QStringList shortcut_;
  ActivityLabel* text_ = nullptr;
};

}  // namespace zq
