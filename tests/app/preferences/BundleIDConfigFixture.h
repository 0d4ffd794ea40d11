/*
 * Builds the configuration service on a file in a fresh temporary folder, using the test
 * platform's scheduler, notifications and preferences. Every service made here uses the same path
 * and appends to the same event list. A test can therefore drop one service and build another to
 * check what reloads, and can seed or inspect the raw file directly.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "app/preferences/BundleIDConfigurationService.h"
#include "platform/testing/TestPlatform.h"
#include "tests/support/StdoutCapture.h"

namespace zq::testsupport {

// One call to the tracker, holding its four arguments as given.
struct TrackedEvent {
  QString event;
  QMap<QString, QString> properties;
  std::optional<QString> hostBundleId;
  std::optional<QString> hostName;
};

// A configuration service on a real file in a temporary folder (whose "Preferences" folder does
// not exist until the first save), on virtual time, recording its usage events.
class BundleIDConfigTest : public ::testing::Test {
 protected:
  QString configPath() const { return dir.path() + "/Preferences/ai.zenquill.bundleid-config.json"; }

  // The tracker lambda captures the fixture, so a service must be destroyed before the fixture is.
  std::unique_ptr<BundleIDConfigurationService> makeService() {
    return std::make_unique<BundleIDConfigurationService>(
        platform.scheduler, platform.notifications, platform.preferences, configPath(),
        [this](const QString& event, const QMap<QString, QString>& properties,
               const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
          events.push_back({event, properties, hostBundleId, hostName});
        });
  }

  // Creates the Preferences folder first, since it is absent until the service's first save. A
  // failed open ends only this helper, with a fatal failure recorded.
  void writeConfigFile(const QByteArray& text) {
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  QByteArray readConfigFile() const {
    QFile file(configPath());
    // A missing or unopenable file reads as empty bytes, so configJson then yields an empty
    // object.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QJsonObject configJson() const { return QJsonDocument::fromJson(readConfigFile()).object(); }

  QTemporaryDir dir;
  platform::testing::TestPlatform platform;
  std::vector<TrackedEvent> events;
};

}  // namespace zq::testsupport
