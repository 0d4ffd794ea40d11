#pragma once

namespace zq::testsupport {

// Makes file permission bits bind the calling thread even when it runs as root (as in CI
// containers), by dropping the capabilities that override them from its effective set for the
// lifetime of this object. Without root it changes nothing: the bits bind already.
class OwnerPermissions {
 public:
  OwnerPermissions();
  ~OwnerPermissions();
  OwnerPermissions(const OwnerPermissions&) = delete;
  OwnerPermissions& operator=(const OwnerPermissions&) = delete;

  // False when the overriding capabilities could not be dropped (the test should skip).
  bool enforced() const { return enforced_; }

 private:
  bool enforced_ = true;
  bool dropped_ = false;
  unsigned savedEffective_ = 0;
};

}  // namespace zq::testsupport
