// Floating-point std::to_chars / std::from_chars where the standard library
// has them (libstdc++ 11 and later), and a locale-free stand-in where it does
// not (libc++ 13, emscripten's). Once every toolchain has them this header
// goes, and its users call std:: again.
#pragma once

#include <charconv>
#include <system_error>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define KAGE_COMPAT_FLOAT_CHARCONV 1
#endif

namespace kage::compat {

#ifndef KAGE_COMPAT_FLOAT_CHARCONV
using std::from_chars;
using std::to_chars;
#else
using std::from_chars;  // the integer overloads
using std::to_chars;

// The shortest digits that read back as the same value, as the standard's
// plain to_chars writes them.
std::to_chars_result to_chars(char* first, char* last, float value);
std::to_chars_result to_chars(char* first, char* last, double value);
// The standard's general format: no leading '+', no hexadecimal, no
// "infinity" or "nan" spelled with a sign prefix other than '-'.
std::from_chars_result from_chars(const char* first, const char* last, double& value);
std::from_chars_result from_chars(const char* first, const char* last, float& value);
#endif

}  // namespace kage::compat
