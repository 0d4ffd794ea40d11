/*
 * Builds the shortcuts window as a fixed-width form centred at the top: a headline, one
 * label-and-recorder row per entry of kAllActionTypes, a divider and the reset button. Each
 * recorder's recordingChanged, together with activation changes and hiding, leads to
 * updateHotkeyPause. That method pauses the binder only while some recorder records in a visible,
 * active window, and resumes it otherwise. Reset writes the sanitised defaults to the service and
 * saves them; the recorders follow through the service's change signal.
 */
#include "app/settings/HotkeySettingsView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/actionmenu/ActionMenuHotkeyBinder.h"
#include "app/actionmenu/HotkeyConfigurationService.h"
#include "app/settings/HotkeyRecorder.h"
#include "app/ui/SystemFont.h"

namespace zq {

namespace {

constexpr int kDefaultPadding = 16;
constexpr int kHeadlineSize = 13;
constexpr int kRowPadding = 2;
constexpr int kDividerPadding = 10;

}  // namespace

HotkeySettingsView::HotkeySettingsView(HotkeyConfigurationService& configuration, ActionMenuHotkeyBinder* binder,
                                       QWidget* parent)
    : QWidget(parent), configuration_(configuration), binder_(binder) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The form has no parent yet; adding it to `outer` reparents it to this view.
  auto* form = new QWidget;
  form->setFixedWidth(kFormWidth);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(kDefaultPadding, kDefaultPadding, kDefaultPadding, kDefaultPadding);
  column->setSpacing(0);

  auto* header = new QLabel(QStringLiteral("Global Shortcuts"));
  header->setFont(SystemFont::ofSize(kHeadlineSize, QFont::DemiBold));
  column->addWidget(header);
  // Rows follow the order of kAllActionTypes, and recorder(index) indexes recorders_ in that same
  // order.
  for (ActionType action : kAllActionTypes) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, kRowPadding, 0, kRowPadding);
    row->addWidget(new QLabel(displayName(action)));
    row->addStretch(1);
    auto* recorder = new HotkeyRecorder(action, configuration_);
    // The object name is "recorder." plus the action's raw value, so each recorder can be found by
    // name.
    recorder->setObjectName(QStringLiteral("recorder.") + rawValue(action));
    connect(recorder, &HotkeyRecorder::recordingChanged, this, &HotkeySettingsView::updateHotkeyPause);
    // recorders_ keeps pointers it does not own; the widgets belong to the form through the
    // layout.
    recorders_.push_back(recorder);
    row->addWidget(recorder);
    column->addLayout(row);
  }
  column->addSpacing(kDividerPadding);
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);
  column->addSpacing(kDividerPadding);
  auto* reset = new QPushButton(QStringLiteral("Reset to Defaults"));
  // Not auto-default, so it never becomes the default button that Return presses.
  reset->setAutoDefault(false);
  connect(reset, &QPushButton::clicked, this, &HotkeySettingsView::resetToDefaults);
  resetButton_ = reset;
  column->addWidget(reset, 0, Qt::AlignLeft);
  outer->addWidget(form, 0, Qt::AlignHCenter | Qt::AlignTop);
  outer->addStretch(1);
}

HotkeySettingsView::~HotkeySettingsView() = default;

void HotkeySettingsView::resetToDefaults() {
  configuration_.setShortcuts(
      HotkeyConfigurationService::sanitize(HotkeyConfigurationService::defaultShortcuts()).table);
  configuration_.save();
}

void HotkeySettingsView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only activation changes re-evaluate the pause; other change events just pass to the base
  // class.
  if (event->type() == QEvent::ActivationChange) updateHotkeyPause();
}

void HotkeySettingsView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // By the time hideEvent runs, isVisible() is false, so a recorder still recording no longer
  // keeps the binder paused.
  updateHotkeyPause();
}

void HotkeySettingsView::updateHotkeyPause() {
  // Without a binder there are no hot keys to pause or resume.
  if (!binder_) return;
  const bool recording =
      std::any_of(recorders_.begin(), recorders_.end(), [](const HotkeyRecorder* r) { return r->isRecording(); });
  // The keyboard is never kept from the hot keys by a window the person has left.
  if (recording && isVisible() && isActiveWindow()) {
    // For example, recorder 1 records and the person clicks another application: ActivationChange
    // arrives, isActiveWindow() is false, and resume() is called even though recording is still
    // true.
    binder_->pause();
  } else {
    binder_->resume();
  }
}

}  // namespace zq
