#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;

namespace zq {

// One numbered instruction of the practice walkthrough ("Highlight the section…", "Type the
// shortcut…", "Press Apply…"). The current row is drawn strongly, the others faded. A row may
// show the keys of a shortcut as small key caps that light up while the person holds them: a cap
// is lit when the row is active and `pressedKeys` holds its label exactly. The row keeps no state
// of its own; the owner sets new values as the walkthrough moves on.
class OnboardingStepRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTextPixelSize = 13;
  static constexpr int kSpacing = 4;
  static constexpr int kBadgeSide = 16;
  static constexpr int kCornerRadius = 3;
  // Key caps are this high and at least this wide; a longer label ("Super") widens its cap.
  static constexpr int kCapSide = 16;
  static constexpr int kCapLabelPadding = 3;
  static constexpr int kCapSpacing = 3;

  OnboardingStepRow(int number, const QString& text, std::optional<QStringList> shortcut, QWidget* parent = nullptr);

  void setActive(bool active);
  bool isActive() const { return active_; }
  void setPressedKeys(const QSet<QString>& keys);
  const QSet<QString>& pressedKeys() const { return pressedKeys_; }

  int number() const { return number_; }
  // The badge's text, from the localizable "%lld" format.
  QString numberText() const;
  bool hasKeyCaps() const { return keyCaps_ != nullptr; }
  // The caps' labels in order, and which of them are lit now.
  QStringList capLabels() const;
  QList<bool> litCaps() const;
  // The frame of each cap, in this widget's coordinates.
  QList<QRect> capGeometries() const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void refresh();

  int number_;
  std::optional<QStringList> shortcut_;
  bool active_ = false;
  QSet<QString> pressedKeys_;
  QWidget* badge_ = nullptr;
  QLabel* text_ = nullptr;
  QWidget* keyCaps_ = nullptr;
  QList<QWidget*> caps_;
};

}  // namespace zq
