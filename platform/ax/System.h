#pragma once

#include <cstdint>

#include "platform/ax/Element.h"

namespace zq::ax {

// Entry points of the accessibility interface: the system-wide element (which answers
// "AXFocusedUIElement" and "AXFocusedApplication"), application elements by process, and the
// trust check.
class System {
 public:
  virtual ~System() = default;

  virtual ElementRef systemWide() = 0;
  // The element of the application with that process id; null when the process is not exposed.
  virtual ElementRef applicationElement(int64_t pid) = 0;
  // Whether this process can read other applications. With prompt, a negative answer also asks
  // for access the platform's way and tells the person what else is needed.
  virtual bool isTrusted(bool prompt) = 0;
};

}  // namespace zq::ax
