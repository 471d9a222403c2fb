// The game's counters (coins, metres, kills, shurikens) add with a stop at
// the ends of the int range instead of wrapping: an absurd count saved once
// must not come back as a negative balance.
//
//   coins = addCapped(coins, 1);
#pragma once

#include <cstdint>
#include <limits>

namespace kage {

// a + b, held within the int range.
constexpr int addCapped(int a, int b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace kage
