#pragma once

#include <QByteArray>
#include <QColor>

namespace zq::testsupport {

// The PNG bytes of a small image of one colour: what a person's clipboard holds beside its text
// in the clipboard tests.
QByteArray smallPngBytes(const QColor& color);

}  // namespace zq::testsupport
