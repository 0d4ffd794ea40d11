/*
 * Builds the page as one column: a header inserted at the top, above a glass body that holds
 * either the history list or the empty state. setContent compares what it is asked to show with
 * what is shown now, and rebuilds only the parts that changed. One call therefore serves both the
 * first fill and every later reload.
 */
#include "app/activity/ActivityPage.h"

#include <QVBoxLayout>

#include "app/activity/ActivityContentList.h"
#include "app/activity/ActivityEmptyState.h"
#include "app/activity/ActivityHeader.h"
#include "app/activity/ActivityHoverHelp.h"
#include "app/ui/GlassEffectView.h"

namespace zq {

ActivityPage::ActivityPage(ActivityServices& services, QWidget* parent) : QWidget(parent), services_(services) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  body_ = new GlassEffectView(GlassEffectStyle::standardWindow, this);
  bodyLayout_ = new QVBoxLayout(body_);
  bodyLayout_->setContentsMargins(0, 0, 0, 0);
  bodyLayout_->setSpacing(0);
  column_->addWidget(body_, 1);
  ActivityHoverHelp::container(*this);
  // Starts on the empty state with the placeholder header, so header_ and empty_ exist before any
  // selection arrives.
  setContent(nullptr, {});
}

void ActivityPage::setContent(const ActivityItem* selected, const QHash<QString, InstalledApp>& installed) {
  const std::optional<QString> bundleId = selected ? std::optional<QString>(selected->bundleId) : std::nullopt;
  const QString name = selected ? selected->name : QString();
  const bool hasHistory = selected && !selected->history.isEmpty();
  // A reload of the page on screen (a like, a delete, a rewrite applied meanwhile, a show) keeps
  // its views, so the list keeps its scroll offset and every row and button its state.
  const bool samePage = header_ && shownBundleId_ == bundleId && shownName_ == name && shownHasHistory_ == hasHistory;
  // Compares the key lists as QHash returns them; a different set of installed applications
  // rebuilds the header even when the page itself is the same.
  const bool sameInstalled = installed_.keys() == installed.keys();
  installed_ = installed;
  shownBundleId_ = bundleId;
  shownName_ = name;
  shownHasHistory_ = hasHistory;
  // Same page with history: the list only receives the new entries, which keeps its scroll offset
  // and row states.
  if (samePage && hasHistory && list_) list_->setHistory(selected->history);
  if (samePage && sameInstalled) return;
  const ActivityPageContext context{services_, installed_};
  // Reached on a new page, or on the same page after the installed applications changed. In the
  // second case only the header is replaced and the body is kept.
  delete header_;
  header_ = new ActivityHeader(selected ? selected->name : QStringLiteral("Selected App"), bundleId, hasHistory,
                               context, this);
  column_->insertWidget(0, header_);
  // For example, the same application with history and a new installation: the header is rebuilt
  // here, and the list stays as it was.
  if (samePage && hasHistory) return;
  delete list_;
  delete empty_;
  list_ = nullptr;
  empty_ = nullptr;
  if (hasHistory) {
    list_ = new ActivityContentList(selected->history, services_, body_);
    bodyLayout_->addWidget(list_, 1, Qt::AlignHCenter);
  } else {
    empty_ = new ActivityEmptyState(selected ? selected->name : QStringLiteral("your app"), bundleId, context, body_);
    empty_->setContentsMargins(0, kEmptyStateVerticalPadding, 0, kEmptyStateVerticalPadding);
    bodyLayout_->addWidget(empty_, 1);
  }
}

}  // namespace zq
