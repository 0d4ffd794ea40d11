#include "app/accessibility/AccessibilityAlert.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace zq {

namespace {

// A message box that can be closed without a choice. QMessageBox refuses Escape and the close
// button unless one of its buttons is the cancel one, and with only one button it takes that
// one for it; here closing is always its own answer.
class ClosableMessageBox final : public QMessageBox {
 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

}  // namespace

int AccessibilityAlert::runModal(const AccessibilityAlert& alert) {
  ClosableMessageBox box;
  box.setIcon(QMessageBox::Information);
  box.setText(alert.messageText);
  box.setInformativeText(alert.informativeText);
  QList<QAbstractButton*> added;
  for (const QString& title : alert.buttons) added << box.addButton(title, QMessageBox::AcceptRole);
  if (!added.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
  // We live in the tray: without this the alert could open behind the application in front.
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
  const qsizetype chosen = added.indexOf(box.clickedButton());
  return chosen < 0 ? kDismissed : int(chosen);
}

}  // namespace zq
