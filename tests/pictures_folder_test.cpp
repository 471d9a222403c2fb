// Where F12 puts its screenshots: the desktop's pictures folder by the XDG
// rules, else ~/Pictures, else the current folder; never the save folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/PicturesFolder.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// Runs picturesFolder() over a table of environments and compares the path it returns. The cases
// share one temporary home, so each puts the user-dirs file and Pictures into its own state before
// the call. Variables come from the case's map through a lookup function, not from the process.
TEST(PicturesFolder, FollowsTheXdgRulesThenPicturesThenHere) {
  const fs::path root = fs::temp_directory_path() / ("kage-pictures-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", here = root / "here";
  // The stream in userDirs creates no folders, so without .config its write would fail silently.
  fs::create_directories(home / ".config");
  fs::create_directories(here);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // lookup.
  auto userDirs = [&](const std::string& line) {
    std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                   << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                   << line << "\n";
  };
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string userDirsLine;  // "" for no file
    bool picturesExists;
    fs::path expected;
  };
  // Bilder is never created, yet home / "Bilder" is expected: a configured folder need not exist,
  // while ~/Pictures must.
  const Case cases[] = {
      {"the variable wins", {{"XDG_PICTURES_DIR", "/srv/shots"}, {"HOME", home.string()}},
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true, "/srv/shots"},
      {"user-dirs.dirs, $HOME expanded", {{"HOME", home.string()}}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true,
       home / "Bilder"},
      {"user-dirs.dirs with a full path", {{"HOME", home.string()}}, "XDG_PICTURES_DIR=\"/data/pics\"", false,
       "/data/pics"},
      {"a folder set to home itself is none", {{"HOME", home.string()}}, "XDG_PICTURES_DIR=\"$HOME/\"", true,
       home / "Pictures"},
      {"no file: ~/Pictures", {{"HOME", home.string()}}, "", true, home / "Pictures"},
      {"no file and no ~/Pictures: here", {{"HOME", home.string()}}, "", false, here},
      {"no home at all: here", {}, "", false, here},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(home / ".config/user-dirs.dirs");
    if (!c.userDirsLine.empty()) userDirs(c.userDirsLine);
    fs::remove_all(home / "Pictures");
    if (c.picturesExists) fs::create_directories(home / "Pictures");
    // Like getenv, gives null for an unset name; the pointer stays valid while the case lives.
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(picturesFolder(env, here), c.expected);
  }
  // Reached even after a mismatch, since EXPECT_EQ does not leave the test.
  fs::remove_all(root);
}

}  // namespace
}  // namespace kage
