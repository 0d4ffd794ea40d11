/*
 * Builds gtest instance names for host cases by joining the toolkit's name with SingleLine or
 * MultiLine.
 */
#include "tests/integration/hosts/HostCase.h"

namespace zq::testsupport {

std::string hostCaseName(const ::testing::TestParamInfo<HostCase>& info) {
  return std::string(HostProcess::name(info.param.toolkit)) +
         (info.param.field == HostProcess::Field::Single ? "SingleLine" : "MultiLine");
}

}  // namespace zq::testsupport
