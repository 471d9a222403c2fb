// Reading data that comes from outside the program: scene files, templates,
// scripts, saved keys, the game-services record. Every error of the file
// system, the JSON library or the standard library becomes one DataError
// whose message says what is wrong and quotes at most a short prefix of a
// bad value; the caller adds the file, the object and the field.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kage {

// Lists and objects nest at most this deep in any data we read; the limit
// keeps every recursive walk of a value (dumps, comparisons, the scene
// builder) far from the end of the stack.
inline constexpr int kMaxJsonDepth = 256;
// The largest scene, template or script file read.
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t{16} << 20;
// How much of a bad value an error message quotes.
inline constexpr std::size_t kQuotedChars = 60;

struct DataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The bytes of a regular file (or of a link to one) of at most `maxBytes`;
// std::nullopt when nothing is at that path. Anything else there (a folder,
// a FIFO, a device, a larger file) and any failure to read is a DataError.
// Never blocks on a FIFO.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// One JSON value, with nothing but white space after it, nested at most
// kMaxJsonDepth deep, whose numbers fit a double; a DataError otherwise.
// A leading UTF-8 byte-order mark is skipped.
nlohmann::json parseJson(std::string_view text);

// readRegularFile, then parseJson; a missing file is a DataError too.
// The message starts with the file's path.
nlohmann::json readJsonData(const std::filesystem::path& file, std::size_t maxBytes = kMaxSceneFileBytes);

// A value as compact JSON, cut after kQuotedChars characters ("...").
std::string quoteJson(const nlohmann::json& j);
std::string quoteText(std::string_view text);

// True when something is at `path`; false also when the path cannot even
// name a file (too long, a file in the middle). Never throws.
bool pathExists(const std::filesystem::path& path);

}  // namespace kage
