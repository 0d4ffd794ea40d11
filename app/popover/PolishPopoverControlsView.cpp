/*
 * Builds the controls card widget: three rows of segmented buttons placed by absolute geometry
 * under headings painted with the chrome. Snooze clicks store the snooze and tell the owner at
 * once. Frequency and style clicks only write preferences. The preferences' changed signal then
 * drives preferenceChanged, which refreshes every highlight and calls the owner for a real
 * frequency or style change. stopObserving cuts both the signal and the callbacks.
 */
#include "app/popover/PolishPopoverControlsView.h"

#include <QPainter>

#include "app/popover/PolishPopoverChrome.h"
#include "app/popover/PolishPopoverGeometry.h"
#include "app/popover/PolishPopoverSettings.h"
#include "app/popover/PolishSegmentedButton.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"
#include "platform/foundation/Preferences.h"
#include "platform/foundation/Scheduler.h"

namespace zq {

// Heading order matches rows 0, 1 and 2 as passed to makeRow and as drawn by paintEvent.
const QStringList PolishPopoverControlsView::kHeadings = {QStringLiteral("Snooze polish button for"),
                                                          QStringLiteral("Show Polish Button after Highlight"),
                                                          QStringLiteral("Polish Button Style")};

namespace {

// These are the values read when a key holds nothing; refreshSelection maps them to always and
// polishWriting.
const QString kDefaultFrequency = QStringLiteral("always");
const QString kDefaultButtonStyle = QStringLiteral("polishWriting");

// Top of a heading. For row 1: 80 + 10 + 1*(16+6+24+12) = 148.
int sectionTop(int row) {
  return int(PolishPopoverGeometry::kMargin) + PolishPopoverControlsView::kInset +
         row * (PolishPopoverControlsView::kHeadingHeight + PolishPopoverControlsView::kHeadingSpacing +
                PolishPopoverControlsView::kRowHeight + PolishPopoverControlsView::kSectionSpacing);
}

}  // namespace

PolishPopoverControlsView::PolishPopoverControlsView(platform::Preferences& preferences, platform::Scheduler& scheduler,
                                                     Actions actions, QWidget* parent)
    : QWidget(parent), preferences_(preferences), scheduler_(scheduler), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("PolishPopoverControlsView"));
  // The 80-point margin around the card stays transparent, and the chrome's shadows are painted
  // there.
  setAttribute(Qt::WA_TranslucentBackground);
  resize(int(PolishPopoverGeometry::kControlsWidth), int(PolishPopoverGeometry::kControlsHeight));
  setAccessibleName(QStringLiteral("Polish popover controls"));
  setAccessibleDescription(QStringLiteral(
      "Adjust how often the polish button appears, how long it stays snoozed after you hide it, and how it looks."));

  QStringList snoozeTitles;
  for (PolishPopoverSnoozeOption option : kAllPolishPopoverSnoozeOptions) snoozeTitles << displayTitle(option);
  QStringList frequencyTitles;
  for (PolishPopoverFrequency frequency : kAllPolishPopoverFrequencies) frequencyTitles << displayTitle(frequency);
  QStringList styleLabels;
  QStringList styleNames;
  for (PolishPopoverPrimaryButtonStyle style : kAllPolishPopoverButtonStyles) {
    styleLabels << segmentLabel(style);
    styleNames << displayTitle(style);
  }
  // Snooze and frequency segments use their titles as accessible names too; style segments show
  // short labels but are named by their full titles.
  snooze_ = makeRow(snoozeTitles, snoozeTitles, 0);
  frequency_ = makeRow(frequencyTitles, frequencyTitles, 1);
  style_ = makeRow(styleLabels, styleNames, 2);

  // Segment i corresponds to option i of the same array the titles were built from, so both loops
  // must use one order.
  for (int i = 0; i < snooze_.size(); ++i) {
    const PolishPopoverSnoozeOption option = kAllPolishPopoverSnoozeOptions[size_t(i)];
    // The snooze is stored against wall-clock time; the owner is then told and the card closes.
    connect(snooze_[i], &QAbstractButton::clicked, this, [this, option] {
      // Every press starts the snooze afresh, the one running included.
      PolishPopoverSettings::storeSnooze(option, scheduler_.wallNow(), preferences_);
      if (actions_.onSnoozeChange) actions_.onSnoozeChange(option);
      if (actions_.onDismiss) actions_.onDismiss();
    });
  }
  for (int i = 0; i < frequency_.size(); ++i) {
    const PolishPopoverFrequency frequency = kAllPolishPopoverFrequencies[size_t(i)];
    // The press callback fires before the write. The write is what reaches preferenceChanged,
    // which alone reports a real change.
    connect(frequency_[i], &QAbstractButton::clicked, this, [this, frequency] {
      if (actions_.onFrequencyOptionPressed) actions_.onFrequencyOptionPressed(frequency);
      preferences_.setString(PolishPopoverSettings::kFrequencyKey, rawValue(frequency));
    });
  }
  for (int i = 0; i < style_.size(); ++i) {
    const PolishPopoverPrimaryButtonStyle style = kAllPolishPopoverButtonStyles[size_t(i)];
    // A style click only writes the preference; the owner hears of it through preferenceChanged.
    connect(style_[i], &QAbstractButton::clicked, this,
            [this, style] { preferences_.setString(PolishPopoverSettings::kButtonStyleKey, rawValue(style)); });
  }

  // Seeding the last-seen strings keeps a changed signal that carries the same value from calling
  // the owner.
  lastFrequency_ = storedFrequency();
  lastButtonStyle_ = storedButtonStyle();
  connect(&preferences_, &platform::Preferences::changed, this, &PolishPopoverControlsView::preferenceChanged);
  refreshSelection();
}

void PolishPopoverControlsView::stopObserving() {
  // Every connection from the preferences to this view is dropped, and the empty Actions make any
  // later click call nobody.
  disconnect(&preferences_, nullptr, this, nullptr);
  actions_ = Actions{};
}

QString PolishPopoverControlsView::storedFrequency() const {
  return preferences_.stringValue(PolishPopoverSettings::kFrequencyKey).value_or(kDefaultFrequency);
}

QString PolishPopoverControlsView::storedButtonStyle() const {
  return preferences_.stringValue(PolishPopoverSettings::kButtonStyleKey).value_or(kDefaultButtonStyle);
}

QList<PolishSegmentedButton*> PolishPopoverControlsView::makeRow(const QStringList& titles,
                                                                 const QStringList& accessibleNames, int row) {
  QList<PolishSegmentedButton*> segments;
  const int left = int(PolishPopoverGeometry::kMargin) + kInset;
  const int inner = int(PolishPopoverGeometry::kCardWidth) - 2 * kInset;
  const int count = int(titles.size());
  // With 3 segments in 260 inner points and a gap of 1, each segment is (260-2)/3 = 86 points
  // wide.
  const double width = double(inner - (count - 1) * kSegmentGap) / count;
  const int top = sectionTop(row) + kHeadingHeight + kHeadingSpacing;
  for (int i = 0; i < count; ++i) {
    // The two flags are true only for the first and for the last segment of the row.
    auto* segment = new PolishSegmentedButton(titles[i], i == 0, i == count - 1, this);
    segment->setAccessibleName(accessibleNames[i]);
    const int x = left + int(std::lround(i * (width + kSegmentGap)));
    // The right edge comes from the next segment's rounded start minus the gap, so rounding never
    // opens or closes a gap. The last segment is stretched to the row's right edge.
    const int next =
        i == count - 1 ? left + inner : left + int(std::lround((i + 1) * (width + kSegmentGap))) - kSegmentGap;
    segment->setGeometry(x, top, next - x, kRowHeight);
    segments << segment;
  }
  return segments;
}

void PolishPopoverControlsView::preferenceChanged(const QString& key) {
  if (key == PolishPopoverSettings::kFrequencyKey) {
    const QString stored = storedFrequency();
    // Highlights refresh even when the value is unchanged, so they always follow the stored value.
    refreshSelection();
    if (stored == lastFrequency_) return;
    lastFrequency_ = stored;
    const PolishPopoverFrequency frequency =
        polishPopoverFrequencyFromRaw(stored).value_or(PolishPopoverFrequency::always);
    if (actions_.onFrequencyChange) actions_.onFrequencyChange(frequency);
    if (actions_.onDismiss) actions_.onDismiss();
  } else if (key == PolishPopoverSettings::kButtonStyleKey) {
    const QString stored = storedButtonStyle();
    refreshSelection();
    if (stored == lastButtonStyle_) return;
    lastButtonStyle_ = stored;
    const PolishPopoverPrimaryButtonStyle style =
        polishPopoverButtonStyleFromRaw(stored).value_or(PolishPopoverPrimaryButtonStyle::polishWriting);
    if (actions_.onButtonStyleChange) actions_.onButtonStyleChange(style);
    if (actions_.onDismiss) actions_.onDismiss();
  } else if (key == PolishPopoverSettings::kSnoozeOptionKey || key == PolishPopoverSettings::kSnoozeUntilKey) {
    refreshSelection();
  }
}

void PolishPopoverControlsView::refreshSelection() {
  // The highlighted snooze is whatever activeSnoozeOption returns for the stored option, the
  // stored end time (0 when absent) and the current wall time. When it returns nothing, no snooze
  // segment is highlighted.
  const std::optional<PolishPopoverSnoozeOption> snooze = PolishPopoverSettings::activeSnoozeOption(
      preferences_.stringValue(PolishPopoverSettings::kSnoozeOptionKey).value_or(QString()),
      preferences_.doubleValue(PolishPopoverSettings::kSnoozeUntilKey).value_or(0), scheduler_.wallNow());
  for (int i = 0; i < snooze_.size(); ++i) snooze_[i]->setSelected(snooze == kAllPolishPopoverSnoozeOptions[size_t(i)]);
  const PolishPopoverFrequency frequency =
      polishPopoverFrequencyFromRaw(storedFrequency()).value_or(PolishPopoverFrequency::always);
  for (int i = 0; i < frequency_.size(); ++i)
    frequency_[i]->setSelected(frequency == kAllPolishPopoverFrequencies[size_t(i)]);
  const PolishPopoverPrimaryButtonStyle style =
      polishPopoverButtonStyleFromRaw(storedButtonStyle()).value_or(PolishPopoverPrimaryButtonStyle::polishWriting);
  for (int i = 0; i < style_.size(); ++i) style_[i]->setSelected(style == kAllPolishPopoverButtonStyles[size_t(i)]);
}

void PolishPopoverControlsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The chrome and headings are painted on the view itself; the segments are child widgets drawn
  // over them.
  PolishPopoverChrome::paint(painter, PolishPopoverGeometry::cardRect(), palette());
  painter.setFont(SystemFont::ofSize(int(PolishPopoverGeometry::kFontSize), QFont::Medium));
  painter.setPen(SystemColors::primary().withOpacity(kHeadingOpacity).resolve(palette()));
  const int left = int(PolishPopoverGeometry::kMargin) + kInset;
  const int inner = int(PolishPopoverGeometry::kCardWidth) - 2 * kInset;
  for (int row = 0; row < kHeadings.size(); ++row) {
    painter.drawText(QRect(left, sectionTop(row), inner, kHeadingHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     kHeadings[row]);
  }
}

}  // namespace zq
