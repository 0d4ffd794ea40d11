/*
 * A clickable menu row that paints its label, an optional trailing symbol and a rounded hover
 * highlight, plus a Qt accessibility factory that exposes each row as one menu item. Enter and
 * leave events set hovering_ and trigger a repaint. A left-button release inside the row and the
 * accessible press action both go through activate, which calls onActivate when it is set. The
 * constructor installs the factory, and a function-local static makes that happen only once per
 * process.
 */
#include "app/actionmenu/submenus/MenuRow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/ui/SymbolImage.h"
#include "app/ui/SystemColors.h"

namespace zq {

namespace {

// One accessible element per row: its label as name, its state as value, a press action.
class MenuRowAccessible : public QAccessibleWidget {
 public:
  // Reports the row with the MenuItem role, so assistive tools treat it as a menu entry rather
  // than a generic widget.
  explicit MenuRowAccessible(MenuRow* row) : QAccessibleWidget(row, QAccessible::MenuItem) {}
  // Name is the row's label and Value is whatever setAccessibleValue stored, for example
  // "Selected". Every other text kind falls back to the base widget's answer.
  QString text(QAccessible::Text t) const override {
    auto* row = static_cast<MenuRow*>(widget());
    if (t == QAccessible::Name) return row->text();
    if (t == QAccessible::Value) return row->accessibleValue();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {pressAction()}; }
  // Only the press action does anything. Any other action name is ignored.
  void doAction(const QString& name) override {
    if (name == pressAction()) static_cast<MenuRow*>(widget())->activate();
  }
};

// Qt passes the meta-object class name, which includes the namespace. Returning nullptr for any
// other class leaves those objects to other factories or to Qt's default handling.
QAccessibleInterface* rowFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("zq::MenuRow") && object && object->isWidgetType()) {
    return new MenuRowAccessible(static_cast<MenuRow*>(object));
  }
  return nullptr;
}

}  // namespace

void MenuRow::installAccessibility() {
  // The static's initializer runs once, so however many rows are built, the factory is registered
  // a single time.
  static const bool installed = [] {
    QAccessible::installFactory(rowFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

MenuRow::MenuRow(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  installAccessibility();
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  // The row stretches across the panel's width, and its height stays at the one sizeHint computes.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuRow::setTrailingSymbol(const QString& name, int pixelSize, bool secondaryColour) {
  symbol_ = name;
  symbolPixelSize_ = pixelSize;
  symbolSecondary_ = secondaryColour;
  update();
}

void MenuRow::setFontPixelSize(int pixelSize) {
  QFont f = font();
  f.setPixelSize(pixelSize);
  setFont(f);
  // sizeHint depends on the font, so the layout has to be told to ask for it again.
  updateGeometry();
}

QSize MenuRow::sizeHint() const {
  const QFontMetrics metrics(font());
  // With a font height of 17 the row is max(17, 16) + 2*5 = 27 tall. The width is the label's
  // advance plus 20 of padding, the 16-wide symbol frame and 8 more.
  const int height = std::max(metrics.height(), kSymbolFrame) + 2 * kVerticalPadding;
  return QSize(metrics.horizontalAdvance(text_) + 2 * kHorizontalPadding + kSymbolFrame + 8, height);
}

void MenuRow::activate() {
  if (onActivate) onActivate();
}

void MenuRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovering_) {
    QPainterPath highlight;
    // The highlight covers the full height but stops 5 points short of each side.
    highlight.addRoundedRect(QRectF(rect()).adjusted(kHighlightInset, 0, -kHighlightInset, 0), kCornerRadius,
                             kCornerRadius);
    painter.fillPath(highlight, SystemColors::primary().withOpacity(kHighlightOpacity).resolve(palette()));
  }
  const QRect content = rect().adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
  painter.setPen(SystemColors::primary().resolve(palette()));
  painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text_);
  if (!symbol_.isEmpty()) {
    const QColor colour = (symbolSecondary_ ? SystemColors::secondary() : SystemColors::primary()).resolve(palette());
    const QPixmap image = symbolImage(symbol_, symbolPixelSize_, colour, devicePixelRatioF());
    // A 16x16 frame sits at the right edge of the padded content, centred vertically. The "+ 1" is
    // there because QRect::right() is inclusive.
    const QRect frame(content.right() - kSymbolFrame + 1, content.center().y() - kSymbolFrame / 2, kSymbolFrame,
                      kSymbolFrame);
    // Dividing by the pixmap's device pixel ratio gives its logical size, so high-DPI images are
    // drawn at their intended size, centred in the frame.
    const QSize logical = image.size() / image.devicePixelRatio();
    painter.drawPixmap(
        QRect(QPoint(frame.center().x() - logical.width() / 2, frame.center().y() - logical.height() / 2), logical),
        image);
  }
}

void MenuRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovering_ = true;
  update();
}

void MenuRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovering_ = false;
  update();
}

// Accepting the press stops it from propagating to the parent, so this row keeps the mouse grab
// and receives the matching release.
void MenuRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void MenuRow::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the row and released outside it does not activate the row.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
}

}  // namespace zq
