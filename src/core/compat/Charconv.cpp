#include "core/compat/Charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kage::compat {

std::from_chars_result parseFloating(const char* first, const char* last, double& value) {
  if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
    return {first, std::errc::invalid_argument};
  const char* p = first;
  if (*p == '-') ++p;
  // Hexadecimal is not the general format: "0x1" reads as 0, up to the x.
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = *first == '-' ? -0.0 : 0.0;
    return {p + 1, std::errc()};
  }
  const std::string text(first, last);  // strtod wants the end marked
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  const auto used = end - text.c_str();
  if (used == 0) return {first, std::errc::invalid_argument};
  if (errno == ERANGE && std::isinf(v)) return {first + used, std::errc::result_out_of_range};
  value = v;
  return {first + used, std::errc()};
}

}  // namespace kage::compat
