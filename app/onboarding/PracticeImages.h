#pragma once

#include <QImage>
#include <QString>

namespace zq {

// The pictures of the mock applications, shipped in our resources under "images/": looked up by
// the name as given, then with ".png", then with ".svg" (our own drawings). Main thread only
// (SVGs are drawn with Qt's painter).
class PracticeImages {
 public:
  // The image named `name`, drawn at `side` logical pixels square (aspect kept, centred) at the
  // given pixel ratio; null when it is missing or does not decode.
  static QImage load(const QString& name, int side, qreal devicePixelRatio);
};

}  // namespace zq
