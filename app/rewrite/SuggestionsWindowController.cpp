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
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace zq
