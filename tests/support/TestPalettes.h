#pragma once

#include <QPalette>

namespace zq::testsupport {

// A light and a dark desktop palette, for views that follow the desktop's look.
class TestPalettes {
 public:
  static QPalette light();
  static QPalette dark();
};

}  // namespace zq::testsupport
