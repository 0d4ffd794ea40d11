/*
 * When the effective uid is 0, drops the capabilities that override permission bits from the
 * calling thread's effective set, and the destructor puts back the saved mask. Only the first
 * capability word is changed.
 */
#include "tests/support/OwnerPermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zq::testsupport {
namespace {

// All three capability numbers are below 32, so they fit in data[0].
constexpr unsigned kOverrideBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};  // 0: the calling thread
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

}  // namespace

OwnerPermissions::OwnerPermissions() {
  if (::geteuid() != 0) return;
  __user_cap_data_struct data[2] = {};
  if (!capabilities(data, false)) {
    enforced_ = false;
    return;
  }
  savedEffective_ = data[0].effective;
  data[0].effective &= ~kOverrideBits;
  // A refused capset leaves enforced_ false and makes the destructor restore nothing.
  dropped_ = capabilities(data, true);
  enforced_ = dropped_;
}

OwnerPermissions::~OwnerPermissions() {
  if (!dropped_) return;
  __user_cap_data_struct data[2] = {};
  if (!capabilities(data, false)) return;
  data[0].effective = savedEffective_;
  capabilities(data, true);
}

}  // namespace zq::testsupport
