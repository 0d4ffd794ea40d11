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

namespace zq::testsupport {

// Collects what logLine writes to standard output between start and stop. logLine writes with
// write(2) to descriptor 1, so the descriptor itself is redirected into a temporary file.
class StdoutCapture {
 public:
  StdoutCapture() {
    file_.open();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(file_.handle(), STDOUT_FILENO);
  }
  ~StdoutCapture() { stop(); }
  // Restores standard output and answers the captured lines.
  QStringList stop() {
    if (saved_ >= 0) {
      std::fflush(stdout);
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
      saved_ = -1;
      QFile reader(file_.fileName());
      reader.open(QIODevice::ReadOnly);
      lines_ = QString::fromUtf8(reader.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    return lines_;
  }

 private:
  QTemporaryFile file_;
  int saved_ = -1;
  QStringList lines_;
};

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

  std::unique_ptr<BundleIDConfigurationService> makeService() {
    return std::make_unique<BundleIDConfigurationService>(
        platform.scheduler, platform.notifications, platform.preferences, configPath(),
        [this](const QString& event, const QMap<QString, QString>& properties,
               const std::optional<QString>& hostBundleId, const std::optional<QString>& hostName) {
          events.push_back({event, properties, hostBundleId, hostName});
        });
  }

  void writeConfigFile(const QByteArray& text) {
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  QByteArray readConfigFile() const {
    QFile file(configPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QJsonObject configJson() const { return QJsonDocument::fromJson(readConfigFile()).object(); }

  QTemporaryDir dir;
  platform::testing::TestPlatform platform;
  std::vector<TrackedEvent> events;
};

}  // namespace zq::testsupport
