#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>

// Reading the integers of SQLite's file format straight from a file's bytes: single bytes,
// big-endian 32-bit words and varints, never past the end the caller gives.
namespace zq::sqlitebytes {

inline constexpr int kMaxVarintBytes = 9;

inline int byteAt(const QByteArray& bytes, int64_t at) { return static_cast<unsigned char>(bytes.at(at)); }

inline uint32_t wordAt(const QByteArray& bytes, int64_t at) {
  return (uint32_t(byteAt(bytes, at)) << 24) | (uint32_t(byteAt(bytes, at + 1)) << 16) |
         (uint32_t(byteAt(bytes, at + 2)) << 8) | uint32_t(byteAt(bytes, at + 3));
}

// A varint read only inside [at, end); false when it runs past. `bytes` is a QByteArray or a
// std::string (a record's payload).
template <typename Bytes>
bool readVarint(const Bytes& bytes, int64_t at, int64_t end, int64_t* value, int* length) {
  uint64_t result = 0;
  for (int i = 0; i < kMaxVarintBytes; ++i) {
    if (at + i >= end) return false;
    const int b = static_cast<unsigned char>(bytes[static_cast<typename Bytes::size_type>(at + i)]);
    if (i == kMaxVarintBytes - 1) {
      *value = static_cast<int64_t>((result << 8) | uint64_t(b));
      *length = kMaxVarintBytes;
      return true;
    }
    result = (result << 7) | uint64_t(b & 0x7f);
    if (!(b & 0x80)) {
      *value = static_cast<int64_t>(result);
      *length = i + 1;
      return true;
    }
  }
  return false;
}

}  // namespace zq::sqlitebytes
