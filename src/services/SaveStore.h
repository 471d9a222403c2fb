// Layer services/: what the game asks of the platform (saved keys, the
// game-services client and its screens). Uses core/, render/ and ui/.
//
// The save store: progress and settings kept on the device, one typed value
// per key, each in its own small file, read and written at once with no
// cache in between.
//
//   SaveStore::save("Moedas", balance);                 // a 32-bit integer
//   SaveStore::save("audio", false);                    // a boolean
//   SaveStore::save("PropagandaAssistida", Clock::now()); // a date-time
//   int balance = SaveStore::load("Moedas", 0);
//   bool sound = SaveStore::load("audio", true);
//   if (SaveStore::exists(skinKey)) owned = SaveStore::load(skinKey, false);
//
// save/load pick the type from the value; saveInt/loadInt and friends are
// the same calls under their type's name. A value of any other type (a
// string literal, a float, a long, an unsigned) does not compile rather than
// quietly turn into a boolean or get cut down: convert it first.
//
// Where the values live: the file <directory()>/<key>. Its bytes are the
// UTF-8 byte-order mark EF BB BF followed by the value as compact JSON, with
// no whitespace and no trailing newline:
//   integer    its decimal digits, a leading minus when negative: -12
//   boolean    true or false
//   date-time  a JSON string in the round-trip form of DateTime:
//              "2026-12-23T10:03:58.1234567+01:00"
// The directory is made when a save finds it missing.
//
// load(key, fallback):
//   - no file under the key: logs a warning naming the key, returns fallback;
//   - a file that is not JSON (anything but white space after the value
//     included), or JSON of another type (true under an integer
//     key, a number out of the 32-bit range, a string that is not a
//     date-time), or that cannot be read (not a regular file: a FIFO, a
//     device or a link to one; larger than 64 KiB; nested deeper than 256
//     levels): logs an error and returns the
//     type's zero value (0, false, DateTime::zero()), never the fallback;
//   - a file without the byte-order mark reads the same as one with it;
//   - a date-time comes back as the same instant, to the 100 ns, shown in
//     the local zone (Clock::localOffsetMinutes at that instant).
//
// save(key, value) never leaves a half-written value behind: the new bytes
// go to a temporary file beside the old one, are flushed to the disk, and
// the temporary file is then renamed over the old file. A crash at any
// point leaves either the old value or the new one. A save that cannot be
// written (directory not creatable, disk full, the key's path is a
// directory) logs an error and returns; the game goes on with its value in
// memory.
//
// exists(key) is true when anything (file or directory) is at the key's
// path. Stray temporary files are never taken for a key.
//
// Keys are file names. A key that is not one plain file name (empty, "." or
// "..", or holding "/", "\" or a NUL character) is refused with
// std::invalid_argument by every call, before any file is touched, so that
// no key can reach outside the data directory. Any other text is a key,
// spaces and non-ASCII letters included.
//
// Everything runs on the main thread, synchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/Clock.h"

namespace kage {

class SaveStore {
 public:
  // $XDG_DATA_HOME/kage when that is set to an absolute path, else
  // $HOME/.local/share/kage when HOME is absolute, else "" (no default: a
  // folder relative to the working directory would move with it). With no
  // directory every load logs an error and gives the zero value, every
  // save logs an error.
  static std::string defaultDirectory();
  // Removes the temporary files a crash during a save left in directory()
  // (only the store's own names, only there); returns how many. Called at
  // start, while no save is under way.
  static int sweepTemporaries();
  // The directory the store keeps its files in (process-wide); an empty
  // path goes back to defaultDirectory().
  static void setDirectory(std::string path);
  static const std::string& directory();

  static void saveInt(std::string_view key, std::int32_t value);
  static void saveBool(std::string_view key, bool value);
  static void saveDateTime(std::string_view key, const DateTime& value);

  static std::int32_t loadInt(std::string_view key, std::int32_t fallback);
  static bool loadBool(std::string_view key, bool fallback);
  static DateTime loadDateTime(std::string_view key, const DateTime& fallback);

  static bool exists(std::string_view key);

  static void save(std::string_view key, std::int32_t value) { saveInt(key, value); }
  static void save(std::string_view key, bool value) { saveBool(key, value); }
  static void save(std::string_view key, const DateTime& value) { saveDateTime(key, value); }
  template <class T>
  static void save(std::string_view key, T value) = delete;

  static std::int32_t load(std::string_view key, std::int32_t fallback) { return loadInt(key, fallback); }
  static bool load(std::string_view key, bool fallback) { return loadBool(key, fallback); }
  static DateTime load(std::string_view key, const DateTime& fallback) { return loadDateTime(key, fallback); }
  template <class T>
  static T load(std::string_view key, T fallback) = delete;

  // For tests only: called with the temporary file's path once the new value
  // is complete on the disk and before it replaces the key's file. Returning
  // false (or throwing) stops the save right there, exactly as a crash at
  // that moment would: the temporary file stays, the key's file is not
  // touched. An empty hook (the default) lets every save through.
  using ReplaceHook = std::function<bool(const std::string& temporaryPath)>;
  static void setBeforeReplaceHook(ReplaceHook hook);
};

}  // namespace kage
