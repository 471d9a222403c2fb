// The game-services client: sign-in, leaderboards and achievements.
//
// Ours is a local client. It signs in a local player on this device, keeps
// the best score of every leaderboard and the progress of every achievement
// in one file of the data directory, and its leaderboard and achievements
// screens (GameServicesScreen.h) list what it keeps. The calls are the ones
// an online client offers, so the game talks to it the same way:
//
//   GameServices& client = GameServices::shared();
//   client.initialize(GameServicesConfig{});   // no optional feature
//   client.setDebugLogging(true);              // "GameServices: ..." lines
//   client.activate();                         // the generic calls go here
//   GameServices::active()->authenticate([](bool ok) { ... });
//   GameServices::active()->reportScore(1234, "CgkI...", [](bool ok) { ... });
//   GameServices::active()->showLeaderboardUI();
//
// Completion callbacks run on the main thread, at once, before the call
// returns: the local client has nothing to wait for, and a callback that
// runs inside the call cannot outlive what it captured.
//
// What it keeps, in <data directory>/gameservices.json (the data directory
// of the running Runtime, taken when the client is initialised):
//
//   { "version": 1,
//     "leaderboards": { "<id>": { "best": 12, "bestDate": "<round trip>",
//                                 "last": 5, "lastDate": "<round trip>",
//                                 "submissions": 3 } },
//     "achievements": { "<id>": { "progress": 100.0, "steps": 0,
//                                 "date": "<round trip>" } } }
//
// Dates are Clock::now() in the round-trip form. The file is replaced
// whole at every change: written to a temporary file beside it, flushed,
// then renamed over it, so a crash leaves the old contents or the new,
// never a mix. The save store's keys are files of the same directory; no
// key of the game is named "gameservices.json", and the temporary files
// start with a dot so that nothing takes them for a key.
//
// Rules of the local leaderboards and achievements:
//   - a leaderboard's best is the highest score reported to it (more is
//     better); every report counts, negative scores included, and is dated;
//   - scores and progress are kept whether or not the player is signed in:
//     they belong to this device, and a later sign-in finds them there;
//   - achievement progress is a percentage; it never goes down, and 100 or
//     more unlocks the achievement; increments add steps (more than 0),
//     which are counted and shown but unlock nothing: the local client
//     knows no achievement's goal;
//   - an empty identifier, a progress that is not a number or steps of 0 or
//     fewer are refused: the callback gets false and nothing changes;
//   - the callback gets true once the change is on the disk, false when the
//     file could not be written (the change is still kept in memory and
//     goes to the disk with the next one that succeeds).
// A file that is not readable JSON (or larger than 1 MiB) is moved aside to
// "gameservices.json.unreadable" (a later one to ".unreadable.2", ".3"...)
// and the client starts afresh; one that is not a regular file (a FIFO, a
// device, a link to one) is left where it is and not read; an entry of
// the wrong shape is left out. Temporary files left by a crash are removed
// when the client reads the file.
//
// Failures to read or write the file are logged as errors, and calls made
// before initialize() (refused: the callback gets false) or a runtime with
// no data directory as warnings, whether or not debug logging is on;
// everything else the client says is debug logging.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kage {

class GameServicesScreen;

// The pages of the client's screen.
enum class GameServicesPage { Leaderboards, Achievements };

// The optional features of a client; a default one asks for none. The local
// client has no saved games, e-mail, tokens or extra scopes to give; asking
// for them is noted in the debug log and changes nothing. It shows no
// pop-ups either, so hidePopups changes nothing.
struct GameServicesConfig {
  bool enableSavedGames = false;
  bool requestEmail = false;
  bool requestIdToken = false;
  bool requestServerAuthCode = false;
  bool forceRefreshToken = false;
  std::vector<std::string> scopes;
  bool hidePopups = false;
};

class GameServices {
 public:
  using Completion = std::function<void(bool success)>;

  static constexpr const char* kFileName = "gameservices.json";
  static constexpr const char* kLogPrefix = "GameServices: ";
  static constexpr const char* kLocalPlayerName = "Local Player";

  struct LeaderboardRecord {
    std::string id;
    std::int64_t best = 0;
    std::string bestDate;  // when the best was reported
    std::int64_t last = 0;
    std::string lastDate;  // when the latest score was reported
    std::int64_t submissions = 0;
  };
  struct AchievementRecord {
    std::string id;
    double progress = 0;  // percent
    std::int64_t steps = 0;
    std::string date;  // of the latest change
    bool unlocked() const;
  };

  GameServices();
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // The client of this process, the one the game configures.
  static GameServices& shared();
  // The active platform, where the generic calls go: the client that was
  // activated last and still exists, or nullptr.
  static GameServices* active();

  // Takes the configuration and the running Runtime's data directory, and
  // reads what the client keeps there. Initialising again (every scene that
  // starts the services does) signs the player out; on the same directory it
  // keeps the records in memory, which hold everything the file does plus
  // any change a failed write could not store yet.
  void initialize(const GameServicesConfig& config);
  bool initialized() const { return initialized_; }
  // Back to a client never initialised: signed out, no records in memory,
  // no screen, not the active platform. The file stays as it is.
  void shutdown();
  const GameServicesConfig& config() const { return config_; }
  void setDebugLogging(bool on) { debug_ = on; }
  bool debugLogging() const { return debug_; }
  void activate();

  // Signs the local player in (or fails, when set to for tests).
  void authenticate(Completion done);
  bool authenticated() const { return signedIn_; }
  // The signed-in player's name, or "" when signed out.
  std::string playerName() const;

  void reportScore(std::int64_t score, std::string_view leaderboardId, Completion done);
  void reportProgress(std::string_view achievementId, double progress, Completion done);
  void incrementAchievement(std::string_view achievementId, std::int32_t steps, Completion done);

  // Opens the screen over the running scene (GameServicesScreen.h); one at
  // a time, so asking again while one is open switches it to that page.
  // Works signed in or not; with no running scene it is logged and skipped.
  void showLeaderboardUI();
  void showAchievementsUI();
  // The screen now open, or nullptr.
  GameServicesScreen* screen() const { return screen_; }

  // What the client keeps, in identifier order.
  std::vector<LeaderboardRecord> leaderboards() const;
  std::vector<AchievementRecord> achievements() const;
  std::optional<LeaderboardRecord> leaderboard(std::string_view id) const;
  std::optional<AchievementRecord> achievement(std::string_view id) const;
  // Where it keeps them; empty when the runtime has no data directory (then
  // nothing outlives the process).
  const std::filesystem::path& file() const { return file_; }

  // For tests and headless runs: whether the next sign-ins succeed (they do
  // by default).
  void setSignInSucceeds(bool succeeds) { signInSucceeds_ = succeeds; }
  // For tests only: called with the temporary file's path when it is
  // complete and before it replaces the file; returning false stops the
  // write there, as a crash at that moment would.
  using ReplaceHook = std::function<bool(const std::filesystem::path& temporary)>;
  void setBeforeReplaceHook(ReplaceHook hook) { beforeReplace_ = std::move(hook); }

 private:
  friend class GameServicesScreen;

  void debug(const std::string& text) const;
  bool ready(const char* operation, const Completion& done) const;
  void load();
  bool store();
  void finish(const Completion& done, bool success) const;
  void showScreen(GameServicesPage page);
  void refreshScreen();
  void screenClosed(GameServicesScreen* screen);

  GameServicesConfig config_;
  bool initialized_ = false;
  bool debug_ = false;
  bool signedIn_ = false;
  bool signInSucceeds_ = true;
  std::filesystem::path file_;
  std::map<std::string, LeaderboardRecord, std::less<>> leaderboards_;
  std::map<std::string, AchievementRecord, std::less<>> achievements_;
  ReplaceHook beforeReplace_;
  GameServicesScreen* screen_ = nullptr;
};

}  // namespace kage
