#pragma once

namespace zq {

// Stand-in for the global hot-key binder until hot keys exist: binds nothing.
class HotkeyBinderStandIn {
 public:
  void bind() { isBound = true; }
  bool isBound = false;
};

}  // namespace zq
