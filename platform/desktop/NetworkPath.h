#pragma once

#include <functional>

namespace zq::platform {

// Tells whether the machine has a usable network path at all (an interface with a route), not
// whether the internet or the backend answers; the network monitor's probe answers that.
class NetworkPath {
 public:
  enum class Status { Satisfied, Unsatisfied, RequiresConnection };
  using UpdateHandler = std::function<void(Status)>;

  virtual ~NetworkPath() = default;

  // Starts delivering path updates to handler: the current path soon after the start, then every
  // change. Updates may arrive on any thread; receivers hand them over to their own thread.
  // A second start replaces the handler.
  virtual void start(UpdateHandler handler) = 0;
  // Stops the updates; no handler call begins after cancel returns.
  virtual void cancel() = 0;
};

}  // namespace zq::platform
