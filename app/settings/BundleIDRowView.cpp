/*
 * Builds one table row for a configuration: the app name, the bundle ID elided in the middle with
 * a link mark for site keys, two dates, read and write strategy pickers, and reset and remove
 * buttons. Each cell uses the same padding and StrategyTableLayout widths as the window's header,
 * so the columns line up. The row never edits its configuration; choices leave through Callbacks,
 * and the window stores them and builds a new row. Rows with overrides are painted with a faint
 * accent tint.
 */
#include "app/settings/BundleIDRowView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/settings/BundleIDManagementViewModel.h"
#include "app/settings/StrategyLabels.h"
#include "app/settings/StrategyTableLayout.h"
#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

constexpr int kNameFontSize = 13;
constexpr int kKeyFontSize = 12;
constexpr int kDateFontSize = 11;
constexpr int kDescriptionFontSize = 10;
constexpr int kLinkSymbolSize = 10;
constexpr int kActionSymbolSize = 12;
constexpr int kKeySpacing = 4;
constexpr int kStrategySpacing = 2;
constexpr int kActionSpacing = 8;
constexpr qreal kHighlightOpacity = 0.1;
const QColor kLinkColour(0, 122, 255);
const QColor kRemoveColour(255, 59, 48);
// The locale's long date without its weekday, with the month's short name: the abbreviated date
// ("MMM d, yyyy" in the United States, "d. MMM yyyy" in Germany), which Qt has no style for.
QString abbreviatedDateFormat(const QLocale& locale) {
  // Static, so the pattern is compiled once. It removes "dddd" with an optional comma or period
  // and the spaces after it, so "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" and then, below, "MMM
  // d, yyyy".
  static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
  QString format = locale.dateFormat(QLocale::LongFormat);
  format.remove(weekday);
  format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
  // Removes any space left at either end after the weekday is cut.
  return format.trimmed();
}

void setSecondary(QLabel* label) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, SystemColors::secondary().resolve(palette));
  label->setPalette(palette);
}

// `text` wrapped to `width`, cut to `maxLines` lines with an ellipsis at the end of the last.
QString wrappedToLines(const QString& text, const QFont& font, int width, int maxLines) {
  // Full lines are laid out until maxLines − 1 are filled; the next line is not measured, but its
  // start is recorded and all remaining text is elided into it. With maxLines 2, a text needing
  // three lines keeps line one and squeezes the rest into line two with an ellipsis; a text that
  // fits in one line gets no ellipsis.
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList lines;
  int lastStart = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (int(lines.size()) == maxLines - 1) {
      lastStart = line.textStart();
      lines << QString();
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  // Only the placeholder line can be empty at this count, because full lines stop at maxLines − 1;
  // with maxLines 1 the whole text becomes one elided line.
  if (int(lines.size()) == maxLines && lines.last().isEmpty()) {
    lines.last() = QFontMetrics(font).elidedText(text.mid(lastStart).trimmed(), Qt::ElideRight, width);
  }
  return lines.join(QLatin1Char('\n'));
}

QLabel* descriptionLabel(const QString& text) {
  auto* label = new QLabel;
  const QFont font = SystemFont::ofSize(kDescriptionFontSize);
  label->setFont(font);
  label->setText(
      wrappedToLines(text, font, StrategyTableLayout::kStrategyWidth, BundleIDRowView::kDescriptionMaxLines));
  // The tooltip holds the full description, because the label may be cut.
  label->setToolTip(text);
  setSecondary(label);
  return label;
}

template <typename Strategy>
QWidget* strategyCell(const std::array<Strategy, 5>& all, const std::optional<Strategy>& current, QComboBox*& picker,
                      QLabel*& description, std::function<void(const std::optional<Strategy>&)> changed) {
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kStrategySpacing);
  picker = new QComboBox;
  picker->setFixedWidth(StrategyTableLayout::kPickerWidth);
  for (Strategy strategy : all) picker->addItem(StrategyLabels::name(strategy));
  // No override is shown as automatic.
  const Strategy shown = current.value_or(Strategy::automatic);
  picker->setCurrentIndex(int(std::find(all.begin(), all.end(), shown) - all.begin()));
  // The row changes nothing itself: the choice is shown once the window stored it and rebuilt.
  QObject::connect(picker, &QComboBox::activated, picker, [all, changed = std::move(changed)](int index) {
    if (index < 0 || index >= int(all.size()) || !changed) return;
    const Strategy chosen = all[size_t(index)];
    changed(chosen == Strategy::automatic ? std::nullopt : std::optional<Strategy>(chosen));
  });
  column->addWidget(picker, 0, Qt::AlignLeft);
  // A description appears only under an explicit override; otherwise description is not assigned.
  if (current) {
    description = descriptionLabel(StrategyLabels::description(*current));
    column->addWidget(description);
  }
  return box;
}

QToolButton* actionButton(const QString& symbol, const QColor& colour, const QString& help) {
  auto* button = new QToolButton;
  button->setAutoRaise(true);
  // Drawn at 24 with a ratio of 2.0 and shown at 16 × 16.
  button->setIcon(QIcon(symbolImage(symbol, kActionSymbolSize * 2, colour, 2.0)));
  button->setIconSize(QSize(kActionSymbolSize + 4, kActionSymbolSize + 4));
  button->setToolTip(help);
  return button;
}

}  // namespace

// Converted to local time first, so the date shown is the one in the user's time zone.
QString BundleIDRowView::discoveredText(const QDateTime& at, const QLocale& locale) {
  return locale.toString(at.toLocalTime().date(), abbreviatedDateFormat(locale));
}

QString BundleIDRowView::lastUsedText(const QDateTime& at, const QLocale& locale) {
  // Hours and minutes: some locales' short time format still carries seconds.
  QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
  // Removing ":ss" turns a format such as "h:mm:ss AP" into "h:mm AP", so the result reads "MMM d,
  // yyyy, h:mm AP" in a United States locale.
  timeFormat.remove(QStringLiteral(":ss"));
  const QDateTime local = at.toLocalTime();
  return discoveredText(at, locale) + QStringLiteral(", ") + locale.toString(local.time(), timeFormat);
}

// Any key containing both brackets counts, wherever they are and in any order.
bool BundleIDRowView::isSiteKey(const QString& key) {
  return key.contains(QLatin1Char('[')) && key.contains(QLatin1Char(']'));
}

// highlighted_ is fixed here; a row never updates itself, because the window replaces it on every
// change.
BundleIDRowView::BundleIDRowView(const BundleIDConfiguration& configuration, Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      configuration_(configuration),
      callbacks_(std::move(callbacks)),
      highlighted_(BundleIDManagementViewModel::hasOverrides(configuration)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* name = new QLabel(configuration_.appName);
  name->setFont(SystemFont::ofSize(kNameFontSize, QFont::Medium));
  name->setWordWrap(true);
  row->addWidget(cell(name, 0, Qt::AlignLeft | Qt::AlignVCenter), 1);

  auto* keyBox = new QWidget;
  auto* keyRow = new QHBoxLayout(keyBox);
  keyRow->setContentsMargins(0, 0, 0, 0);
  keyRow->setSpacing(kKeySpacing);
  auto* key = new QLabel;
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(kKeyFontSize);
  key->setFont(mono);
  setSecondary(key);
  // The middle of the key is elided, keeping both ends visible, within the column width less the
  // room the link mark needs.
  const int markWidth = isSiteKey(configuration_.bundleId) ? kLinkSymbolSize + kKeySpacing : 0;
  key->setText(QFontMetrics(mono).elidedText(configuration_.bundleId, Qt::ElideMiddle,
                                             StrategyTableLayout::kBundleIdWidth - markWidth));
  key->setToolTip(configuration_.bundleId);
  keyRow->addWidget(key);
  if (isSiteKey(configuration_.bundleId)) {
    linkMarker_ = new QLabel;
    linkMarker_->setPixmap(symbolImage(QStringLiteral("link"), kLinkSymbolSize, kLinkColour, devicePixelRatioF()));
    linkMarker_->setToolTip(QStringLiteral("URL-specific configuration"));
    keyRow->addWidget(linkMarker_);
  }
  keyRow->addStretch(1);
  row->addWidget(cell(keyBox, StrategyTableLayout::kBundleIdWidth, Qt::AlignLeft | Qt::AlignVCenter));

  auto* discovered = new QLabel(discoveredText(configuration_.dateDiscovered, QLocale()));
  auto* lastUsed = new QLabel(lastUsedText(configuration_.lastUsed, QLocale()));
  for (QLabel* date : {discovered, lastUsed}) {
    date->setFont(SystemFont::ofSize(kDateFontSize));
    date->setWordWrap(true);
    setSecondary(date);
  }
  row->addWidget(cell(discovered, StrategyTableLayout::kDateWidth, Qt::AlignLeft | Qt::AlignVCenter));
  row->addWidget(cell(lastUsed, StrategyTableLayout::kDateWidth, Qt::AlignLeft | Qt::AlignVCenter));

  // strategyCell fills readPicker_ and readDescription_ through its reference parameters and gets
  // its own copy of the change callback.
  row->addWidget(cell(strategyCell(allReadStrategies(), configuration_.readStrategyOverride, readPicker_,
                                   readDescription_, callbacks_.onReadStrategyChanged),
                      StrategyTableLayout::kStrategyWidth, Qt::AlignLeft | Qt::AlignVCenter));
  row->addWidget(cell(strategyCell(allWriteStrategies(), configuration_.writeStrategyOverride, writePicker_,
                                   writeDescription_, callbacks_.onWriteStrategyChanged),
                      StrategyTableLayout::kStrategyWidth, Qt::AlignLeft | Qt::AlignVCenter));

  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(kActionSpacing);
  resetButton_ = actionButton(QStringLiteral("arrow.counterclockwise"), SystemColors::primary().resolve(palette()),
                              QStringLiteral("Reset to automatic detection"));
  removeButton_ = actionButton(QStringLiteral("trash"), kRemoveColour, QStringLiteral("Remove from configuration"));
  // A missing callback makes the button do nothing.
  connect(resetButton_, &QToolButton::clicked, this, [this] {
    if (callbacks_.onResetToDefault) callbacks_.onResetToDefault();
  });
  connect(removeButton_, &QToolButton::clicked, this, [this] {
    if (callbacks_.onRemove) callbacks_.onRemove();
  });
  actionRow->addWidget(resetButton_);
  actionRow->addWidget(removeButton_);
  row->addWidget(cell(actions, StrategyTableLayout::kActionsWidth, Qt::AlignCenter));
}

// Like the header cells, but with row vertical padding; a contentWidth of 0 leaves the cell free
// to stretch.
QWidget* BundleIDRowView::cell(QWidget* content, int contentWidth, Qt::Alignment alignment) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(StrategyTableLayout::kCellHorizontalPadding, StrategyTableLayout::kRowVerticalPadding,
                             StrategyTableLayout::kCellHorizontalPadding, StrategyTableLayout::kRowVerticalPadding);
  layout->addWidget(content, 1, alignment);
  if (contentWidth > 0) box->setFixedWidth(StrategyTableLayout::cellWidth(contentWidth));
  return box;
}

void BundleIDRowView::paintEvent(QPaintEvent*) {
  // Rows without overrides paint nothing, so the table background shows through.
  if (!highlighted_) return;
  QPainter painter(this);
  painter.fillRect(rect(), SystemColors::accent().withOpacity(kHighlightOpacity).resolve(palette()));
}

}  // namespace zq
