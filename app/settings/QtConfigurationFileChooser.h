#pragma once

#include "app/settings/ConfigurationFileChooser.h"

namespace zq {

// The desktop's open and save dialogs, modal to the window that asks, for JSON files.
class QtConfigurationFileChooser final : public ConfigurationFileChooser {
 public:
  void chooseFileToImport(QWidget* parent, Done done) override;
  void chooseExportDestination(QWidget* parent, const QString& suggestedName, Done done) override;
};

}  // namespace zq
