/*
 * Puts new content in place through a temporary file: create it beside the target, write and flush
 * it, run the optional hook, rename it over the target, then call persistFile. A failure up to the
 * rename returns a message and skips the remaining steps. Once the rename is done the result is
 * "", even if the directory cannot be opened or flushed.
 */
#include "core/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kage {
namespace {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal interrupted the call before it wrote anything, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than offered: if 6 of 10 go out, the next round offers the last
    // 4.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string replaceFile(const std::filesystem::path& file, std::string_view bytes, const char* temporaryPattern,
                        const std::function<bool(const std::filesystem::path&)>& beforeRename, bool syncDirectory) {
  namespace fs = std::filesystem;
  const fs::path dir = file.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot make " + dir.string() + ": " + ec.message();

  std::string temporary = (dir / temporaryPattern).string();
  // Fills in the pattern inside the string itself, so later uses of temporary name the real file.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return "cannot create a file in " + dir.string() + ": " + std::strerror(errno);
  // Flushed before the rename: otherwise a crash can leave the new name on
  // an empty file, and the old content lost with the new.
  int failure = 0;
  if (!writeAll(fd, bytes) || ::fsync(fd) != 0) failure = errno;
  // Closed even after a failed write; the first error is the one kept.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return "cannot write " + temporary + ": " + std::strerror(failure);
  }
  if (beforeRename && !beforeRename(fs::path(temporary))) return std::string(kStoppedBeforeRename);
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    // Read before unlink, which may overwrite errno.
    failure = errno;
    ::unlink(temporary.c_str());
    return "cannot rename " + temporary + " to " + file.string() + ": " + std::strerror(failure);
  }
  persistFile(file);
  if (!syncDirectory) return {};
  // The rename itself reaches the disk with the directory.
  if (const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return {};
}

}  // namespace kage
