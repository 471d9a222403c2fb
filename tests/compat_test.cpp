// The stand-ins for what an older standard library lacks read as the real
// ones do, checked here against the real ones.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "core/compat/Charconv.h"

namespace kage {
namespace {

TEST(Compat, ParseFloatingReadsAsFromChars) {
  const char* cases[] = {"0",     "-0",    "1.5",    "-2.25",  "1e3",   "1E-3",  "12abc", "1e",
                         ".5",    "5.",    "inf",    "-inf",   "nan",   "INF",   "1e400", "-1e400",
                         "+1",    " 1",    "\t1",    "",       "-",     "abc",   "0x1A",  "-0x1",
                         "1.5.5", "--1",   "0.1",    "1e-300", "2.5e+2", "123456789012345678901234567890"};
  for (const char* text : cases) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    const std::string s = text;
    double expected = 42, got = 42;
    const auto want = std::from_chars(s.data(), s.data() + s.size(), expected);
    const auto have = compat::parseFloating(s.data(), s.data() + s.size(), got);
    EXPECT_EQ(have.ec, want.ec);
    EXPECT_EQ(have.ptr - s.data(), want.ptr - s.data());
    if (std::isnan(expected))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, expected);
    EXPECT_EQ(std::signbit(got), std::signbit(expected));
  }
}

}  // namespace
}  // namespace kage
