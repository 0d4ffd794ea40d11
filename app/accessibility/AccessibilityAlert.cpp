#include "app/accessibility/AccessibilityAlert.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace zq {

int AccessibilityAlert::runModal(const AccessibilityAlert& alert) {
  QMessageBox box;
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
  return chosen < 0 ? 0 : int(chosen);
}

}  // namespace zq
