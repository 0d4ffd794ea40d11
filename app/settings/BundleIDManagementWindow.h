#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/settings/BundleIDManagementViewModel.h"
#include "app/settings/ConfigurationFileExchange.h"
#include "platform/foundation/SerialQueue.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zq {

class BundleIDRowView;
class ConfigurationFileChooser;

// The "BundleID Strategy Management" window's content: statistics, search, the sortable table of
// every configuration with its strategy pickers and row actions, import, export and the reset
// alert. Rows are rebuilt whenever the list, the sort or the search changes. Main thread only.
class BundleIDManagementWindow : public QWidget {
  Q_OBJECT

 public:
  static const QString kTitle;  // "BundleID Strategy Management"
  static constexpr int kMinimumContentWidth = 1250;
  static constexpr int kMinimumContentHeight = 600;
  static constexpr int kSearchFieldWidth = 200;

  BundleIDManagementWindow(BundleIDManagementViewModel::Services services, ConfigurationFileChooser& chooser,
                           QWidget* parent = nullptr);

  BundleIDManagementViewModel& viewModel() { return viewModel_; }
  // The rows the table shows: sorted, then filtered by the search text.
  std::vector<BundleIDConfiguration> filteredConfigurations() const;
  static bool matchesSearch(const BundleIDConfiguration& configuration, const QString& searchText);

  QLineEdit* searchField() const { return searchField_; }
  QPushButton* importButton() const { return importButton_; }
  QPushButton* exportButton() const { return exportButton_; }
  QLabel* totalLabel() const { return totalLabel_; }
  QLabel* overridesLabel() const { return overridesLabel_; }
  const std::vector<BundleIDRowView*>& rows() const { return rows_; }
  // The alert or failure message on screen, if any.
  QMessageBox* openMessage() const { return openMessage_; }
  const std::optional<QString>& bundleIdToReset() const { return bundleIdToReset_; }

  void startImport();
  void startExport();
  // Waits until the file chosen for an import has been read (its answer may still wait on the
  // main queue).
  void waitUntilImportRead() { readQueue_.waitUntilIdle(); }
  static constexpr char kReadQueueLabel[] = "com.zenquill.configurationImportRead";

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildTitleBar();
  QWidget* buildStatisticsBar();
  QWidget* buildHeaderRow();
  void rebuildRows();
  void confirmReset(const QString& bundleId);
  void importFrom(const QString& path);
  void importRead(const QString& path, const ConfigurationFileExchange::Outcome& outcome);
  void exportTo(const QString& path);
  void showFailure(const QString& title, const QString& text, const QString& reason);
  void present(QMessageBox* box);

  BundleIDManagementViewModel viewModel_;
  ConfigurationFileChooser& chooser_;
  std::optional<QString> bundleIdToReset_;
  QLineEdit* searchField_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
  QLabel* totalLabel_ = nullptr;
  QLabel* overridesLabel_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::vector<BundleIDRowView*> rows_;
  QPointer<QMessageBox> openMessage_;
  platform::Scheduler* scheduler_ = nullptr;
  // The chosen file is read here, never on the main thread: a slow or stuck file system must not
  // freeze the program. Last, so it finishes before the members an answer uses go away.
  platform::SerialQueue readQueue_{QString::fromLatin1(kReadQueueLabel)};
};

}  // namespace zq
