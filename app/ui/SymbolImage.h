#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace zq {

// Monochrome symbols drawn for this application, shipped as SVGs in the resources under
// "symbols/<name>.svg" (names such as "doc.on.doc" or "chevron.down"). The image is square,
// `pixelSize` logical pixels wide, and tinted entirely with `colour` (alpha included), so one
// drawing serves every colour and opacity. An unknown name gives a null pixmap: callers then
// show no image.
QPixmap symbolImage(const QString& name, int pixelSize, const QColor& colour, qreal devicePixelRatio = 1.0);

// Whether a drawing for `name` ships.
bool hasSymbol(const QString& name);

}  // namespace zq
