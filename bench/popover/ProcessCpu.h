#pragma once

#include <QtGlobal>
#include <chrono>
#include <cstdint>
#include <optional>

namespace zq::bench {

// What the kernel has counted for one process so far: the CPU time of all its threads (those that
// have ended included) and the times its live threads were put to sleep or pre-empted, each one a
// wake-up.
struct CpuSample {
  std::chrono::nanoseconds cpu{0};
  uint64_t contextSwitches = 0;
};

// Read from /proc; nothing when the process is gone.
std::optional<CpuSample> sampleProcess(qint64 pid);

// The share of one core that the CPU time between two samples is over `wall`, in percent.
double corePercent(const CpuSample& before, const CpuSample& after, std::chrono::nanoseconds wall);

}  // namespace zq::bench
