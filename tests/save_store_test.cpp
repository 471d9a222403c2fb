// The save store: the exact bytes of each saved file, what unreadable and
// missing entries read as, keys that may not become paths, and saves cut
// short between the temporary file and the rename.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// Tests SaveStore through real files: values are saved and the bytes on disk compared, or bytes
// are written directly and then loaded. A present but unreadable entry gives the type's zero value
// and an Error line, while a missing one gives the caller's default and a Warning; the fallbacks
// are mostly chosen to tell the two apart. The store's directory and hook, the clock and the log
// are shared by the whole process, so the fixture sets them up and puts them back around each
// test. The constant here is the UTF-8 byte order mark that opens each saved file.
const std::string kMark = "\xEF\xBB\xBF";

// The value types pick their own overload; nothing else may slip through
// as a boolean or be cut down to 32 bits on the way.
template <class V>
concept Saveable = requires(V v) { SaveStore::save("key", v); };
// The second argument of a load is the fallback, and its type alone decides how the file is read.
template <class V>
concept Loadable = requires(V v) { SaveStore::load("key", v); };
static_assert(Saveable<std::int32_t> && Saveable<bool> && Saveable<DateTime>);
// A string literal converts to bool by a standard pointer conversion, and double or long would
// narrow silently, so a plain set of overloads would accept them. A loosened overload stops the
// build here rather than failing a test.
static_assert(!Saveable<const char*> && !Saveable<std::string> && !Saveable<float> && !Saveable<double> &&
              !Saveable<long> && !Saveable<unsigned>);
static_assert(Loadable<std::int32_t> && Loadable<bool> && Loadable<DateTime>);
static_assert(!Loadable<const char*> && !Loadable<float> && !Loadable<long>);

// Throws on bad text, so a typo in a test date fails that test instead of passing on some default
// date.
DateTime at(const char* text) {
  const auto parsed = DateTime::parseRoundTrip(text);
  if (!parsed) throw std::logic_error(std::string("bad date-time in test: ") + text);
  return *parsed;
}

// A file that can't be opened reads as an empty string, so a match against non-empty bytes also
// proves that the file exists.
std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Goes around the store to plant arbitrary content. The stream is a temporary that closes at the
// end of its statement, so the bytes have been handed over before a load looks for them.
void writeBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// With the error_code overload a missing directory gives an empty set instead of an exception. An
// empty result therefore doesn't prove that the directory exists.
std::set<std::string> namesIn(const std::string& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.insert(entry.path().filename().string());
  return names;
}

class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kage-save-test-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why the pattern is a writable array and
    // is copied into root_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ + "/data";  // not there yet: the first save has to make it
    SaveStore::setDirectory(dir_);
    Clock::reset();
    Log::setEcho(false);
    Log::clear();
  }

  void TearDown() override {
    // A test that leaves early may not have cleared its hook, and a hook can hold references to
    // that test's locals.
    SaveStore::setBeforeReplaceHook({});
    // An empty directory puts the store back on its default one.
    SaveStore::setDirectory({});
    Clock::reset();
    Log::setEcho(true);
    fs::remove_all(root_);
  }

  // The key is the file name as it stands, with no extension. The path is built from dir_, so it
  // doesn't follow a test that points the store elsewhere.
  std::string fileOf(const std::string& key) const { return dir_ + "/" + key; }

  std::string root_;
  std::string dir_;
};

using Value = std::variant<std::int32_t, bool, DateTime>;

struct RoundTripCase {
  const char* name;
  std::string key;
  Value value;
  std::string json;  // what follows the mark in the file
};

TEST_F(SaveStoreTest, SavedValuesHaveTheirExactBytesAndReadBack) {
  // The keys are under test as much as the values: "..." and ".skin" are plain file names despite
  // their dots, while "." and ".." are refused further down. The two integer limits must come
  // through without losing a digit.
  const RoundTripCase cases[] = {
      {"Balance", "Moedas", 1250, "1250"},
      {"Zero", "recorde", 0, "0"},
      {"NegativeInteger", "totalInimigosMortos", -42, "-42"},
      {"SmallestInteger", "SkinEscolhida", std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {"LargestInteger", "SkinEscolhida", std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {"True", "TutorialFinished", true, "true"},
      {"False", "audio", false, "false"},
      {"DateTimeAheadOfUtc", "PropagandaAssistida", at("2026-12-23T10:03:58.1234567+01:00"),
       "\"2026-12-23T10:03:58.1234567+01:00\""},
      {"DateTimeBehindUtc", "PropagandaAssistida", at("1969-07-20T16:17:40.0000001-04:00"),
       "\"1969-07-20T16:17:40.0000001-04:00\""},
      {"ZeroDateTime", "PropagandaAssistida", DateTime::zero(), "\"0001-01-01T00:00:00.0000000+00:00\""},
      {"KeyWithSpacesAndAccents", "Skin Ninj\xC3\xA1 Vermelho", true, "true"},
      {"KeyOfThreeDots", "...", 3, "3"},
      {"HiddenKey", ".skin", 5, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the directory, so the listing below can be compared with exactly
    // one name.
    fs::remove_all(dir_);
    Log::clear();

    // The alternative held by the variant picks the overload: 1250 goes out as an integer and true
    // as a boolean.
    std::visit([&](const auto& v) { SaveStore::save(c.key, v); }, c.value);

    EXPECT_EQ(readBytes(fileOf(c.key)), kMark + c.json);
    EXPECT_EQ(namesIn(dir_), std::set<std::string>{c.key}) << "a temporary file was left behind";
    EXPECT_TRUE(SaveStore::exists(c.key));
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int32_t>) {
            // The fallback always differs from the saved value, so a load that wrongly gave back
            // its default would fail. For 1250 it is 7; a saved 7 would get 8.
            EXPECT_EQ(SaveStore::load(c.key, v == 7 ? 8 : 7), v);
          } else if constexpr (std::is_same_v<T, bool>) {
            EXPECT_EQ(SaveStore::load(c.key, !v), v);
          } else {
            const DateTime loaded = SaveStore::load(c.key, Clock::now());
            // Only the instant is compared, because a loaded date-time comes back in the local
            // zone and its offset may differ from the saved one.
            EXPECT_EQ(loaded.utcTicks, v.utcTicks);
          }
        },
        c.value);
    // The message is built only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(Log::lines().empty()) << Log::lines().front().text;
  }
}

TEST_F(SaveStoreTest, ASaveReplacesTheWholeFile) {
  SaveStore::saveInt("Moedas", 1250);
  SaveStore::saveInt("Moedas", 7);
  // The second value is shorter on purpose: writing 7 over 1250 without truncating would leave
  // 7250.
  EXPECT_EQ(readBytes(fileOf("Moedas")), kMark + "7");
  SaveStore::saveDateTime("PropagandaAssistida", at("2026-12-23T10:03:58.1234567+01:00"));
  SaveStore::saveDateTime("PropagandaAssistida", at("2026-12-23T10:03:58.1234567Z"));
  // A trailing Z is written out as +00:00, so the saved form has an explicit offset either way.
  EXPECT_EQ(readBytes(fileOf("PropagandaAssistida")), kMark + "\"2026-12-23T10:03:58.1234567+00:00\"");
}

TEST_F(SaveStoreTest, ASavedDateTimeReadsBackInTheLocalZone) {
  // The fixed clock stands for a machine two hours east of UTC.
  Clock::fix(at("2027-01-01T12:00:00+02:00"));
  const DateTime saved = at("2026-12-23T10:03:58.1234567-04:00");
  SaveStore::saveDateTime("PropagandaAssistida", saved);
  const DateTime loaded = SaveStore::loadDateTime("PropagandaAssistida", DateTime::zero());
  EXPECT_EQ(loaded.utcTicks, saved.utcTicks);
  EXPECT_EQ(loaded.offsetMinutes, 120);
  // 10:03:58 at -04:00 is 14:03:58 in UTC, which is 16:03:58 at +02:00. The seven fractional
  // digits survive the change of zone.
  EXPECT_EQ(loaded.roundTrip(), "2026-12-23T16:03:58.1234567+02:00");
}

// Tells the table-driven tests which typed load to call for a row.
enum class Kind { Int, Bool, Date };

TEST_F(SaveStoreTest, UnreadableContentReadsAsTheZeroValueNotTheDefault) {
  // Several rows are one step from valid. 2147483648 is one above the largest 32-bit integer, and
  // 12 followed by 70 KiB of spaces would be good JSON if its size were not refused. The quoted
  // "12" and "true" show that strings are not converted.
  const struct {
    const char* name;
    Kind kind;
    // Must be a std::string, since some rows hold NUL bytes. The row with "12\0junk" gives its
    // length, 7; without it the text would end at the NUL and leave a valid 12.
    std::string bytes;
  } cases[] = {
      {"TrueUnderAnIntegerKey", Kind::Int, kMark + "true"},
      {"EmptyFile", Kind::Int, ""},
      {"OnlyTheMark", Kind::Int, kMark},
      {"Garbage", Kind::Int, "garbage"},
      {"Fraction", Kind::Int, kMark + "1.5"},
      {"AboveTheIntegerRange", Kind::Int, kMark + "2147483648"},
      {"BelowTheIntegerRange", Kind::Int, kMark + "-2147483649"},
      {"NumberInAString", Kind::Int, kMark + "\"12\""},
      {"TwoValues", Kind::Int, kMark + "12 34"},
      {"JunkAfterANul", Kind::Int, kMark + std::string("12\0junk", 7)},
      {"NestedDeeperThanTheLimit", Kind::Int, std::string(300, '[') + std::string(300, ']')},
      {"LargerThan64KiB", Kind::Int, kMark + "12" + std::string(70 * 1024, ' ')},
      {"Array", Kind::Int, kMark + "[1]"},
      {"Null", Kind::Int, kMark + "null"},
      {"NumberTooLargeForAnyType", Kind::Int, kMark + "1e400"},
      {"TwoMarks", Kind::Int, kMark + kMark + "12"},
      {"Utf16Text", Kind::Int, std::string("\xFF\xFE" "1\0" "2\0", 6)},
      {"OneUnderABooleanKey", Kind::Bool, kMark + "1"},
      {"EmptyBooleanFile", Kind::Bool, ""},
      {"QuotedTrue", Kind::Bool, kMark + "\"true\""},
      {"CutShortTrue", Kind::Bool, kMark + "tru"},
      {"TextThatIsNoDate", Kind::Date, kMark + "\"not a date\""},
      {"NumberUnderADateKey", Kind::Date, kMark + "12"},
      {"EmptyDateFile", Kind::Date, ""},
      {"DateWithoutOffset", Kind::Date, kMark + "\"2026-12-23T10:03:58.1234567\""},
      {"DayThatDoesNotExist", Kind::Date, kMark + "\"2026-02-30T00:00:00.0000000+00:00\""},
      {"UnquotedDate", Kind::Date, kMark + "2026-12-23T10:03:58.1234567+01:00"},
  };
  const DateTime fallbackDate = at("2026-06-01T00:00:00Z");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A key per case keeps the files apart and lets the log check below look for the very entry
    // that failed.
    const std::string key = std::string("key") + c.name;
    writeBytes(fileOf(key), c.bytes);
    Log::clear();

    // Existence says nothing about content: an empty or garbled file still counts as a saved key.
    // It also rules out the missing-key path, which would return the fallback.
    ASSERT_TRUE(SaveStore::exists(key));
    switch (c.kind) {
      case Kind::Int: EXPECT_EQ(SaveStore::loadInt(key, 99), 0); break;
      case Kind::Bool: EXPECT_FALSE(SaveStore::loadBool(key, true)); break;
      case Kind::Date: {
        const DateTime loaded = SaveStore::loadDateTime(key, fallbackDate);
        EXPECT_EQ(loaded.utcTicks, DateTime::zero().utcTicks);
        // The text pins the offset as well as the instant: the zero date stays at +00:00.
        EXPECT_EQ(loaded.roundTrip(), "0001-01-01T00:00:00.0000000+00:00");
        break;
      }
    }
    EXPECT_TRUE(Log::contains(LogLevel::Error, key));
    // A warning is kept for missing keys, so an unreadable one must not log it too.
    EXPECT_EQ(Log::count(LogLevel::Warning), 0);
    EXPECT_EQ(readBytes(fileOf(key)), c.bytes) << "reading changed the file";
  }
}

TEST_F(SaveStoreTest, AFileWithoutTheMarkReadsAsOneWithIt) {
  const struct {
    const char* name;
    Kind kind;
    std::string json;
    Value expected;
  } cases[] = {
      {"Integer", Kind::Int, "1250", 1250},
      {"NegativeInteger", Kind::Int, "-3", -3},
      {"True", Kind::Bool, "true", true},
      {"False", Kind::Bool, "false", false},
      {"DateTime", Kind::Date, "\"2026-12-23T10:03:58.1234567+01:00\"",
       at("2026-12-23T10:03:58.1234567+01:00")},
      {"ShortDateTimeInUtc", Kind::Date, "\"2026-12-23T09:03:58Z\"", at("2026-12-23T09:03:58Z")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::clear();
    // Each value is read twice under separate keys, such as IntegerBare and IntegerMarked, and
    // both must give the same result with nothing logged.
    for (const std::string& mark : {std::string(), kMark}) {
      const std::string key = std::string(c.name) + (mark.empty() ? "Bare" : "Marked");
      writeBytes(fileOf(key), mark + c.json);
      switch (c.kind) {
        case Kind::Int: {
          const auto expected = std::get<std::int32_t>(c.expected);
          EXPECT_EQ(SaveStore::loadInt(key, 99), expected) << key;
          break;
        }
        case Kind::Bool: {
          const bool expected = std::get<bool>(c.expected);
          EXPECT_EQ(SaveStore::loadBool(key, !expected), expected) << key;
          break;
        }
        case Kind::Date: {
          const DateTime expected = std::get<DateTime>(c.expected);
          EXPECT_EQ(SaveStore::loadDateTime(key, DateTime::zero()).utcTicks, expected.utcTicks) << key;
          break;
        }
      }
    }
    EXPECT_TRUE(Log::lines().empty());
  }
}

TEST_F(SaveStoreTest, AMissingKeyGivesTheDefaultAndAWarningNamingIt) {
  const DateTime fallbackDate = at("2026-06-01T08:30:00.0000001+02:00");
  // The order matters: the first pass needs the directory to be absent, and the save in the second
  // pass creates it.
  for (bool directoryExists : {false, true}) {
    SCOPED_TRACE(directoryExists ? "in an existing directory" : "before the directory exists");
    if (directoryExists) SaveStore::saveInt("someOtherKey", 1);
    Log::clear();

    EXPECT_FALSE(SaveStore::exists("Moedas"));
    EXPECT_EQ(SaveStore::loadInt("Moedas", 0), 0);
    EXPECT_EQ(SaveStore::loadInt("recorde", 17), 17);
    EXPECT_EQ(SaveStore::loadInt("totalInimigosMortos", -5), -5);
    EXPECT_TRUE(SaveStore::loadBool("audio", true));
    EXPECT_FALSE(SaveStore::loadBool("TutorialFinished", false));
    const DateTime loaded = SaveStore::loadDateTime("PropagandaAssistida", fallbackDate);
    EXPECT_EQ(loaded.utcTicks, fallbackDate.utcTicks);
    // A default comes back untouched, offset included, whereas a date-time read from a file is
    // moved to the local zone.
    EXPECT_EQ(loaded.offsetMinutes, fallbackDate.offsetMinutes);

    // One warning for each of the six loads; the exists() call before them adds none.
    EXPECT_EQ(Log::count(LogLevel::Warning), 6);
    EXPECT_EQ(Log::count(LogLevel::Error), 0);
    for (const char* key : {"Moedas", "recorde", "totalInimigosMortos", "audio", "TutorialFinished",
                            "PropagandaAssistida"}) {
      // The quotes are part of the match, so the log must name the whole key and not merely
      // contain its letters.
      EXPECT_TRUE(Log::contains(LogLevel::Warning, std::string("\"") + key + "\"")) << key;
    }
    // Reads leave the disk as they found it.
    EXPECT_EQ(fs::exists(dir_), directoryExists);
    if (directoryExists) {
      EXPECT_EQ(namesIn(dir_), std::set<std::string>{"someOtherKey"});
    }
  }
}

TEST_F(SaveStoreTest, KeysThatAreNotPlainFileNamesAreRefusedUntouched) {
  // A file one level up that a path-like key would reach.
  writeBytes(root_ + "/victim", "keep");
  fs::create_directories(dir_);
  Log::clear();

  // Both kinds of slash are refused, although a backslash is legal in a Linux file name. The
  // entries with a NUL give their length, since a plain literal would stop at it and "a\0b" would
  // become the valid key "a".
  const std::string rejected[] = {
      "", ".", "..", "a/b", "../victim", root_ + "/absolute", "a\\b", "..\\victim", std::string("a\0b", 3),
      std::string("\0", 1), "trailing/",
  };
  for (const auto& key : rejected) {
    SCOPED_TRACE("key of " + std::to_string(key.size()) + " bytes: " + key);
    // Every entry point has to check the key itself. Loads throw as well, and don't fall back to
    // the default as they do for a missing key.
    EXPECT_THROW(SaveStore::saveInt(key, 1), std::invalid_argument);
    EXPECT_THROW(SaveStore::saveBool(key, true), std::invalid_argument);
    EXPECT_THROW(SaveStore::saveDateTime(key, Clock::now()), std::invalid_argument);
    EXPECT_THROW(SaveStore::loadInt(key, 1), std::invalid_argument);
    EXPECT_THROW(SaveStore::loadBool(key, true), std::invalid_argument);
    EXPECT_THROW(SaveStore::loadDateTime(key, Clock::now()), std::invalid_argument);
    EXPECT_THROW(SaveStore::exists(key), std::invalid_argument);
  }
  EXPECT_TRUE(namesIn(dir_).empty());
  // Only the two names planted by the test remain, so neither the absolute key nor those starting
  // with ".." made anything here.
  EXPECT_EQ(namesIn(root_), (std::set<std::string>{"data", "victim"}));
  EXPECT_EQ(readBytes(root_ + "/victim"), "keep");
  EXPECT_TRUE(Log::lines().empty()) << "a refused key was read";
}

TEST_F(SaveStoreTest, ASaveCutShortBeforeTheRenameLeavesTheOldValue) {
  SaveStore::saveInt("Moedas", 1250);

  std::vector<std::string> temporaries;
  std::vector<std::string> contents;
  // The hook gets the path of the temporary file once the new value is written and before it takes
  // the key's place. Returning false abandons the save there without an exception.
  SaveStore::setBeforeReplaceHook([&](const std::string& path) {
    temporaries.push_back(path);
    contents.push_back(readBytes(path));
    return false;  // the game dies here
  });
  SaveStore::saveInt("Moedas", 99);
  SaveStore::saveInt("recorde", 640);  // a first save of a key, cut short alike
  SaveStore::setBeforeReplaceHook({});

  // By then each new value was whole on the disk, beside the old one.
  ASSERT_EQ(temporaries.size(), 2u);
  // The contents were read inside the hook, which shows that the file was complete before the
  // rename and not merely by the end of the save.
  EXPECT_EQ(contents, (std::vector<std::string>{kMark + "99", kMark + "640"}));
  // The temporary file has to share the key's directory, because a rename can't cross file
  // systems.
  for (const auto& path : temporaries) EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir_));

  // The next start finds the old value, and the stray temporary files are
  // not taken for keys.
  Log::clear();
  EXPECT_EQ(readBytes(fileOf("Moedas")), kMark + "1250");
  EXPECT_TRUE(SaveStore::exists("Moedas"));
  EXPECT_EQ(SaveStore::loadInt("Moedas", 0), 1250);
  EXPECT_FALSE(SaveStore::exists("recorde"));
  EXPECT_EQ(SaveStore::loadInt("recorde", 0), 0);
  for (const auto& path : temporaries) EXPECT_TRUE(fs::exists(path));
  const auto names = namesIn(dir_);
  EXPECT_EQ(names.size(), 3u);  // "Moedas" and the two strays
  EXPECT_EQ(names.count("Moedas"), 1u);
  // Only errors are counted: loading the absent "recorde" above logs a warning, as for any missing
  // key.
  EXPECT_EQ(Log::count(LogLevel::Error), 0);

  // And saving goes on as normal with the strays still there.
  SaveStore::saveInt("Moedas", 300);
  SaveStore::saveInt("recorde", 640);
  EXPECT_EQ(SaveStore::loadInt("Moedas", 0), 300);
  EXPECT_EQ(SaveStore::loadInt("recorde", 0), 640);
  EXPECT_EQ(readBytes(fileOf("Moedas")), kMark + "300");
  // "Moedas", "recorde" and the two strays. A completed save leaves no temporary file of its own
  // and doesn't clear away older ones.
  EXPECT_EQ(namesIn(dir_).size(), 4u);
}

TEST_F(SaveStoreTest, ASaveThatThrowsMidwayLeavesTheOldValue) {
  SaveStore::saveBool("audio", true);
  SaveStore::setBeforeReplaceHook([](const std::string&) -> bool { throw std::runtime_error("power cut"); });
  // An exception from the hook passes through the save to the caller; it isn't turned into a log
  // line like a failure to write.
  EXPECT_THROW(SaveStore::saveBool("audio", false), std::runtime_error);
  SaveStore::setBeforeReplaceHook({});
  // The fallback is false, so true can only have come from the file saved first.
  EXPECT_TRUE(SaveStore::loadBool("audio", false));
  EXPECT_EQ(readBytes(fileOf("audio")), kMark + "true");
}

TEST_F(SaveStoreTest, ASaveThatCannotBeWrittenIsLoggedAndTheGameGoesOn) {
  // The data directory's place is taken by a file: nothing can be made there.
  writeBytes(dir_, "not a directory");
  Log::clear();
  // Failing to write is reported in the log alone. Callers get no exception or result to check, so
  // play continues with the value unsaved.
  EXPECT_NO_THROW(SaveStore::saveInt("Moedas", 1250));
  EXPECT_TRUE(Log::contains(LogLevel::Error, "\"Moedas\""));
  EXPECT_EQ(readBytes(dir_), "not a directory");
  EXPECT_FALSE(SaveStore::exists("Moedas"));
  // With a file in the directory's place the key counts as missing, not unreadable, so the default
  // 4 comes back instead of 0.
  EXPECT_EQ(SaveStore::loadInt("Moedas", 4), 4);

  // Nor below it.
  SaveStore::setDirectory(dir_ + "/deeper/still");
  Log::clear();
  EXPECT_NO_THROW(SaveStore::saveBool("audio", false));
  EXPECT_TRUE(Log::contains(LogLevel::Error, "\"audio\""));
}

TEST_F(SaveStoreTest, AKeyWhosePathIsADirectoryExistsButHoldsNoValue) {
  fs::create_directories(fileOf("Moedas"));
  Log::clear();
  EXPECT_TRUE(SaveStore::exists("Moedas"));
  // The save fails because a file can't be renamed over a directory. Unlike a save abandoned by
  // the hook, it then removes its temporary file.
  EXPECT_NO_THROW(SaveStore::saveInt("Moedas", 1250));
  EXPECT_TRUE(Log::contains(LogLevel::Error, "\"Moedas\""));
  EXPECT_TRUE(fs::is_directory(fileOf("Moedas")));
  EXPECT_EQ(namesIn(dir_), std::set<std::string>{"Moedas"}) << "the failed save left its temporary file";

  Log::clear();
  // The entry is present but unreadable, hence 0 and an error instead of the default 4.
  EXPECT_EQ(SaveStore::loadInt("Moedas", 4), 0);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "\"Moedas\""));
}

TEST_F(SaveStoreTest, SavesMakeTheMissingDirectoryWithItsParents) {
  SaveStore::setDirectory(root_ + "/a/b/c");
  SaveStore::saveInt("Moedas", 5);
  // The path is spelled out because fileOf() still points into dir_.
  EXPECT_EQ(readBytes(root_ + "/a/b/c/Moedas"), kMark + "5");
  EXPECT_EQ(SaveStore::directory(), root_ + "/a/b/c");
}

// Sets or clears one environment variable for a test.
class EnvGuard {
 public:
  // A null value unsets the variable. The old value is copied before the change, since setenv may
  // invalidate the pointer that getenv returned.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvGuard() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
    else unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly in the middle of another test.
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  // The pointer is kept, not the text, so the name must outlive the guard; string literals do.
  const char* name_;
  // An empty optional means the variable was not set at all, which is different from being set to
  // an empty string.
  std::optional<std::string> saved_;
};

TEST(SaveStoreDirectory, FollowsTheUsersDataHome) {
  const struct {
    const char* dataHome;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/home", "/home/ana", "/data/home/kage"},
      {nullptr, "/home/ana", "/home/ana/.local/share/kage"},
      {"", "/home/ana", "/home/ana/.local/share/kage"},
      {"relative/share", "/home/ana", "/home/ana/.local/share/kage"},  // relative ones are ignored
      {nullptr, nullptr, ""},                                           // no default at all...
      {"relative/share", "relative/home", ""},                          // ...rather than a relative one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The guards live for one pass of the loop, so each case starts from the real environment
    // again.
    EnvGuard dataHome("XDG_DATA_HOME", c.dataHome);
    EnvGuard home("HOME", c.home);
    EXPECT_EQ(SaveStore::defaultDirectory(), c.expected);
    SaveStore::setDirectory({});
    EXPECT_EQ(SaveStore::directory(), c.expected);
    SaveStore::setDirectory("/elsewhere");
    EXPECT_EQ(SaveStore::directory(), "/elsewhere");
    // This test has no fixture to reset the store, so it leaves it on the default directory
    // itself.
    SaveStore::setDirectory({});
  }
}

TEST_F(SaveStoreTest, AKeyThatIsNoRegularFileIsUnreadableAndNeverWaitedOn) {
  fs::create_directories(dir_);
  // Opening a FIFO with no writer would normally block, and /dev/zero has no end. A load that
  // opened or read them like ordinary files would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo(fileOf("fifo").c_str(), 0644), 0);
  // The link is judged by what it points to, a device, so it is refused like the FIFO.
  fs::create_symlink("/dev/zero", fileOf("zero"));
  for (const char* key : {"fifo", "zero"}) {
    SCOPED_TRACE(key);
    Log::clear();
    EXPECT_EQ(SaveStore::loadInt(key, 7), 0);
    EXPECT_TRUE(Log::contains(LogLevel::Error, "is not a regular file"));
  }
}

TEST_F(SaveStoreTest, TheSweepRemovesOnlyTheStoresOwnTemporaryFiles) {
  fs::create_directories(dir_);
  for (const char* name : {".kage-save-a1B2c3", ".kage-save-zzzzzz", ".kage-save-short", ".kage-save-toolong1",
                           "kage-save-abcdef", "Moedas"})
    writeBytes(fileOf(name), "1");
  fs::create_directories(fileOf(".kage-save-folder"));
  // A match is ".kage-save-" plus exactly six characters, on a regular file: a1B2c3 and zzzzzz go.
  // "short" has five, "toolong1" has eight, one name lacks the leading dot, and "folder" has six
  // but is a directory.
  EXPECT_EQ(SaveStore::sweepTemporaries(), 2);
  EXPECT_EQ(namesIn(dir_), (std::set<std::string>{".kage-save-short", ".kage-save-toolong1", "kage-save-abcdef",
                                                   "Moedas", ".kage-save-folder"}));
}

TEST_F(SaveStoreTest, WithNoDirectoryLoadsAndSavesAreRefusedWithAnError) {
  EnvGuard dataHome("XDG_DATA_HOME", nullptr);
  EnvGuard home("HOME", nullptr);
  SaveStore::setDirectory({});
  // Stops the test if a default directory is still found, because the save below would then write
  // into it.
  ASSERT_EQ(SaveStore::directory(), "");
  SaveStore::saveInt("Moedas", 5);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "no data folder"));
  Log::clear();
  // Having no directory counts as an error and not as a missing key, so the result is 0 and the
  // default 9 is not used.
  EXPECT_EQ(SaveStore::loadInt("Moedas", 9), 0);
  EXPECT_TRUE(Log::contains(LogLevel::Error, "no data folder"));
  // Joining the key to an empty directory would give a relative path and drop the file into the
  // working directory.
  EXPECT_FALSE(fs::exists("Moedas"));
}

}  // namespace
}  // namespace kage
