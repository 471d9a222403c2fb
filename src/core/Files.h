// Files that must survive a crash: saved keys, the game-services record.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kage {

// Replaces `file` with `bytes` so that a crash at any moment leaves either
// the old content or the new one, never a part of either: the bytes go to a
// temporary file in the same directory (named by `temporaryPattern`, a
// mkstemp pattern ending in "XXXXXX"), which is flushed to disk and renamed
// over the file. The directory is made when missing.
//
// With `syncDirectory` the rename is flushed too, so that the new content is
// on disk when the call returns; without it a power cut just after the call
// may bring the old content back (never a damaged one), at half the cost.
//
// Returns "" on success, otherwise what went wrong (kStoppedBeforeRename
// when `beforeRename` stopped it). `beforeRename` is for
// tests: it runs once the temporary file is complete, and returning false
// (or throwing) stops the replacement there, as a crash would.
inline constexpr std::string_view kStoppedBeforeRename = "stopped before the rename";

std::string replaceFile(const std::filesystem::path& file, std::string_view bytes, const char* temporaryPattern,
                        const std::function<bool(const std::filesystem::path& temporary)>& beforeRename = {},
                        bool syncDirectory = false);

// Hands a file just replaced to the storage that outlasts the program. On
// the desktop the file is that storage, and this does nothing; in a browser
// files live in memory, mirrored to the page's IndexedDB: this begins the
// file's write there before it returns, so that closing the tab right after
// a save keeps it (replaceFile calls it after every replacement).
void persistFile(const std::filesystem::path& file);

}  // namespace kage
