/*
 * Builds the strategy-management window as one column: a title bar with Import and Export buttons,
 * a statistics and search bar, then a scrolling table of a header row and one row view per
 * configuration. Rows never change data themselves; each row's callbacks call the view model by
 * bundle ID. The view model's configurationsChanged and sortChanged signals, and every search
 * edit, run rebuildRows, which recreates all rows. Import reads the chosen file on readQueue_ and
 * passes the outcome back through the scheduler to importRead, while export writes text captured
 * when the button is clicked. Alerts and failures go through present, which tracks the one on
 * screen in openMessage_.
 */
#include "app/settings/BundleIDManagementWindow.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/settings/BundleIDRowView.h"
#include "app/settings/ConfigurationFileChooser.h"
#include "app/settings/ConfigurationFileExchange.h"
#include "app/settings/SortableHeader.h"
#include "app/settings/StrategyTableLayout.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"
#include "platform/foundation/LogLine.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// Also used by the controller as the window title, so the title bar label and the title shown by
// the system always match.
const QString BundleIDManagementWindow::kTitle = QStringLiteral("BundleID Strategy Management");

namespace {

constexpr int kTitleFontSize = 17;
constexpr int kSubheadlineSize = 11;
constexpr int kHeadlineSize = 13;
constexpr int kButtonSpacing = 12;
constexpr int kButtonSymbolSize = 14;
constexpr int kDefaultPadding = 16;
constexpr int kStatisticsVerticalPadding = 8;
constexpr int kStatisticsSpacing = 4;
constexpr int kSearchSymbolSize = 14;
// Sets the header background's alpha to 0.8 rather than scaling it, so rows scrolled under the
// header show through faintly.
constexpr qreal kHeaderBackgroundOpacity = 0.8;
// Radius and alpha of the rounded one-pixel border drawn by paintEvent.
constexpr qreal kBorderCornerRadius = 10;
constexpr qreal kBorderOpacity = 0.15;

// Plain horizontal rule in the secondary colour at half opacity, resolved against the rule's own
// palette; placed between the bars and after every table row.
QFrame* divider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  QPalette palette = line->palette();
  palette.setColor(QPalette::WindowText, SystemColors::secondary().withOpacity(0.5).resolve(palette));
  line->setPalette(palette);
  return line;
}

// The symbol is drawn at twice the button's icon size with a ratio of 2.0 and then shown at 14 ×
// 14, which keeps it sharp on high-density screens; its colour is resolved from the window palette
// passed in.
QPushButton* symbolButton(const QString& title, const QString& symbol, const QPalette& palette) {
  auto* button = new QPushButton(title);
  button->setIcon(QIcon(symbolImage(symbol, kButtonSymbolSize * 2, SystemColors::primary().resolve(palette), 2.0)));
  button->setIconSize(QSize(kButtonSymbolSize, kButtonSymbolSize));
  return button;
}

// Gives header cells the same horizontal padding and the same StrategyTableLayout::cellWidth as
// BundleIDRowView::cell, which keeps every header above its column. A contentWidth of 0 sets no
// fixed width, so that cell takes whatever width is left.
QWidget* headerCell(QWidget* content, int contentWidth, Qt::Alignment alignment) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(StrategyTableLayout::kCellHorizontalPadding, StrategyTableLayout::kHeaderVerticalPadding,
                             StrategyTableLayout::kCellHorizontalPadding, StrategyTableLayout::kHeaderVerticalPadding);
  layout->addWidget(content, 1, alignment);
  if (contentWidth > 0) box->setFixedWidth(StrategyTableLayout::cellWidth(contentWidth));
  return box;
}

// Title for the columns that cannot be sorted.
QLabel* headline(const QString& text) {
  auto* label = new QLabel(text);
  label->setFont(SystemFont::ofSize(kHeadlineSize, QFont::DemiBold));
  return label;
}

}  // namespace

BundleIDManagementWindow::BundleIDManagementWindow(BundleIDManagementViewModel::Services services,
                                                   ConfigurationFileChooser& chooser, QWidget* parent)
    : QWidget(parent), viewModel_(services), chooser_(chooser), scheduler_(services.scheduler) {
  // The bars must be built before the connections and the first rebuildRows below, because those
  // use searchField_, totalLabel_, overridesLabel_ and rowsLayout_ created by the builders.
  setMinimumSize(kMinimumContentWidth, kMinimumContentHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildTitleBar());
  column->addWidget(divider());
  column->addWidget(buildStatisticsBar());
  column->addWidget(divider());

  // The vertical scroll bar is always shown, so the width left for the fixed-width columns stays
  // the same whether or not the rows overflow; the table never scrolls sideways.
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("strategyTable"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The header row sits inside the scrolled widget, so it scrolls together with the rows.
  auto* table = new QWidget;
  auto* tableColumn = new QVBoxLayout(table);
  tableColumn->setContentsMargins(0, 0, 0, 0);
  tableColumn->setSpacing(0);
  tableColumn->addWidget(buildHeaderRow());
  tableColumn->addWidget(divider());
  auto* rowsBox = new QWidget;
  rowsLayout_ = new QVBoxLayout(rowsBox);
  rowsLayout_->setContentsMargins(0, 0, 0, 0);
  rowsLayout_->setSpacing(0);
  tableColumn->addWidget(rowsBox);
  // Stretch after the rows keeps a short list packed at the top instead of spread over the view.
  tableColumn->addStretch(1);
  scroll->setWidget(table);
  column->addWidget(scroll, 1);

  // Any change to the stored list, including ones made through a row's callbacks, reaches the
  // screen only through this rebuild.
  connect(&viewModel_, &BundleIDManagementViewModel::configurationsChanged, this,
          &BundleIDManagementWindow::rebuildRows);
  connect(&viewModel_, &BundleIDManagementViewModel::sortChanged, this, &BundleIDManagementWindow::rebuildRows);
  // textChanged fires on every keystroke; its text argument is dropped, and rebuildRows reads the
  // field again through filteredConfigurations.
  connect(searchField_, &QLineEdit::textChanged, this, &BundleIDManagementWindow::rebuildRows);
  // Fills the table once, since no signal has fired yet.
  rebuildRows();
}

QWidget* BundleIDManagementWindow::buildTitleBar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(kDefaultPadding, kDefaultPadding, kDefaultPadding, kDefaultPadding);
  auto* title = new QLabel(kTitle);
  title->setFont(SystemFont::ofSize(kTitleFontSize, QFont::DemiBold));
  row->addWidget(title);
  row->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(kButtonSpacing);
  // Both icons are tinted with the primary colour of the window's palette as it is at build time.
  importButton_ = symbolButton(QStringLiteral("Import"), QStringLiteral("square.and.arrow.down"), palette());
  exportButton_ = symbolButton(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), palette());
  connect(importButton_, &QPushButton::clicked, this, &BundleIDManagementWindow::startImport);
  connect(exportButton_, &QPushButton::clicked, this, &BundleIDManagementWindow::startExport);
  buttons->addWidget(importButton_);
  buttons->addWidget(exportButton_);
  row->addLayout(buttons);
  return bar;
}

// Creates the two statistics labels and the search field, which the rest of the window uses after
// construction.
QWidget* BundleIDManagementWindow::buildStatisticsBar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(kDefaultPadding, kStatisticsVerticalPadding, kDefaultPadding, kStatisticsVerticalPadding);
  auto* statistics = new QVBoxLayout;
  statistics->setSpacing(kStatisticsSpacing);
  totalLabel_ = new QLabel;
  overridesLabel_ = new QLabel;
  totalLabel_->setFont(SystemFont::ofSize(kSubheadlineSize));
  overridesLabel_->setFont(SystemFont::ofSize(kSubheadlineSize));
  QPalette secondary = overridesLabel_->palette();
  secondary.setColor(QPalette::WindowText, SystemColors::secondary().resolve(secondary));
  overridesLabel_->setPalette(secondary);
  statistics->addWidget(totalLabel_);
  statistics->addWidget(overridesLabel_);
  row->addLayout(statistics);
  row->addStretch(1);
  auto* magnifier = new QLabel;
  // The magnifier is drawn for the device pixel ratio the window has when it is built.
  magnifier->setPixmap(symbolImage(QStringLiteral("magnifyingglass"), kSearchSymbolSize,
                                   SystemColors::secondary().resolve(palette()), devicePixelRatioF()));
  row->addWidget(magnifier);
  searchField_ = new QLineEdit;
  searchField_->setPlaceholderText(QStringLiteral("Search applications..."));
  searchField_->setFixedWidth(kSearchFieldWidth);
  row->addWidget(searchField_);
  return bar;
}

// Four sortable headers share viewModel_, and three plain headlines cover the columns that cannot
// be sorted. Application has no fixed width and stretch 1, so it takes the width left after the
// fixed columns.
QWidget* BundleIDManagementWindow::buildHeaderRow() {
  auto* header = new QWidget;
  header->setObjectName(QStringLiteral("strategyTableHeader"));
  header->setAutoFillBackground(true);
  QPalette palette = header->palette();
  QColor background = palette.color(QPalette::Window);
  background.setAlphaF(kHeaderBackgroundOpacity);
  palette.setColor(QPalette::Window, background);
  header->setPalette(palette);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  const Qt::Alignment leading = Qt::AlignLeft | Qt::AlignVCenter;
  row->addWidget(
      headerCell(new SortableHeader(QStringLiteral("Application"), SortColumn::application, viewModel_), 0, leading),
      1);
  row->addWidget(headerCell(new SortableHeader(QStringLiteral("BundleID"), SortColumn::bundleId, viewModel_),
                            StrategyTableLayout::kBundleIdWidth, leading));
  row->addWidget(headerCell(new SortableHeader(QStringLiteral("Discovered"), SortColumn::discovered, viewModel_),
                            StrategyTableLayout::kDateWidth, leading));
  row->addWidget(headerCell(new SortableHeader(QStringLiteral("Last Used"), SortColumn::lastUsed, viewModel_),
                            StrategyTableLayout::kDateWidth, leading));
  row->addWidget(headerCell(headline(QStringLiteral("Read Strategy")), StrategyTableLayout::kStrategyWidth, leading));
  row->addWidget(headerCell(headline(QStringLiteral("Write Strategy")), StrategyTableLayout::kStrategyWidth, leading));
  row->addWidget(headerCell(headline(QStringLiteral("Actions")), StrategyTableLayout::kActionsWidth, Qt::AlignCenter));
  return header;
}

// An empty search keeps every configuration; otherwise either the app name or the bundle ID must
// contain the text, ignoring case, so searching "not" keeps an app named "Notes".
bool BundleIDManagementWindow::matchesSearch(const BundleIDConfiguration& configuration, const QString& searchText) {
  if (searchText.isEmpty()) return true;
  return configuration.appName.contains(searchText, Qt::CaseInsensitive) ||
         configuration.bundleId.contains(searchText, Qt::CaseInsensitive);
}

// Keeps the view model's sort order and copies each kept configuration into the returned vector.
std::vector<BundleIDConfiguration> BundleIDManagementWindow::filteredConfigurations() const {
  std::vector<BundleIDConfiguration> shown;
  const QString searchText = searchField_->text();
  for (const BundleIDConfiguration& configuration : viewModel_.sortedConfigurations()) {
    if (matchesSearch(configuration, searchText)) shown.push_back(configuration);
  }
  return shown;
}

void BundleIDManagementWindow::rebuildRows() {
  // The counts cover every stored configuration, not only the rows the search leaves visible.
  totalLabel_->setText(QStringLiteral("Total discovered: %1").arg(viewModel_.configurations().size()));
  overridesLabel_->setText(QStringLiteral("With overrides: %1").arg(viewModel_.overrideCount()));
  // A plain stack, built anew: the list is small and every change may reorder it.
  while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
    // deleteLater defers destruction to the event loop, so a row whose own picker or button
    // started this rebuild is not destroyed while its signal is still being delivered.
    if (QWidget* widget = item->widget()) widget->deleteLater();
    // takeAt hands the layout item to the caller; deleting it frees only the item, while its
    // widget, row or divider, is deleted later.
    delete item;
  }
  // rows_ still points at the widgets just scheduled for deletion, so it is emptied before new
  // rows are added.
  rows_.clear();
  for (const BundleIDConfiguration& configuration : filteredConfigurations()) {
    // Only the bundle ID is captured, by value, so the callbacks outlive the temporary vector and
    // always act on the entry with that key.
    const QString key = configuration.bundleId;
    BundleIDRowView::Callbacks callbacks;
    callbacks.onReadStrategyChanged = [this, key](const std::optional<ReadStrategy>& strategy) {
      viewModel_.updateReadStrategy(key, strategy);
    };
    callbacks.onWriteStrategyChanged = [this, key](const std::optional<WriteStrategy>& strategy) {
      viewModel_.updateWriteStrategy(key, strategy);
    };
    // Reset asks first through an alert, while removal below acts at once.
    callbacks.onResetToDefault = [this, key] { confirmReset(key); };
    callbacks.onRemove = [this, key] { viewModel_.removeConfiguration(key); };
    // The row has no parent until addWidget places it inside rowsBox, which then owns it.
    auto* row = new BundleIDRowView(configuration, std::move(callbacks));
    rows_.push_back(row);
    rowsLayout_->addWidget(row);
    // A divider follows every row, including the last.
    rowsLayout_->addWidget(divider());
  }
}

// With WA_DeleteOnClose the box frees itself once dismissed, and openMessage_, a QPointer, then
// reads null. Window-modal blocks only this window, and open() returns at once, so answers arrive
// through signals.
void BundleIDManagementWindow::present(QMessageBox* box) {
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  openMessage_ = box;
  box->open();
}

// The bundle ID waits in bundleIdToReset_ until the alert is answered; the alert's handler reads
// it from there.
void BundleIDManagementWindow::confirmReset(const QString& bundleId) {
  bundleIdToReset_ = bundleId;
  auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Reset to Default"),
                                QStringLiteral("Reset to Default"), QMessageBox::NoButton, this);
  alert->setInformativeText(
      QStringLiteral("This will remove all strategy overrides for this application, returning it to automatic "
                     "detection."));
  alert->addButton(QMessageBox::Cancel);
  // The Reset button's pointer is kept so the handler can tell it apart from Cancel.
  QPushButton* reset = alert->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
  alert->setDefaultButton(QMessageBox::Cancel);
  // Only Reset acts: it resets the waiting bundle ID through the view model and then clears it.
  connect(alert, &QMessageBox::buttonClicked, this, [this, reset](QAbstractButton* clicked) {
    if (clicked != reset) return;
    if (bundleIdToReset_) viewModel_.resetToDefault(*bundleIdToReset_);
    bundleIdToReset_.reset();
  });
  present(alert);
}

// weak turns null if the window is destroyed before the chooser answers, and a cancelled choice
// arrives as no path; either way nothing is imported.
void BundleIDManagementWindow::startImport() {
  QPointer<BundleIDManagementWindow> weak(this);
  chooser_.chooseFileToImport(this, [weak](const std::optional<QString>& path) {
    if (weak && path) weak->importFrom(*path);
  });
}

void BundleIDManagementWindow::startExport() {
  // The export holds the configuration as it is when the person asks for it.
  const std::optional<QString> text = viewModel_.exportConfiguration();
  QPointer<BundleIDManagementWindow> weak(this);
  chooser_.chooseExportDestination(
      this, ConfigurationFileExchange::kDefaultExportName, [weak, text](const std::optional<QString>& path) {
        if (!weak || !path) return;
        // The file is written synchronously inside the chooser's callback; success is only logged,
        // while failure is logged and shown with the chosen file's name.
        const ConfigurationFileExchange::Outcome outcome = ConfigurationFileExchange::exportTo(*path, text);
        if (outcome.ok()) {
          logLine("Export successful");
          return;
        }
        logLine(QStringLiteral("Export failed: ") + outcome.error);
        weak->showFailure(
            QStringLiteral("Export Failed"),
            QStringLiteral("The configuration could not be saved as “%1”.").arg(QFileInfo(*path).fileName()),
            outcome.error);
      });
}

// The background task holds only the path, the scheduler pointer and weak, so it never touches the
// window directly; weak is checked only in the task sent back to the scheduler.
void BundleIDManagementWindow::importFrom(const QString& path) {
  QPointer<BundleIDManagementWindow> weak(this);
  platform::Scheduler* scheduler = scheduler_;
  readQueue_.async([weak, path, scheduler] {
    ConfigurationFileExchange::Outcome outcome = ConfigurationFileExchange::readImport(path);
    // The outcome is moved into the task sent back, so importRead sees exactly what the read
    // produced.
    scheduler->async([weak, path, outcome = std::move(outcome)] {
      if (weak) weak->importRead(path, outcome);
    });
  });
}

// Two failures share one message: the file could not be read, or the view model rejected its text
// and filled reason. On success the view model reloads its configurations.
void BundleIDManagementWindow::importRead(const QString& path, const ConfigurationFileExchange::Outcome& outcome) {
  const QString fileName = QFileInfo(path).fileName();
  const QString text = QStringLiteral("“%1” could not be imported.").arg(fileName);
  if (!outcome.ok()) {
    logLine(QStringLiteral("Failed to import configuration: ") + outcome.error);
    showFailure(QStringLiteral("Import Failed"), text, outcome.error);
    return;
  }
  QString reason;
  if (!viewModel_.importConfiguration(*outcome.text, &reason)) {
    logLine(QStringLiteral("Failed to import configuration: ") + reason);
    showFailure(QStringLiteral("Import Failed"), text, reason);
    return;
  }
  viewModel_.loadConfigurations();
}

// A single OK button, with the detailed reason as informative text.
void BundleIDManagementWindow::showFailure(const QString& title, const QString& text, const QString& reason) {
  auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
  box->setInformativeText(reason);
  present(box);
}

void BundleIDManagementWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The whole rectangle is filled with the window colour first, because the border is drawn only
  // as an outline.
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setRenderHint(QPainter::Antialiasing);
  QColor stroke(Qt::white);
  stroke.setAlphaF(kBorderOpacity);
  painter.setPen(QPen(stroke, 1));
  // Shrinking the rectangle by half a pixel centres the one-pixel pen on whole pixels, so the
  // antialiased edge stays crisp.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBorderCornerRadius, kBorderCornerRadius);
}

}  // namespace zq
