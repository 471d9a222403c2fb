/*
 * Picks a folder by trying sources in turn, where an empty result from one means going on to the
 * next. The environment and the current folder come in as arguments, so the choice can be run
 * against made-up values; the overload without arguments supplies the real ones.
 */
#include "app/PicturesFolder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace kage {
namespace {

constexpr const char* kVariable = "XDG_PICTURES_DIR";
constexpr const char* kUserDirsFile = "user-dirs.dirs";
constexpr const char* kDefaultFolder = "Pictures";

// Unset and empty variables come out the same, so callers test only for empty.
std::string setOrEmpty(const Environment& env, const char* name) {
  const char* v = env(name);
  return v ? std::string(v) : std::string();
}

// XDG_PICTURES_DIR="$HOME/Pictures" in user-dirs.dirs: a shell assignment
// of a quoted path that may start with $HOME. A folder set to $HOME itself
// means "none" to the desktop, and is none here.
std::filesystem::path fromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  const std::string prefix = std::string(kVariable) + "=\"";
  for (std::string line; std::getline(in, line);) {
    // The length test keeps the opening quote from passing as the closing one: a line that is just
    // the 18-character prefix also ends in a quote, and its length below would wrap around.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) return {};
      // With home "/home/me", "$HOME/Pictures" loses its first 5 characters and becomes
      // "/home/me/Pictures".
      value = home + value.substr(5);
    }
    if (value.empty() || value.front() != '/') return {};
    const std::filesystem::path folder = std::filesystem::path(value).lexically_normal();
    // lexically_normal keeps a trailing slash, so "/home/me/" and "/home/me" compare unequal and
    // each needs its own test.
    if (!home.empty() && folder == std::filesystem::path(home + "/").lexically_normal()) return {};
    if (!home.empty() && folder == std::filesystem::path(home).lexically_normal()) return {};
    return folder;
  }
  return {};
}

}  // namespace

std::filesystem::path picturesFolder(const Environment& env, const std::filesystem::path& currentFolder) {
  if (std::string set = setOrEmpty(env, kVariable); !set.empty()) return set;
  const std::string home = setOrEmpty(env, "HOME");
  std::string config = setOrEmpty(env, "XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (!config.empty())
    if (auto folder = fromUserDirs(std::filesystem::path(config) / kUserDirsFile, home); !folder.empty())
      return folder;
  // With an error code, a folder that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  if (!home.empty() && std::filesystem::is_directory(std::filesystem::path(home) / kDefaultFolder, ec))
    return std::filesystem::path(home) / kDefaultFolder;
  return currentFolder;
}

std::filesystem::path picturesFolder() {
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) here = ".";
  return picturesFolder([](const char* name) { return std::getenv(name); }, here);
}

}  // namespace kage
