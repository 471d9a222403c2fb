/*
 * Draws integers and floats from one shared engine, so every call advances the same sequence and
 * the order of calls affects later results.
 */
#include "core/Random.h"

#include <chrono>
#include <random>

namespace kage {
namespace {

std::mt19937_64& engine() {
  static std::mt19937_64 e(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return e;
}

}  // namespace

void Random::seed(std::uint64_t seed) { engine().seed(seed); }

int Random::range(int min, int max) {
  if (max <= min) return min;
  // This distribution includes both ends: range(0, 3) asks for 0 to 2.
  return std::uniform_int_distribution<int>(min, max - 1)(engine());
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(engine());
}

}  // namespace kage
