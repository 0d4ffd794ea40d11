/*
 * Implements the chooser with QFileDialog. Each request builds a new dialog in open or save mode
 * and hands it to present(), which sets the JSON filter, opens the dialog window-modal without
 * blocking, and reports the chosen path once through `done`.
 */
#include "app/settings/QtConfigurationFileChooser.h"

#include <QFileDialog>

namespace zq {

namespace {

const QString kJsonFilter = QStringLiteral("JSON files (*.json)");
const QString kJsonSuffix = QStringLiteral("json");

// A dialog that does not block the loop and goes away once answered.
void present(QFileDialog* dialog, ConfigurationFileChooser::Done done) {
  // The dialog is deleted once it closes; the connection below uses the dialog as its context, so
  // it goes away with the dialog.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setNameFilter(kJsonFilter);
  // With a default suffix, a save name typed without an extension gets ".json".
  dialog->setDefaultSuffix(kJsonSuffix);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    const QStringList files = dialog->selectedFiles();
    // Rejected, or accepted with nothing selected, reports no path; only the first selected file
    // is ever used.
    if (result != QDialog::Accepted || files.isEmpty()) {
      done(std::nullopt);
    } else {
      done(files.first());
    }
  });
  // open() returns at once; the answer arrives later through finished.
  dialog->open();
}

}  // namespace

void QtConfigurationFileChooser::chooseFileToImport(QWidget* parent, Done done) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Import Configuration"));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  present(dialog, std::move(done));
}

void QtConfigurationFileChooser::chooseExportDestination(QWidget* parent, const QString& suggestedName, Done done) {
  auto* dialog = new QFileDialog(parent, QStringLiteral("Export Configuration"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // For example, a suggested name "config" preselects "config.json".
  dialog->selectFile(suggestedName + QLatin1Char('.') + kJsonSuffix);
  present(dialog, std::move(done));
}

}  // namespace zq
