#include <gtest/gtest.h>
#include <QApplication>

// Every test executable runs inside one QApplication; offscreen unless the caller chose a
// platform (the X11 tests run inside scripts/with-x-session with a real display).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
