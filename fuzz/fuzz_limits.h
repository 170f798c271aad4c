#pragma once
// Limits shared by the fuzz targets: small inputs and small pictures keep
// every execution fast, so the fuzzer explores more of the decoders.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace lvx::fuzz {

inline constexpr std::size_t kMaxInputBytes = 64 * 1024;
inline constexpr std::int64_t kMaxPixels = 65'536;

// Stops the run with a crash report when an invariant of the code under test
// does not hold (the fuzzer keeps the input that caused it).
inline void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace lvx::fuzz
