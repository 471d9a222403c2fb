// The limits every reader of outside data applies (core/DataFile.h), and the
// ranges of field tables: what is refused, what still reads, and that a
// template copy meeting bad data in a running game changes nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameTest.h"
#include "core/DataFile.h"
#include "core/Fields.h"
#include "tools/Lookahead.h"

namespace kage {

// A component whose fields have ranges.
class RangedThing : public Component {
  KAGE_COMPONENT(RangedThing)
 public:
  // Binds each name used in scene data to its member. The ranges include both ends, so count takes
  // 1 and 10 but not 11. On a list or a vector the range holds for each item. The last field has
  // no range and is limited only by what a float can hold.
  static void describe(Fields<RangedThing>& f) {
    f.field("speed", &RangedThing::speed, fit::kSpeed)
        .field("size", &RangedThing::size, fit::kSize)
        .field("delays", &RangedThing::delays, fit::kDuration)
        .field("count", &RangedThing::count, Range{1, 10})
        .field("free", &RangedThing::free);
  }
  float speed = 0;
  Vec2 size;
  std::vector<float> delays;
  int count = 1;
  float free = 0;
};
KAGE_REGISTER(RangedThing)

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Makes the parent folders first, since an ofstream will not create them. The stream is a
// temporary, so the file is closed and complete before a caller reads it.
void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Depth 2 gives "[[]]".
std::string nestedLists(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(DataFile, ParsesOneValueWithinTheDepthAndNothingAfterIt) {
  // A byte order mark and blanks around the value are accepted.
  EXPECT_EQ(parseJson("\xEF\xBB\xBF {\"a\": [1, 2]} \n"), json::parse("{\"a\": [1, 2]}"));
  EXPECT_NO_THROW(parseJson(nestedLists(kMaxJsonDepth)));
  EXPECT_NO_THROW(parseJson("[\"" + std::string(1000, '[') + "\"]"));  // brackets in a text do not count
  const struct {
    const char* fault;
    // A std::string, not a C string, so that the case with a NUL in the middle keeps all 7 of its
    // bytes.
    std::string text;
    const char* says;
  } refused[] = {
      {"one level too deep", nestedLists(kMaxJsonDepth + 1), "nested deeper than 256"},
      {"objects count as lists do", std::string(300, '{') , "nested deeper than 256"},
      {"a second value", "12 13", "malformed JSON at byte"},
      {"a NUL and junk", std::string("12\0junk", 7), "a NUL byte"},
      {"a number too large for a double", "[1e999]", "malformed JSON"},
      {"nothing", "", "malformed JSON"},
  };
  for (auto& c : refused) {
    SCOPED_TRACE(c.fault);
    try {
      parseJson(c.text);
      ADD_FAILURE() << "read";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // The deepest list text is over 500 characters long, so the message cannot simply repeat its
      // input.
      EXPECT_LT(std::string(e.what()).size(), 200u) << e.what();
    }
  }
}

TEST(DataFile, ReadsOnlyRegularFilesWithinTheirSize) {
  // The process id keeps test processes running side by side out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("kage-datafile-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  writeFile(dir / "small", "1234");
  // Opening a FIFO that has no writer normally blocks, so a reader that did not check the file's
  // kind could hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  // This device never ends, so reading it to the end would never finish.
  fs::create_symlink("/dev/zero", dir / "zero");
  fs::create_symlink(dir / "small", dir / "link");

  // The size limit is inclusive: 4 bytes pass a limit of 4, and the same file is refused below
  // with a limit of 3.
  EXPECT_EQ(readRegularFile(dir / "small", 4), "1234");
  EXPECT_EQ(readRegularFile(dir / "link", 4), "1234");  // a link to a file is that file
  EXPECT_EQ(readRegularFile(dir / "missing", 4), std::nullopt);
  // A name longer than common file systems allow counts as missing, not as an error.
  EXPECT_EQ(readRegularFile(dir / std::string(300, 'x'), 4), std::nullopt);
  const struct {
    const char* name;
    const char* says;
  } refused[] = {{"small", "larger than 3 bytes"}, {"fifo", "not a regular file"}, {"zero", "not a regular file"},
                 {"", "is a folder"}};
  // The empty name leaves the path at the folder itself.
  for (auto& c : refused) {
    SCOPED_TRACE(c.name);
    try {
      readRegularFile(dir / c.name, 3);
      ADD_FAILURE() << "read";
    } catch (const DataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

TEST(DataFile, QuotesAShortPrefixOfALongValue) {
  const std::string quoted = quoteJson(json(std::string(10000, 'a')));
  EXPECT_EQ(quoted.size(), kQuotedChars + 3);
  EXPECT_EQ(quoted.substr(quoted.size() - 3), "...");
  EXPECT_EQ(quoteJson(json::parse("[1,2]")), "[1,2]");
}

class FieldRangeTest : public GameTest {};

TEST_F(FieldRangeTest, ValuesOutsideTheirFieldsRangeAreRefusedNamingTheField) {
  makeRuntime(dir_ / "assets");
  // The fields text starts with a comma because it is pasted right after the type. Each call
  // overwrites the same scene file.
  const auto scene = [&](const std::string& fields) {
    writeFile(dir_ / "scene.json",
              "{\"objects\": [{\"name\": \"Thing\", \"components\": [{\"type\": \"RangedThing\"" + fields + "}]}]}");
    return dir_ / "scene.json";
  };
  // Values right at the ends of their ranges load, and 3e38 still fits a float, whose largest
  // value is about 3.4e38.
  ASSERT_TRUE(rt_->loadSceneFileNow(
      scene(", \"speed\": -10000, \"size\": [0, 10000], \"delays\": [0, 2.5], \"count\": 10, \"free\": 3e38")))
      << rt_->lastError();
  const struct {
    const char* fields;
    const char* says;
  } refused[] = {
      {", \"speed\": 10001", "field \"speed\": the number 10001 is outside the field's range, from -10000 to 10000"},
      {", \"size\": [1, -0.5]", "field \"size\": the number -0.5 is outside"},
      {", \"delays\": [1, -1]", "field \"delays\": item 1: the number -1 is outside"},
      {", \"count\": 11", "field \"count\": the number 11 is outside the field's range, from 1 to 10"},
      {", \"count\": 4294967297", "field \"count\": expected a whole number"},
      {", \"free\": 1e39", "field \"free\": the number 1e+39 is too large"},
  };
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass the range 1 to 10, so it
  // must be refused before any narrowing. List items are numbered from 0, so the -1 in [1, -1] is
  // item 1.
  for (auto& c : refused) {
    SCOPED_TRACE(c.fields);
    EXPECT_FALSE(rt_->loadSceneFileNow(scene(c.fields)));
    EXPECT_NE(rt_->lastError().find("object \"Thing\": component \"RangedThing\": "), std::string::npos)
        << rt_->lastError();
    EXPECT_NE(rt_->lastError().find(c.says), std::string::npos) << rt_->lastError();
  }
}

TEST_F(FieldRangeTest, ACopyOfABadTemplateInARunningGameIsLoggedAndChangesNothing) {
  writeFile(dir_ / "assets/templates/FarCrate.json",
            "{\"name\": \"FarCrate\", \"children\": [{\"name\": \"Lid\", \"position\": [0, 1e39]}]}");
  writeFile(dir_ / "assets/templates/Loop.json", "{\"name\": \"Loop\", \"children\": [{\"template\": \"Loop\"}]}");
  writeFile(dir_ / "assets/templates/Broken.json", "{\"name\": \"Broken\", \"rotation\": 1e999}");
  writeFile(dir_ / "scene.json", "{\"objects\": [{\"name\": \"Stays\"}]}");
  start(dir_ / "assets", dir_ / "scene.json");
  rt_->frame(1.0f / 60);
  // Counted after a first frame, as the baseline for every template below.
  const auto before = rt_->objects().size();
  for (const char* name : {"FarCrate", "Loop", "Broken"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so that the count of exactly one error belongs to this template
    // alone.
    Log::clear();
    const Template* t = rt_->templateNamed(name);
    // A bad template may be refused at the lookup, giving null, or only when copied. Either way
    // one error is logged. The far crate's fault sits in its child, so the parent must not stay
    // behind either.
    if (t) {
      EXPECT_EQ(rt_->instantiate(*t, {1, 2, 0}), nullptr);
    }
    EXPECT_EQ(Log::count(LogLevel::Error), 1);
    // One more frame shows that the game still runs and that no object turns up late.
    rt_->frame(1.0f / 60);
    EXPECT_EQ(rt_->objects().size(), before);
    EXPECT_NE(rt_->find("Stays"), nullptr);
  }
}

TEST(AutoplayLookahead, AJumpForceBelowZeroGivesAFiniteAirTime) {
  Lookahead ahead;
  ahead.ninja.gravity = -20;
  ahead.ninja.jumpForce = -5;
  // isfinite is false for NaN as well as for infinity; the air time's value itself is left open.
  EXPECT_TRUE(std::isfinite(ahead.airTime(10)));
}

}  // namespace
}  // namespace kage
