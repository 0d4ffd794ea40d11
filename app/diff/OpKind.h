#pragma once

#include <cstdint>

namespace zq {

// One step of an edit script between two token sequences. `del` stands for deletion: the
// plain word is a C++ keyword.
enum class OpKind : std::uint8_t { equal, del, insert };

}  // namespace zq
