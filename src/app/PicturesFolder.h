// Where the window's F12 screenshots go: the player's pictures folder, as
// the desktop names it, never the save folder.
//
//   1. $XDG_PICTURES_DIR, when set;
//   2. XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs (default
//      ~/.config/user-dirs.dirs), the file `xdg-user-dir PICTURES` reads,
//      with its "$HOME/" expanded;
//   3. ~/Pictures, when it exists;
//   4. the current folder.
//
// Reading the file ourselves gives what xdg-user-dir gives, without a
// process started on a key press.
#pragma once

#include <filesystem>
#include <functional>

namespace kage {

// The environment, one variable at a time: nullptr when unset.
using Environment = std::function<const char*(const char* name)>;

std::filesystem::path picturesFolder(const Environment& env, const std::filesystem::path& currentFolder);
// The same from this process's environment and current folder.
std::filesystem::path picturesFolder();

}  // namespace kage
