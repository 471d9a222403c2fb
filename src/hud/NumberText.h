// Numbers as the interface writes them.
#pragma once

#include <string>

namespace kage {

// The general form: a whole number shows its digits alone, with no decimal
// point and no exponent whatever its size; anything else the shortest
// digits that read back as the same float.
std::string generalNumber(float value);

// The "F0" form: rounded to a whole number (halves away from zero), with no
// decimal point.
std::string wholeNumber(float value);

}  // namespace kage
