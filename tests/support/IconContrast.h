#pragma once

#include <QColor>
#include <QImage>

namespace zq::testsupport {

// How well an icon stands out from what is behind it, measured on its pixels as they show.
struct IconContrast {
  // Pixels whose lightness (HSL) differs from the backdrop's by at least the threshold.
  int standingOut = 0;
  // The largest lightness difference of any pixel.
  double strongest = 0;
  // Pixels noticeably lighter, and darker, than the backdrop: a glyph in one tint shows on one
  // side only, a haloed glyph on both.
  int lighter = 0;
  int darker = 0;
};

IconContrast iconContrast(const QImage& pixels, const QColor& backdrop, double threshold);

// The most frequent colour of `pixels`: the panel's, where an icon covers the lesser part.
QColor dominantColour(const QImage& pixels);

// `icon` drawn over a square of `backdrop`, as a panel would show it.
QImage onBackdrop(const QImage& icon, const QColor& backdrop);

}  // namespace zq::testsupport
