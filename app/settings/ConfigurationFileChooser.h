#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace zq {

// Where the strategy window's import comes from and its export goes: the desktop's file dialogs
// in the application, paths handed in by tests. Each answer comes once, with no path when the
// person cancels.
class ConfigurationFileChooser {
 public:
  using Done = std::function<void(const std::optional<QString>& path)>;

  virtual ~ConfigurationFileChooser() = default;

  // One existing configuration file.
  virtual void chooseFileToImport(QWidget* parent, Done done) = 0;
  // Where to save, proposing `suggestedName` (without extension) as a configuration file.
  virtual void chooseExportDestination(QWidget* parent, const QString& suggestedName, Done done) = 0;
};

}  // namespace zq
