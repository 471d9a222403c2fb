#include "core/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace kage {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

std::string errnoText(int e) { return std::strerror(e); }

// The first place where lists and objects nest deeper than the limit, or
// npos. A linear scan, so that no parser or walker ever meets such a value.
std::size_t tooDeepAt(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
  // Opened without blocking, so that a FIFO cannot hold the start; its kind
  // is then checked on what was opened, not on the name.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT || e == ENOTDIR || e == ENAMETOOLONG) return std::nullopt;
    throw DataError("cannot be read: " + errnoText(e));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info;
  if (::fstat(fd, &info) != 0) throw DataError("cannot be read: " + errnoText(errno));
  if (S_ISDIR(info.st_mode)) throw DataError("is a folder, not a file");
  if (!S_ISREG(info.st_mode)) throw DataError("is not a regular file");
  if (static_cast<unsigned long long>(info.st_size) > maxBytes)
    throw DataError("is larger than " + std::to_string(maxBytes) + " bytes");
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DataError("cannot be read: " + errnoText(errno));
    }
    if (n == 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
    // It may grow while it is read.
    if (text.size() > maxBytes) throw DataError("is larger than " + std::to_string(maxBytes) + " bytes");
  }
  return text;
}

nlohmann::json parseJson(std::string_view text) {
  // The JSON library takes a NUL byte for the end of the text, so "12\0junk"
  // would read as 12; JSON allows no raw NUL anywhere.
  if (auto nul = text.find('\0'); nul != std::string_view::npos)
    throw DataError("malformed JSON at byte " + std::to_string(nul + 1) + ": a NUL byte");
  if (auto deep = tooDeepAt(text); deep != std::string_view::npos)
    throw DataError("malformed JSON at byte " + std::to_string(deep + 1) + ": nested deeper than " +
                    std::to_string(kMaxJsonDepth) + " levels");
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    std::string why = e.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error ... - junk; last read: '...'"
    if (auto colon = why.find(": "); colon != std::string::npos) why = why.substr(colon + 2);
    throw DataError("malformed JSON at byte " + std::to_string(e.byte) + ": " + quoteText(why));
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double (1e999).
    std::string why = e.what();
    if (auto end = why.find("] "); end != std::string::npos) why = why.substr(end + 2);
    throw DataError("malformed JSON: " + quoteText(why));
  }
}

nlohmann::json readJsonData(const std::filesystem::path& file, std::size_t maxBytes) {
  try {
    auto text = readRegularFile(file, maxBytes);
    if (!text) throw DataError("no such file");
    return parseJson(*text);
  } catch (const DataError& e) {
    throw DataError(file.string() + ": " + e.what());
  } catch (const std::exception& e) {
    throw DataError(file.string() + ": cannot be read: " + e.what());
  }
}

std::string quoteText(std::string_view text) {
  if (text.size() <= kQuotedChars) return std::string(text);
  return std::string(text.substr(0, kQuotedChars)) + "...";
}

std::string quoteJson(const nlohmann::json& j) {
  // Values are at most kMaxJsonDepth deep, so the dump is safe; only long
  // ones are cut.
  return quoteText(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool pathExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

}  // namespace kage
