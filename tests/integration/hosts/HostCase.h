#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/integration/hosts/HostProcess.h"

namespace zq::testsupport {

// One of our test editors with one of its fields focused: the parameter of tests that run
// against every kind of host field.
struct HostCase {
  HostProcess::Toolkit toolkit;
  HostProcess::Field field;
};

// Both toolkits, each with its single-line and its multi-line field focused.
inline constexpr HostCase kEveryHostCase[] = {
    {HostProcess::Toolkit::Qt, HostProcess::Field::Single},
    {HostProcess::Toolkit::Qt, HostProcess::Field::Multi},
    {HostProcess::Toolkit::Gtk, HostProcess::Field::Single},
    {HostProcess::Toolkit::Gtk, HostProcess::Field::Multi},
};

// The instance's name: toolkit and field ("QtSingleLine", "GTKMultiLine").
std::string hostCaseName(const ::testing::TestParamInfo<HostCase>& info);

}  // namespace zq::testsupport
