#pragma once

#include <QObject>
#include <QPointer>

#include "platform/desktop/NetworkPath.h"

class QNetworkInformation;

namespace zq::platform {

// The network path from QNetworkInformation's reachability. When no backend with reachability
// can be loaded (a system without NetworkManager, a container), nothing is known and no update
// is delivered, so the receiver keeps treating the path as online. Create and use on the main
// thread.
class QtNetworkPath final : public NetworkPath {
 public:
  QtNetworkPath();
  ~QtNetworkPath() override;

  void start(UpdateHandler handler) override;
  void cancel() override;

  // Whether a reachability backend was loaded (false: updates never come).
  bool hasBackend() const;

 private:
  void deliver();

  QObject context_;  // owns the signal connection, so cancel() can drop it
  QPointer<QNetworkInformation> information_;
  UpdateHandler handler_;
};

}  // namespace zq::platform
