#include "core/compat/Charconv.h"

#ifdef KAGE_COMPAT_FLOAT_CHARCONV

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kage::compat {
namespace {

template <typename T>
std::to_chars_result shortest(char* first, char* last, T value, int maxDigits) {
  char buf[64];
  int n = 0;
  for (int digits = 1; digits <= maxDigits; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (!std::isfinite(value)) break;
    if (static_cast<T>(std::strtod(buf, nullptr)) == value) break;
  }
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, static_cast<std::size_t>(n));
  return {first + n, std::errc()};
}

template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
  if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
    return {first, std::errc::invalid_argument};
  const char* p = first;
  if (*p == '-') ++p;
  // Hexadecimal is not the general format: "0x1" reads as 0, up to the x.
  if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    value = static_cast<T>(*first == '-' ? -0.0 : 0.0);
    return {p + 1, std::errc()};
  }
  const std::string text(first, last);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  const auto used = end - text.c_str();
  if (used == 0) return {first, std::errc::invalid_argument};
  const bool tooBig = std::isfinite(v) && std::isinf(static_cast<T>(v));
  if (errno == ERANGE || tooBig) return {first + used, std::errc::result_out_of_range};
  value = static_cast<T>(v);
  return {first + used, std::errc()};
}

}  // namespace

std::to_chars_result to_chars(char* first, char* last, float value) { return shortest(first, last, value, 9); }
std::to_chars_result to_chars(char* first, char* last, double value) { return shortest(first, last, value, 17); }
std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return parse(first, last, value);
}
std::from_chars_result from_chars(const char* first, const char* last, float& value) {
  return parse(first, last, value);
}

}  // namespace kage::compat

#endif
