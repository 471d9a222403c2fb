// The game's one random generator. Seeded from the clock unless a seed is
// given (--seed), so that a seeded headless run repeats exactly.
#pragma once

#include <cstdint>

namespace kage {

class Random {
 public:
  static void seed(std::uint64_t seed);
  // An integer in [min, max): min included, max excluded. Returns min when
  // the range is empty.
  static int range(int min, int max);
  // A float in [min, max].
  static float range(float min, float max);
};

}  // namespace kage
