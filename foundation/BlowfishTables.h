#pragma once
// The published initial values of the Blowfish P-array and S-boxes, which
// every key schedule starts from.
#include <cstdint>

namespace blowfish_tables {

inline constexpr int kRounds = 16;

extern const std::uint32_t kInitialP[kRounds + 2];
extern const std::uint32_t kInitialS[4][256];

}  // namespace blowfish_tables
