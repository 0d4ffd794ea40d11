#pragma once

#include <QStringList>

namespace zq::testsupport {

// How long one xdotool command may take.
inline constexpr int kXdotoolTimeoutMs = 3000;

// Runs one xdotool (XTest) command to its end; a failure to finish or a non-zero exit fails the
// calling test.
void xdotool(const QStringList& arguments);

}  // namespace zq::testsupport
