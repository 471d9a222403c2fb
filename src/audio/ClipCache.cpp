/*
 * Keeps rendered samples on disk and reads them back only after the header, key, size and checksum
 * agree. The file name and the header both carry the key, which mixes the synthesiser version,
 * sample rate and parameter bytes, so a change in one of them leads to another file. load() and
 * store() both go through fileFor(), which asks folder() for the directory. The chosen directory
 * is the one setting shared between threads, and it sits behind a mutex.
 */
#include "audio/ClipCache.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "audio/Synth.h"

namespace kage {
namespace {

constexpr char kMagic[8] = {'K', 'A', 'G', 'E', 'C', 'L', 'I', 'P'};
constexpr const char* kFolderName = "kage";
constexpr const char* kExtension = ".clip";
// The longest clip the cache will read back: ten minutes at 44100 Hz.
constexpr std::uint64_t kMaxSamples = 44100ull * 600;

// Written and read as raw bytes: four 8-byte fields with no padding, 32 bytes in all, followed by
// two bytes per sample. Three samples make a 38-byte file. Changing a field changes the format on
// disk.
struct FileHeader {
  char magic[8];
  std::uint64_t key;
  std::uint64_t count;
  std::uint64_t checksum;
};

// Never destroyed: a clip still being made may be kept while the process ends.
std::mutex& folderLock() {
  static std::mutex& m = *new std::mutex;
  return m;
}
std::filesystem::path& chosenFolder() {
  static std::filesystem::path& folder = *new std::filesystem::path;
  return folder;
}

std::uint64_t fnv1a(const void* data, std::size_t size, std::uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

std::uint64_t checksum(const std::vector<std::int16_t>& samples) {
  return fnv1a(samples.data(), samples.size() * sizeof(std::int16_t));
}

// Sixteen digits with leading zeros plus the terminator fill the 17 bytes, so names have a
// fixed-width key: 255 becomes 00000000000000ff.
std::string hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

std::filesystem::path ClipCache::folder() {
  {
    // The path is copied out while the lock is held, since setFolder() may replace it from another
    // thread.
    std::lock_guard<std::mutex> lock(folderLock());
    if (!chosenFolder().empty()) return chosenFolder();
  }
  // A relative XDG_CACHE_HOME is to be ignored, as the base-directory rules say.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
    return std::filesystem::path(cache) / kFolderName;
  if (const char* home = std::getenv("HOME"); home && home[0])
    return std::filesystem::path(home) / ".cache" / kFolderName;
  return {};
}

void ClipCache::setFolder(std::filesystem::path folder) {
  std::lock_guard<std::mutex> lock(folderLock());
  chosenFolder() = std::move(folder);
}

// The version and rate are hashed first, and that result becomes the starting value for the
// parameter bytes.
std::uint64_t ClipCache::key(std::string_view parameterBytes, int sampleRate) {
  const std::int32_t stamp[2] = {Synth::kVersion, sampleRate};
  return fnv1a(parameterBytes.data(), parameterBytes.size(), fnv1a(stamp, sizeof stamp));
}

std::filesystem::path ClipCache::fileFor(std::string_view name, std::uint64_t key) {
  std::filesystem::path dir = folder();
  if (dir.empty()) return {};
  return dir / (std::string(name) + "-" + hex(key) + kExtension);
}

std::optional<std::vector<std::int16_t>> ClipCache::load(std::string_view name, std::uint64_t key) {
  std::filesystem::path file = fileFor(name, key);
  if (file.empty()) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  FileHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return std::nullopt;
  // The count is checked before the vector is sized, so a damaged header cannot ask for a huge
  // allocation.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key || h.count == 0 || h.count > kMaxSamples)
    return std::nullopt;
  std::vector<std::int16_t> samples(static_cast<std::size_t>(h.count));
  if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2)))
    return std::nullopt;
  // Nothing may follow: a longer file is not the one that was written.
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  if (checksum(samples) != h.checksum) return std::nullopt;
  return samples;
}

bool ClipCache::store(std::string_view name, std::uint64_t key, const std::vector<std::int16_t>& samples) {
  std::filesystem::path file = fileFor(name, key);
  if (file.empty() || samples.empty()) return false;
  std::error_code ec;
  // An error here is not examined: if the folder is still absent, the stream below fails to open
  // and store() returns false.
  std::filesystem::create_directories(file.parent_path(), ec);
  // A name of its own for each writer, in the same folder so that the
  // rename replaces the file in one step.
  static std::atomic<unsigned> serial{0};
  std::filesystem::path temp = file;
  // The process id separates processes and the counter separates calls within one process.
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  FileHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = key;
  h.count = samples.size();
  h.checksum = checksum(samples);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
    // Flushing brings a late write error, such as a full disk, into the stream state before it is
    // tested. The block then closes the file ahead of the rename.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace kage
