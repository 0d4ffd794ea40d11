#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "platform/x11/RunningApplication.h"

namespace zq {

namespace platform {
class Workspace;
}

// Logs every application that comes to the front and records its use in the per-application
// configuration, so each application the person works in gets a record (discovery and last-use
// dates) whether or not they ever polish text in it. Main thread only.
class FocusLogger : public QObject {
  Q_OBJECT

 public:
  // Records one use of an application: its identifier, and its name when it has one.
  using RecordBundleUsage = std::function<void(const QString& bundleID, const std::optional<QString>& name)>;

  FocusLogger(platform::Workspace& workspace, RecordBundleUsage recordBundleUsage, QObject* parent = nullptr);

  // Starts observing activations and logs the application in front; later calls do nothing.
  void start();
  bool isRunning() const { return isRunning_; }

  // One delivered activation; an invalid application stands for a notification without one.
  void handleActivation(const std::optional<platform::RunningApplication>& application);
  void logActivation(const platform::RunningApplication& application);

 private:
  platform::Workspace& workspace_;
  RecordBundleUsage recordBundleUsage_;
  bool isRunning_ = false;
};

}  // namespace zq
