// Floating-point std::from_chars where the standard library has it
// (libstdc++ 11 and later), and a stand-in where it does not (libc++ 13,
// emscripten's). Once every toolchain has it this header goes, and its users
// call std:: again.
#pragma once

#include <charconv>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define KAGE_COMPAT_FLOAT_CHARCONV 1
#endif

namespace kage::compat {

// The stand-in, built everywhere so that it is tested against the real one:
// the standard's general format, as std::from_chars reads it (no leading
// whitespace, no '+', no hexadecimal; the C locale's decimal point).
std::from_chars_result parseFloating(const char* first, const char* last, double& value);

using std::from_chars;  // with KAGE_COMPAT_FLOAT_CHARCONV, the integer overloads
#ifdef KAGE_COMPAT_FLOAT_CHARCONV
inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return parseFloating(first, last, value);
}
#endif

}  // namespace kage::compat
