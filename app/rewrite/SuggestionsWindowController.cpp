#include "app/rewrite/SuggestionsWindowController.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace zq {

const QString SuggestionsWindowController::kTitle = QStringLiteral("Zenquill Suggestions");

QWidget* SuggestionsWindowController::make(const QList<Suggestion>& suggestions, SuggestionsView::OnSelect onSelect) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new SuggestionsView(suggestions, std::move(onSelect), window));
  return window;
}

QWidget* SuggestionsWindowController::present(const QList<Suggestion>& suggestions,
                                              SuggestionsView::OnSelect onSelect) {
  QWidget* window = make(suggestions, std::move(onSelect));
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
