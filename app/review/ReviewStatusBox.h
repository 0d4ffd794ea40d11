#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/review/RewriteFailureKind.h"

class QLabel;

namespace zq {

class OfflineTryAgainButton;

// The notice above the diff: a failure message with an icon chosen by its kind, or, offline, the
// fixed offline notice with its try-again link. Amber fill, thin ink border, rounded corners.
class ReviewStatusBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPadding = 10;
  static constexpr int kIconSpacing = 6;
  static constexpr int kMessagePixelSize = 12;
  static constexpr int kMaxMessageLines = 2;
  static constexpr qreal kCornerRadius = 5;
  static const QString kOfflineHeading;  // "You’re offline"
  static const QString kOfflineText;     // "Check your connection to polish your writing."

  // The status icon's symbol for a kind (none counts as a warning triangle).
  static QString symbolFor(std::optional<RewriteFailureKind> kind);

  explicit ReviewStatusBox(std::function<void()> onTryAgain, QWidget* parent = nullptr);

  // A message with a kind other than offline; offline shows the fixed notice instead.
  void show(const QString& message, std::optional<RewriteFailureKind> kind);

  bool isOfflineForm() const { return offline_; }
  QString shownSymbol() const { return symbol_; }
  QString shownMessage() const;
  OfflineTryAgainButton* tryAgainButton() const { return tryAgain_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool offline_ = false;
  QString symbol_;
  QWidget* statusForm_ = nullptr;
  QWidget* offlineForm_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* message_ = nullptr;
  OfflineTryAgainButton* tryAgain_ = nullptr;
};

}  // namespace zq
