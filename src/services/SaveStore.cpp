#include "services/SaveStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "core/DataFile.h"
#include "core/Files.h"
#include "core/Log.h"

namespace kage {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kAppFolder = "kage";
// Temporary files are hidden and carry a random tail (mkstemp), so a stray
// one from a crash can neither be mistaken for nor overwrite a saved key.
constexpr const char* kTemporaryPattern = ".kage-save-XXXXXX";
// Saved values are a handful of bytes; a larger file is not one of ours.
constexpr std::size_t kMaxValueBytes = 64 * 1024;
constexpr const char* kNoDirectory = "no data folder (HOME is not set; give --data-dir)";

struct StoreState {
  std::string directory;  // empty until first asked for or set
  SaveStore::ReplaceHook beforeReplace;
};

StoreState& state() {
  static StoreState s;
  return s;
}

// A key is a file name inside the data directory and nothing else.
void checkKey(std::string_view key) {
  const bool plain = !key.empty() && key != "." && key != ".." &&
                     key.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
  if (plain) return;
  std::string shown;
  for (char c : key) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  throw std::invalid_argument("SaveStore: key \"" + shown + "\" is not a plain file name");
}

std::string pathOf(std::string_view key) {
  std::string path = SaveStore::directory();
  path += '/';
  path += key;
  return path;
}

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

void writeValue(std::string_view key, const std::string& json) {
  checkKey(key);
  if (SaveStore::directory().empty()) {
    Log::error("SaveStore: could not save " + quoted(key) + ": " + kNoDirectory);
    return;
  }
  std::string bytes(kByteOrderMark);
  bytes += json;
  const auto& hook = state().beforeReplace;
  std::string failure = replaceFile(pathOf(key), bytes, kTemporaryPattern, [&](const std::filesystem::path& temporary) {
    return !hook || hook(temporary.string());
  });
  if (!failure.empty() && failure != kStoppedBeforeRename)
    Log::error("SaveStore: could not save " + quoted(key) + ": " + failure);
}

// Reads the key's file and hands its JSON to `convert`, which yields the
// value or nothing when the JSON holds another type. Missing entries give
// the fallback; everything unreadable gives `zero`.
template <class T, class Convert>
T readValue(std::string_view key, const T& fallback, const T& zero, const char* typeName, Convert convert) {
  checkKey(key);
  if (SaveStore::directory().empty()) {
    Log::error("SaveStore: could not read " + quoted(key) + ": " + kNoDirectory);
    return zero;
  }
  // The parser skips one leading byte-order mark itself, so a file with or
  // without the mark reads the same; a second mark is not JSON. Only a
  // regular file of at most kMaxValueBytes is read: a FIFO, a device or a
  // huge file under a key is unreadable, never waited on or loaded whole.
  nlohmann::json value;
  try {
    std::optional<std::string> text = readRegularFile(pathOf(key), kMaxValueBytes);
    if (!text) {
      Log::warning("SaveStore: no value saved under " + quoted(key) + ", using the default");
      return fallback;
    }
    value = parseJson(*text);
  } catch (const std::exception& e) {
    Log::error("SaveStore: could not read " + quoted(key) + ": " + e.what());
    return zero;
  }
  if (std::optional<T> converted = convert(value)) return *converted;
  Log::error("SaveStore: " + quoted(key) + " does not hold " + typeName + ": " + quoteJson(value));
  return zero;
}

std::optional<std::int32_t> asInt(const nlohmann::json& j) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(hi)) return static_cast<std::int32_t>(v);
  } else if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v >= lo && v <= hi) return static_cast<std::int32_t>(v);
  }
  return std::nullopt;
}

std::optional<bool> asBool(const nlohmann::json& j) {
  if (j.is_boolean()) return j.get<bool>();
  return std::nullopt;
}

std::optional<DateTime> asDateTime(const nlohmann::json& j) {
  if (!j.is_string()) return std::nullopt;
  auto parsed = DateTime::parseRoundTrip(j.get_ref<const std::string&>());
  // The game reads saved times as local times, whatever zone they were
  // written in.
  if (parsed) parsed->offsetMinutes = Clock::localOffsetMinutes(parsed->utcTicks);
  return parsed;
}

}  // namespace

std::string SaveStore::defaultDirectory() {
  // A relative XDG_DATA_HOME is to be ignored, as the base-directory rules
  // ask: it would move with the working directory.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return std::string(dataHome) + "/" + kAppFolder;
  // Nor is a relative HOME taken: with none, there is no default.
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  return std::string(home) + "/.local/share/" + kAppFolder;
}

void SaveStore::setDirectory(std::string path) { state().directory = std::move(path); }

const std::string& SaveStore::directory() {
  auto& s = state();
  if (s.directory.empty()) s.directory = defaultDirectory();
  return s.directory;
}

void SaveStore::saveInt(std::string_view key, std::int32_t value) {
  writeValue(key, nlohmann::json(value).dump());
}

void SaveStore::saveBool(std::string_view key, bool value) { writeValue(key, nlohmann::json(value).dump()); }

void SaveStore::saveDateTime(std::string_view key, const DateTime& value) {
  writeValue(key, nlohmann::json(value.roundTrip()).dump());
}

std::int32_t SaveStore::loadInt(std::string_view key, std::int32_t fallback) {
  return readValue<std::int32_t>(key, fallback, 0, "an integer", asInt);
}

bool SaveStore::loadBool(std::string_view key, bool fallback) {
  return readValue<bool>(key, fallback, false, "a boolean", asBool);
}

DateTime SaveStore::loadDateTime(std::string_view key, const DateTime& fallback) {
  return readValue<DateTime>(key, fallback, DateTime::zero(), "a date-time", asDateTime);
}

bool SaveStore::exists(std::string_view key) {
  checkKey(key);
  struct stat info;
  return ::stat(pathOf(key).c_str(), &info) == 0;
}

int SaveStore::sweepTemporaries() {
  const std::string& dir = directory();
  if (dir.empty()) return 0;
  // Only names of the form the store writes: the pattern with its six
  // random characters in place of the Xs.
  const std::string_view pattern = kTemporaryPattern;
  const std::string_view prefix = pattern.substr(0, pattern.find('X'));
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != pattern.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code kind;
    if (!it->is_regular_file(kind) || it->is_symlink(kind)) continue;
    if (std::filesystem::remove(it->path(), kind)) ++removed;
  }
  return removed;
}

void SaveStore::setBeforeReplaceHook(ReplaceHook hook) { state().beforeReplace = std::move(hook); }

}  // namespace kage
