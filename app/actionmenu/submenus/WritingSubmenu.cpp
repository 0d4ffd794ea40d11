/*
 * Provides the common frame of the writing submenus: a header with the elided title and a close
 * button, rows supplied by the subclass, and a footer with a suggest row and a Save & Refresh
 * button. The subclass calls build() from its own constructor, supplies rows through makeRows and
 * reacts through the handle* and refreshChecks overrides. Header and footer heights come from
 * resize events and, with the host's available height, decide whether the rows sit in a scroll
 * area. Changes in SubmenuTraitState re-render the title and either refresh checks or rebuild
 * rows; row-count and chrome changes are reported to the host so the panel can refit.
 */
#include "app/actionmenu/submenus/WritingSubmenu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/actionmenu/submenus/MenuRow.h"
#include "app/actionmenu/submenus/ResetButton.h"
#include "app/actionmenu/submenus/SubmenuRules.h"
#include "app/actionmenu/submenus/SubmenuScrollableOptions.h"
#include "app/tooltips/TooltipContainerModifier.h"
#include "app/ui/StyledButton.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {
constexpr int kStackPadding = 5;
constexpr int kHeaderPadding = 10;
constexpr int kHeaderVertical = 5;
constexpr int kCaptionPixelSize = 11;
constexpr int kFooterTop = 10;
constexpr int kFooterBottom = 6;
constexpr int kSaveCornerRadius = 5;
constexpr int kSaveVerticalPadding = 2;
constexpr int kPlusPixelSize = 11;
}  // namespace

// Stores configuration only; the layout is made in build().
WritingSubmenu::WritingSubmenu(QString headerPrefix, int headerTrailingPadding, QString suggestNoun,
                               QString suggestHint, SubmenuTraitState& state, SubmenuStores stores,
                               UsageEventReporter events, Host host, QWidget* parent)
    : QWidget(parent),
      state_(state),
      stores_(std::move(stores)),
      events_(std::move(events)),
      host_(std::move(host)),
      headerPrefix_(std::move(headerPrefix)),
      headerTrailingPadding_(headerTrailingPadding),
      suggestNoun_(std::move(suggestNoun)),
      suggestHint_(std::move(suggestHint)) {}

// Header and footer go into the stack first; rebuildOptions later inserts the options at index 1,
// between them.
void WritingSubmenu::build() {
  stack_ = new QVBoxLayout(this);
  stack_->setContentsMargins(0, kStackPadding, 0, kStackPadding);
  stack_->setSpacing(0);
  TooltipContainerModifier::apply(*this);

  header_ = new QWidget(this);
  auto* headerRow = new QHBoxLayout(header_);
  headerRow->setContentsMargins(kHeaderPadding, kHeaderVertical, headerTrailingPadding_, kHeaderVertical);
  headerLabel_ = new QLabel(header_);
  headerLabel_->setFont(SystemFont::ofSize(kCaptionPixelSize));
  QPalette captionPalette = headerLabel_->palette();
  captionPalette.setColor(QPalette::WindowText, SystemColors::secondary().resolve(palette()));
  headerLabel_->setPalette(captionPalette);
  // The Ignored horizontal policy lets a long title shrink instead of widening the panel; its text
  // is elided to the label's width.
  headerLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  headerRow->addWidget(headerLabel_, 1);
  // The label re-elides on resize, and the header and footer report their heights through the same
  // filter.
  headerLabel_->installEventFilter(this);
  closeButton_ = new ResetButton(QStringLiteral("xmark"), header_);
  connect(closeButton_, &QAbstractButton::clicked, this, [this] { handleClose(); });
  headerRow->addWidget(closeButton_);
  header_->installEventFilter(this);
  stack_->addWidget(header_);

  footer_ = new QWidget(this);
  auto* footerStack = new QVBoxLayout(footer_);
  footerStack->setContentsMargins(0, 0, 0, 0);
  footerStack->setSpacing(0);
  suggestRow_ = new MenuRow(tr("Suggest ") + suggestNoun_, footer_);
  suggestRow_->setTrailingSymbol(QStringLiteral("plus"), kPlusPixelSize, false);
  suggestRow_->setAccessibleName(tr("Suggest ") + suggestNoun_);
  suggestRow_->setAccessibleDescription(suggestHint_);
  suggestRow_->onActivate = [this] { handleSuggest(); };
  footerStack->addWidget(suggestRow_);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setContentsMargins(kHeaderPadding, kFooterTop, kHeaderPadding, kFooterBottom);
  buttonRow->setSpacing(8);
  saveButton_ =
      new StyledButton(tr("Save & Refresh"), ProminentButtonStyle{SystemColors::accent(), kSaveCornerRadius}, footer_);
  saveButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  saveButton_->setContentsMargins(0, kSaveVerticalPadding, 0, kSaveVerticalPadding);
  connect(saveButton_, &QAbstractButton::clicked, this, [this] { handleSaveAndRefresh(); });
  buttonRow->addWidget(saveButton_);
  footerStack->addLayout(buttonRow);
  footer_->installEventFilter(this);
  stack_->addWidget(footer_);

  // Runs on every state change, including those this submenu makes itself.
  connect(&state_, &SubmenuTraitState::changed, this, [this] {
    headerLabel_->setText(headerLabel_->fontMetrics().elidedText(headerText(), Qt::ElideRight, headerLabel_->width()));
    // A change of the state may come with a refreshed catalogue: then the rows are listed again
    // (and the panel refits when their number changed).
    if (rowsOutdated()) {
      rebuildOptions();
    } else {
      refreshChecks();
    }
  });
  // Set unelided because the label has no width yet; its first resize elides it.
  headerLabel_->setText(headerText());
  // These first rows are made before any session order exists; appear() builds them again on first
  // show.
  rebuildOptions();
}

// For example, the traits prefix with the default name gives "Writing Traits for Current
// Application" before translation.
QString WritingSubmenu::headerText() const { return headerPrefix_ + state_.currentAppDisplayName; }

std::optional<double> WritingSubmenu::optionsMaxHeight() const {
  return SubmenuRules::optionsMaxHeight(host_.availableMenuHeight, topChromeHeight_, bottomChromeHeight_);
}

void WritingSubmenu::rebuildOptions() {
  // Deleting the old options widget later takes its rows with it; scroll_ is cleared too, so no
  // stale pointer is kept.
  if (options_) {
    stack_->removeWidget(options_);
    options_->deleteLater();
    options_ = nullptr;
    scroll_ = nullptr;
  }
  auto* list = new QWidget;
  auto* listStack = new QVBoxLayout(list);
  listStack->setContentsMargins(0, 0, 0, 0);
  listStack->setSpacing(0);
  rows_ = makeRows();
  for (MenuRow* row : rows_) listStack->addWidget(row);
  const std::optional<double> maxHeight = optionsMaxHeight();
  // A scroll area capped at the computed height wraps the list only when the rules call for
  // scrolling; otherwise the list sits in the stack directly.
  if (SubmenuRules::needsScroll(maxHeight, size_t(rows_.size()))) {
    scroll_ = new SubmenuScrollableOptions(*maxHeight, list);
    options_ = scroll_;
  } else {
    options_ = list;
  }
  stack_->insertWidget(1, options_);
  headerLabel_->setText(headerLabel_->fontMetrics().elidedText(headerText(), Qt::ElideRight, headerLabel_->width()));
  // The host hears of a size change only when the row count differs from the last build, for
  // example 8 then 9 rows. A build with no recorded count only records its own.
  if (lastCount_ >= 0 && lastCount_ != rows_.size()) contentSizeChanged();
  lastCount_ = int(rows_.size());
}

// Called with each header or footer height. A height the rules count as unchanged stops here, so
// repeated resize events cause no rebuilds.
void WritingSubmenu::chromeMeasured(bool top, double height) {
  double& stored = top ? topChromeHeight_ : bottomChromeHeight_;
  if (!SubmenuRules::chromeHeightChanged(stored, height)) return;
  stored = height;
  const bool scrolling = SubmenuRules::needsScroll(optionsMaxHeight(), size_t(rows_.size()));
  // Switching between scrolled and plain lists needs a rebuild; either way the host hears of the
  // size change.
  if (scrolling != isScrolling()) rebuildOptions();
  contentSizeChanged();
}

void WritingSubmenu::contentSizeChanged() {
  if (host_.onContentSizeChange) host_.onContentSizeChange();
}

// Needs the normaliser; a missing storedProfessionID hook counts as nothing stored. Only a changed
// ID notifies, so the changed() handler does not run needlessly.
void WritingSubmenu::reloadSelectedProfession() {
  if (!stores_.normalizedProfessionID) return;
  const std::optional<QString> stored = stores_.storedProfessionID ? stores_.storedProfessionID() : std::nullopt;
  const QString id = stores_.normalizedProfessionID(stored);
  if (id == state_.selectedProfessionID) return;
  state_.selectedProfessionID = id;
  state_.notifyChanged();
}

// Runs once per widget: fixes the session order, rebuilds rows in that order and asks the host to
// refit.
void WritingSubmenu::appear() {
  appeared_ = true;
  prepareSessionOrder();
  rebuildOptions();
  contentSizeChanged();
}

// Only the first show prepares and rebuilds; later shows keep the session order.
void WritingSubmenu::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!appeared_) appear();
}

bool WritingSubmenu::eventFilter(QObject* watched, QEvent* event) {
  // The header reports as top chrome, the footer as bottom.
  if (event->type() == QEvent::Resize && (watched == header_ || watched == footer_)) {
    chromeMeasured(watched == header_, static_cast<QWidget*>(watched)->height());
  }
  // One line, truncated at the tail.
  if (event->type() == QEvent::Resize && watched == headerLabel_) {
    headerLabel_->setText(headerLabel_->fontMetrics().elidedText(headerText(), Qt::ElideRight, headerLabel_->width()));
  }
  // Events are passed on, never consumed here.
  return QWidget::eventFilter(watched, event);
}

}  // namespace zq
