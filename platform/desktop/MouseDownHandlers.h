#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/InputMonitor.h"

namespace zq::platform {

// The installed mouse-down handlers of an InputMonitor. A handler removed while presses are being
// dispatched (a monitor that closes its own panel) is not called again.
class MouseDownHandlers {
 public:
  InputMonitor::Token addGlobal(InputMonitor::GlobalHandler handler);
  InputMonitor::Token addLocal(InputMonitor::LocalHandler handler);

  void dispatchGlobal(const MouseDown& press);
  // Answers true when a handler swallowed the press; later handlers do not see it then.
  bool dispatchLocal(const MouseDown& press);

  size_t globalCount() const;
  size_t localCount() const;

 private:
  struct Entry {
    InputMonitor::GlobalHandler global;
    InputMonitor::LocalHandler local;
    bool active = true;
  };
  InputMonitor::Token add(std::shared_ptr<Entry> entry);
  using List = std::vector<std::shared_ptr<Entry>>;
  // Shared with the tokens, which may outlive this object.
  std::shared_ptr<List> entries_ = std::make_shared<List>();
};

}  // namespace zq::platform
