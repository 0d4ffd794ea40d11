/*
 * Declares the title row with its State, its Actions and the per-tool Tool description. Static
 * functions turn a State into each Tool, so the rules can be checked without widgets.
 */
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace zq {

class IconButton;

// The review window's heading and its four tools: like, show or hide removed text, copy, close.
class ReviewTitleRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSpacing = 5;
  static constexpr int kTitlePixelSize = 13;
  static constexpr int kButtonSize = 20;
  static constexpr qreal kButtonOpacity = 0.85;

  // What the row shows; everything follows from these.
  struct State {
    QString title;
    bool isLiked = false;
    // Starts true, so a default State shows the strikethrough tool active and offers "Hide removed
    // text".
    bool showRemoved = true;
    bool didCopy = false;
    bool copyWhenReady = false;
    bool isApplying = false;
    bool isLoading = false;
    bool isOffline = false;
    bool finalTextEmpty = false;
  };
  struct Actions {
    std::function<void()> toggleLike;
    std::function<void()> toggleShowRemoved;
    std::function<void()> copy;
    std::function<void()> close;
  };
  // One tool as the state makes it.
  struct Tool {
    QString symbol;
    bool active = false;
    bool disabled = false;
    // An empty help makes setState leave the button's tooltip unchanged.
    QString help;
  };
  static Tool likeTool(const State& state);
  static Tool removedTool(const State& state);
  static Tool copyTool(const State& state);
  static Tool closeTool(const State& state);

  explicit ReviewTitleRow(Actions actions, QWidget* parent = nullptr);

  void setState(const State& state);
  QString shownTitle() const;
  IconButton* likeButton() const { return like_; }
  IconButton* removedButton() const { return removed_; }
  IconButton* copyButton() const { return copy_; }
  IconButton* closeButton() const { return close_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elideTitle();

  // title_ shows the elided text, while fullTitle_ keeps the whole title for eliding again.
  QLabel* title_ = nullptr;
  QString fullTitle_;
  IconButton* like_ = nullptr;
  IconButton* removed_ = nullptr;
  IconButton* copy_ = nullptr;
  IconButton* close_ = nullptr;
};

}  // namespace zq
