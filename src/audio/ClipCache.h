// The clip cache: synthesised clips kept on disk between runs, so that a
// start after the first reads its sounds instead of making them again.
//
// The folder is $XDG_CACHE_HOME/kage (when that is an absolute path), else
// ~/.cache/kage. Each clip is one file, "NAME-KEY.clip", where KEY is a hash
// of the bytes of its parameter file, the synthesiser's version and the
// sample rate; inside, a header repeats the key and the sample count and
// holds a checksum of the samples. A file that is missing, short, damaged
// or made for other parameters is never trusted: the clip is made again
// and the file written anew. Files are written to a temporary name in the
// folder and renamed over the old one, so that two processes starting at
// once each read either no file or a whole one. A cache that cannot be
// written is no error: the clip is simply made at every start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kage {

class ClipCache {
 public:
  // Where clips are kept; empty when no folder can be named (no HOME).
  static std::filesystem::path folder();
  // Keeps clips elsewhere (tests, tools); an empty path goes back to the
  // default folder.
  static void setFolder(std::filesystem::path folder);

  // The key of a parameter file's bytes for this synthesiser.
  static std::uint64_t key(std::string_view parameterBytes, int sampleRate);
  // The file a clip of that name and key is kept in.
  static std::filesystem::path fileFor(std::string_view name, std::uint64_t key);

  // The kept samples, or nothing when the file is missing or not to be
  // trusted.
  static std::optional<std::vector<std::int16_t>> load(std::string_view name, std::uint64_t key);
  // Keeps the samples; returns false when the file could not be written.
  // Safe from any thread, and from several processes at once.
  static bool store(std::string_view name, std::uint64_t key, const std::vector<std::int16_t>& samples);
};

}  // namespace kage
