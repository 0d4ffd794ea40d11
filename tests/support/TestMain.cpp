#include <gtest/gtest.h>
#include <QApplication>

// Every test executable runs inside one QApplication: offscreen unless the caller chose a
// platform or runs inside scripts/with-x-session, where the tests get the real display.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("ZQ_X_SESSION")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
