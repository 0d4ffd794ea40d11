/*
 * Builds the review title row and derives each tool button's look from a State through four pure
 * functions. setState stores the full title, elides it to the label's width, and applies each
 * Tool's symbol, active and disabled flags, plus its help text when it has one. resizeEvent elides
 * again, so the title follows the row's width.
 */
#include "app/review/ReviewTitleRow.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

#include "app/tooltips/HoverTooltipModifier.h"
#include "app/ui/IconButton.h"
#include "app/ui/SystemColors.h"
#include "app/ui/SystemFont.h"

namespace zq {

ReviewTitleRow::Tool ReviewTitleRow::likeTool(const State& s) {
  // Disabled while applying or offline. The filled symbol, the active look and the "Liked" help
  // all follow isLiked.
  return {s.isLiked ? QStringLiteral("hand.thumbsup.fill") : QStringLiteral("hand.thumbsup"), s.isLiked,
          s.isApplying || s.isOffline,
          s.isLiked ? QStringLiteral("Liked to improve suggestions") : QStringLiteral("Like to improve suggestions")};
}

ReviewTitleRow::Tool ReviewTitleRow::removedTool(const State& s) {
  return {QStringLiteral("strikethrough"), s.showRemoved, s.isApplying || s.isOffline,
          s.showRemoved ? QStringLiteral("Hide removed text") : QStringLiteral("Show removed text")};
}

ReviewTitleRow::Tool ReviewTitleRow::copyTool(const State& s) {
  QString help = QStringLiteral("Copy rewritten text");
  // Waiting wins over "Copied". With copyWhenReady, isLoading and didCopy all set, the help reads
  // "Will copy when rewrite is ready" while the symbol is still the checkmark.
  if (s.copyWhenReady && s.isLoading)
    help = QStringLiteral("Will copy when rewrite is ready");
  else if (s.didCopy)
    help = QStringLiteral("Copied");
  return {s.didCopy ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), s.didCopy,
          s.isApplying || (s.copyWhenReady && s.isLoading) || s.finalTextEmpty || s.isOffline, help};
}

ReviewTitleRow::Tool ReviewTitleRow::closeTool(const State& s) {
  // Close has no help text, so setState leaves the button's existing tooltip alone.
  return {QStringLiteral("xmark"), false, s.isApplying, QString()};
}

ReviewTitleRow::ReviewTitleRow(Actions actions, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setFont(SystemFont::ofSize(kTitlePixelSize, QFont::DemiBold));
  title_->setMinimumWidth(0);
  // An Ignored horizontal policy lets the row shrink the label below its text width; elideTitle
  // then fits the text to whatever width the label got.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QPalette secondary = title_->palette();
  secondary.setColor(QPalette::WindowText, SystemColors::secondary().resolve(palette()));
  title_->setPalette(secondary);
  row->addWidget(title_, 1);
  const DynamicColor ink = SystemColors::primary().withOpacity(kButtonOpacity);
  like_ = new IconButton(QStringLiteral("hand.thumbsup"), false, false, ink, kButtonSize, actions.toggleLike, this);
  removed_ =
      new IconButton(QStringLiteral("strikethrough"), false, true, ink, kButtonSize, actions.toggleShowRemoved, this);
  copy_ = new IconButton(QStringLiteral("doc.on.doc"), false, false, ink, kButtonSize, actions.copy, this);
  close_ = new IconButton(QStringLiteral("xmark"), false, false, ink, kButtonSize, actions.close, this);
  for (IconButton* button : {like_, removed_, copy_, close_}) row->addWidget(button);
}

void ReviewTitleRow::setState(const State& state) {
  fullTitle_ = state.title;
  elideTitle();
  const std::pair<IconButton*, Tool> tools[] = {
      {like_, likeTool(state)}, {removed_, removedTool(state)}, {copy_, copyTool(state)}, {close_, closeTool(state)}};
  for (const auto& [button, tool] : tools) {
    button->setSymbol(tool.symbol);
    button->setActive(tool.active);
    button->setIsDisabled(tool.disabled);
    if (!tool.help.isEmpty()) HoverTooltipModifier::apply(*button, tool.help);
  }
}

QString ReviewTitleRow::shownTitle() const { return title_->text(); }

void ReviewTitleRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elideTitle();
}

void ReviewTitleRow::elideTitle() {
  // The text is always elided from fullTitle_, so growing the row restores characters cut by an
  // earlier, narrower elision.
  const int room = std::max(0, title_->width());
  title_->setText(QFontMetrics(title_->font()).elidedText(fullTitle_, Qt::ElideRight, room));
  title_->setToolTip(QString());
}

}  // namespace zq
