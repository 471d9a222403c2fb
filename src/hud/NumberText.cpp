#include "hud/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kage {

std::string generalNumber(float v) {
  char buf[64];
  if (std::isfinite(v) && std::nearbyint(v) == v) {
    // -0 would otherwise read "-0".
    std::snprintf(buf, sizeof buf, "%.0f", v == 0 ? 0.0 : static_cast<double>(v));
    return buf;
  }
  // The fewest significant digits that read back as the same float (no
  // floating-point to_chars: not every standard library we build with has it).
  constexpr int kFloatDigits = 9;
  for (int digits = 1; digits < kFloatDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*g", kFloatDigits, static_cast<double>(v));
  return buf;
}

std::string wholeNumber(float v) {
  char buf[64];
  const double rounded = std::round(static_cast<double>(v));
  // -0.4 rounds to a zero that must not read "-0".
  std::snprintf(buf, sizeof buf, "%.0f", rounded == 0 ? 0.0 : rounded);
  return buf;
}

}  // namespace kage
