#pragma once

#include <QWidget>

namespace zq {

// The floating window of a submenu: holds one content widget and takes its size from it.
class SubmenuPanel : public QWidget {
  Q_OBJECT

 public:
  SubmenuPanel();
  // Replaces the content (the old one is released on a later turn).
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }
  // The content's fitting size.
  QSize fittingSize() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_ = nullptr;
};

}  // namespace zq
