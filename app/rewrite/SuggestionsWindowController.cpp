#include "app/rewrite/SuggestionsWindowController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/desktop/BackgroundDrag.h"
#include "platform/desktop/Panels.h"
#include "platform/desktop/VirtualDesktops.h"

namespace zq {

const QString SuggestionsWindowController::kTitle = QStringLiteral("Zenquill Suggestions");

namespace {

// The rounded white hairline around the content, drawn over it and never in the way of a click.
class RoundedBorder final : public QWidget {
 public:
  explicit RoundedBorder(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("suggestionsBorder"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
      setGeometry(parentWidget()->rect());
      raise();
    }
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke(Qt::white);
    stroke.setAlphaF(SuggestionsWindowController::kBorderOpacity);
    painter.setPen(QPen(stroke, SuggestionsWindowController::kBorderWidth));
    const qreal inset = SuggestionsWindowController::kBorderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                            SuggestionsWindowController::kCornerRadius, SuggestionsWindowController::kCornerRadius);
  }
};

}  // namespace

QWidget* SuggestionsWindowController::make(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect,
                                           platform::VirtualDesktops* desktops) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  window->setObjectName(QStringLiteral("suggestionsWindow"));
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new SuggestionsView(suggestions, std::move(onSelect), window));
  new RoundedBorder(window);
  platform::Panels::recordManagedWindow(*window, kLevel, kCollectionBehavior);
  platform::BackgroundDrag::install(*window);
  if (desktops) desktops->showOnAllDesktops(*window);
  return window;
}

QWidget* SuggestionsWindowController::present(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect,
                                              platform::VirtualDesktops* desktops) {
  QWidget* window = make(suggestions, std::move(onSelect), desktops);
  window->adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Its content centred, given before the window exists: the window manager gets the position
    // with the window and maps it there, its title bar added above. (A frame position computed
    // before there is a frame would be off by the title bar.)
    QRect frame(QPoint(0, 0), window->size());
    frame.moveCenter(screen->availableGeometry().center());
    window->setGeometry(frame);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace zq
