#pragma once

#include <QDateTime>
#include <QLocale>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/preferences/BundleIDConfiguration.h"
#include "app/preferences/ReadStrategy.h"
#include "app/preferences/WriteStrategy.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace zq {

// One configuration as a row of the strategy table: name, key (with a link mark for a web-site
// key), dates, the two strategy pickers with the description of an override, and the reset and
// remove buttons. It holds no state: it shows the configuration it was given and hands every
// choice to the window, which stores it and rebuilds the rows.
class BundleIDRowView : public QWidget {
  Q_OBJECT

 public:
  struct Callbacks {
    // No strategy: the person chose automatic, which clears the override.
    std::function<void(const std::optional<ReadStrategy>&)> onReadStrategyChanged;
    std::function<void(const std::optional<WriteStrategy>&)> onWriteStrategyChanged;
    std::function<void()> onResetToDefault;
    std::function<void()> onRemove;
  };

  static constexpr int kDescriptionMaxLines = 2;

  BundleIDRowView(const BundleIDConfiguration& configuration, Callbacks callbacks, QWidget* parent = nullptr);

  const BundleIDConfiguration& configuration() const { return configuration_; }
  bool isHighlighted() const { return highlighted_; }
  // A key for one web host inside an application: "identifier[host]".
  static bool isSiteKey(const QString& key);
  // The two dates in `locale`: the abbreviated date ("Dec 14, 2026", "14. Dez. 2026"), and the
  // abbreviated date with the short time of day.
  static QString discoveredText(const QDateTime& at, const QLocale& locale);
  static QString lastUsedText(const QDateTime& at, const QLocale& locale);

  QComboBox* readPicker() const { return readPicker_; }
  QComboBox* writePicker() const { return writePicker_; }
  // The description under a picker; null when no override is set.
  QLabel* readDescription() const { return readDescription_; }
  QLabel* writeDescription() const { return writeDescription_; }
  QLabel* linkMarker() const { return linkMarker_; }
  QToolButton* resetButton() const { return resetButton_; }
  QToolButton* removeButton() const { return removeButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* cell(QWidget* content, int contentWidth, Qt::Alignment alignment);

  BundleIDConfiguration configuration_;
  Callbacks callbacks_;
  bool highlighted_ = false;
  QComboBox* readPicker_ = nullptr;
  QComboBox* writePicker_ = nullptr;
  QLabel* readDescription_ = nullptr;
  QLabel* writeDescription_ = nullptr;
  QLabel* linkMarker_ = nullptr;
  QToolButton* resetButton_ = nullptr;
  QToolButton* removeButton_ = nullptr;
};

}  // namespace zq
