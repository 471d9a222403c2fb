/*
 * Reports loopback as unavailable and leaves the caller's struct untouched.
 */
#include "audio/Loopback.h"

namespace kage {

std::string openLoopback(int, Loopback&) { return "the browser's OpenAL has no loopback device"; }

}  // namespace kage
