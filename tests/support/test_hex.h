// Lower-case hexadecimal of bytes, for comparing digests, keys and
// ciphertexts with what outside tools print.
#pragma once

#include <stddef.h>

#include <string>

namespace vxtest {

inline std::string Hex(const void* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; i++) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

inline std::string Hex(const std::string& bytes) { return Hex(bytes.data(), bytes.size()); }

}  // namespace vxtest
