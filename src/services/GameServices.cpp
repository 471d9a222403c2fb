/*
 * Keeps the leaderboard and achievement records in two ordered maps and mirrors them whole to one
 * JSON file. initialize() fixes the file and loads it. Each report then passes ready(), changes
 * its record in memory, rewrites the file with store(), refreshes the open screen and runs the
 * callback last. A failed write therefore costs no record: the next successful store() writes the
 * full maps again. The open screen and the client point at each other, and shutdown(),
 * screenClosed() and the screen's own closing keep both pointers from outliving their targets.
 */
#include "services/GameServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/Clock.h"
#include "core/Files.h"
#include "services/GameServicesScreen.h"
#include "core/DataFile.h"
#include "core/Log.h"
#include "core/Runtime.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using FileJson = nlohmann::json;

constexpr int kFileVersion = 1;
// Hidden, with a random tail: a temporary file can neither pass for a saved
// key of the game nor be mistaken for the client's own file.
constexpr const char* kTemporaryPrefix = ".gameservices-";
// The X's are replaced one for one, so a finished name is as long as the pattern, 20 characters.
// removeStrayTemporaries() relies on that length, so prefix and pattern must change together.
constexpr const char* kTemporaryPattern = ".gameservices-XXXXXX";
// An unreadable file is moved aside under this name rather than written
// over, so whatever it held can still be looked at.
// Later ones as ".unreadable.2", ".unreadable.3"... up to this many.
constexpr const char* kUnreadableSuffix = ".unreadable";
// The highest number tried for a kept copy, so load() can't search for a free name without end.
constexpr int kMaxKeptCopies = 1000;
// The record is a few lines per leaderboard; a larger file is not ours.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;
// The top of the progress range as well as the unlock mark: load() and reportProgress() clamp to
// it, so a record never holds more than 100.
constexpr double kUnlockedProgress = 100.0;
constexpr double kNoProgress = 0.0;

// Not an owner. shutdown(), which the destructor runs too, clears it when it points at that
// client, so active() never returns a destroyed one.
GameServices* g_active = nullptr;

std::string inQuotes(std::string_view s) { return "\"" + quoteText(s) + "\""; }

// %g drops trailing zeros and keeps six significant digits: 50.0 gives "50" and 33.3333333 gives
// "33.3333". It also prints the values reportProgress() refuses, such as "nan" or "inf".
std::string formatProgress(double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", p);
  return text;
}

// Adds without wrapping. A sum can only overflow when both operands have the same sign, so the
// sign of b alone picks the limit: the largest value plus 1 stays the largest value.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Only a crash between writing and renaming leaves one of these behind.
void removeStrayTemporaries(const fs::path& dir) {
  // The error-code forms don't throw: a directory that can't be listed ends the loop, and a file
  // that can't be removed is left for the next load.
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(kTemporaryPrefix) && name.size() == std::strlen(kTemporaryPattern)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// Whole numbers only: 12 is taken, 12.0 is refused. The library can hold a number as unsigned, and
// one above the signed maximum, such as 9223372036854775808, would turn negative in the
// conversion, so it is refused first. On false, out is left as it was.
bool readInt(const FileJson& j, const char* key, std::int64_t& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > kMax) return false;
  out = it->get<std::int64_t>();
  return true;
}

bool readText(const FileJson& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Takes whole numbers too, so 100 and 100.0 read alike. Unlike the other two readers it may have
// written out when it returns false, so the caller must then drop the record.
bool readNumber(const FileJson& j, const char* key, double& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return false;
  out = it->get<double>();
  return std::isfinite(out);
}

}  // namespace

// Worked out from progress rather than stored, so the two can't disagree in memory or in the file.
bool GameServices::AchievementRecord::unlocked() const { return progress >= kUnlockedProgress; }

GameServices::GameServices() = default;

GameServices::~GameServices() { shutdown(); }

// Can be called again without effect on records or screen, which matters because the destructor
// repeats it after an explicit call.
void GameServices::shutdown() {
  if (g_active == this) g_active = nullptr;
  if (screen_) {
    // screen_ is cleared before detach(), so nothing that runs while the screen closes can reach
    // it through the client. detach() drops the screen's pointer to the client first, so Close()
    // does not call screenClosed() from here.
    GameServicesScreen* s = screen_;
    screen_ = nullptr;
    s->detach();
  }
  // The debug switch, the sign-in outcome and the replace hook are not reset; they carry over to
  // the next initialize().
  config_ = GameServicesConfig();
  initialized_ = false;
  signedIn_ = false;
  file_.clear();
  leaderboards_.clear();
  achievements_.clear();
}

GameServices& GameServices::shared() {
  static GameServices client;
  return client;
}

GameServices* GameServices::active() { return g_active; }

void GameServices::debug(const std::string& text) const {
  if (debug_) Log::info(kLogPrefix + text);
}

// Callers run this as their last step, once the record is stored and the screen refreshed, so a
// callback may call the client again and finds the new state. An empty callback is skipped because
// calling an empty std::function throws.
void GameServices::finish(const Completion& done, bool success) const {
  if (!done) return;
  // A callback is the game's code; what it throws stops here, as a failing
  // component hook would.
  try {
    done(success);
  } catch (const std::exception& e) {
    Log::error(std::string(kLogPrefix) + "a completion callback failed: " + e.what());
  }
}

// When this returns false it has already run the callback with false. The caller must simply
// return; calling finish() as well would report the same request twice.
bool GameServices::ready(const char* operation, const Completion& done) const {
  if (initialized_) return true;
  Log::warning(std::string(kLogPrefix) + operation + " before the client was initialised: skipped");
  finish(done, false);
  return false;
}

void GameServices::initialize(const GameServicesConfig& config) {
  config_ = config;
  // Cleared on every call, even when the records stay in memory, so the game has to authenticate
  // again after each initialize().
  signedIn_ = false;
  if (config.enableSavedGames) debug("saved games requested; the local client keeps none");
  if (config.requestEmail || config.requestIdToken || config.requestServerAuthCode || config.forceRefreshToken)
    debug("e-mail or tokens requested; the local player has none");
  if (!config.scopes.empty()) debug("extra scopes requested; the local client has none to grant");

  Runtime* runtime = Runtime::currentOrNull();
  const fs::path dir = runtime ? runtime->options().dataDir : fs::path();
  // An empty directory must give an empty path: joining it with the file name would give a
  // relative path, and the records would land in the working directory.
  const fs::path file = dir.empty() ? fs::path() : dir / kFileName;
  if (file.empty())
    Log::warning(std::string(kLogPrefix) +
                 "no data directory: scores and achievements last only until the game closes");
  // Every scene that starts the services initialises the client again. On
  // the same file, memory already holds all the file does, and also any
  // change whose write failed: reading the file again would lose that.
  const bool reread = !initialized_ || file != file_;
  // Set after the comparison above, which needs the previous path, and before load(), which reads
  // the new one.
  file_ = file;
  initialized_ = true;
  if (reread) load();
  refreshScreen();
  debug("initialised" + (file_.empty() ? std::string() : " with " + file_.string()));
}

// Replaces the records in memory with those of the file. The maps are emptied first, so each early
// return leaves the client with no records rather than those of a previous file.
void GameServices::load() {
  leaderboards_.clear();
  achievements_.clear();
  if (file_.empty()) return;
  removeStrayTemporaries(file_.parent_path());

  std::error_code ec;
  const fs::file_status status = fs::status(file_, ec);
  // No file yet, as on a first run: start empty and log nothing.
  if (!fs::exists(status)) return;
  // Not ours to move aside: writes will fail on it too, and say so.
  if (!fs::is_regular_file(status)) {
    Log::error(std::string(kLogPrefix) + file_.string() + " is not a file");
    return;
  }
  FileJson root;
  // The reason logged when the text parses but is, for example, an array. A DataError puts its own
  // message here instead.
  std::string why = "it holds no object";
  try {
    std::optional<std::string> text = readRegularFile(file_, kMaxRecordBytes);
    if (!text) return;
    root = parseJson(*text);
  } catch (const DataError& e) {
    // A null value is not an object, so a read or parse failure takes the same move-aside path as
    // JSON of the wrong kind.
    root = FileJson();
    why = e.what();
  }
  if (!root.is_object()) {
    // Kept under the first free number, so that a second bad file does not
    // take the place of the first.
    fs::path aside = fs::path(file_.string() + kUnreadableSuffix);
    // With ".unreadable" and ".unreadable.2" taken, the loop stops at ".unreadable.3".
    for (int n = 2; pathExists(aside) && n <= kMaxKeptCopies; ++n)
      aside = fs::path(file_.string() + kUnreadableSuffix + "." + std::to_string(n));
    // Still taken after the last number: renaming would replace an earlier kept copy on POSIX, so
    // an error is set instead and the log leaves out the note about the kept file.
    if (pathExists(aside))
      ec = std::make_error_code(std::errc::file_exists);
    else
      fs::rename(file_, aside, ec);
    Log::error(std::string(kLogPrefix) + file_.string() + " is not readable (" + why + "); starting afresh" +
               (ec ? std::string() : " (the old file is kept as " + aside.string() + ")"));
    return;
  }

  // Entries are judged one by one, so a damaged one costs only itself. A missing or wrongly typed
  // section leaves its map empty.
  if (auto it = root.find("leaderboards"); it != root.end() && it->is_object())
    for (auto& [id, j] : it->items()) {
      LeaderboardRecord r;
      r.id = id;
      // The checks stop at the first failure, which can leave r half filled; it is only stored
      // when ok is true. An empty id is refused here because reportScore() refuses it too.
      const bool ok = !id.empty() && j.is_object() && readInt(j, "best", r.best) &&
                      readText(j, "bestDate", r.bestDate) && readInt(j, "last", r.last) &&
                      readText(j, "lastDate", r.lastDate) &&
                      readInt(j, "submissions", r.submissions) && r.submissions >= 0;
      if (ok)
        leaderboards_.emplace(id, std::move(r));
      else
        Log::error(std::string(kLogPrefix) + "leaderboard " + inQuotes(id) + " in " + file_.string() +
                   " is unreadable; it is left out");
    }
  if (auto it = root.find("achievements"); it != root.end() && it->is_object())
    for (auto& [id, j] : it->items()) {
      AchievementRecord r;
      r.id = id;
      const bool ok = !id.empty() && j.is_object() && readNumber(j, "progress", r.progress) &&
                      readInt(j, "steps", r.steps) && readText(j, "date", r.date);
      if (ok) {
        // Keeps the 0 to 100 range whatever the file says: 150 loads as 100 and -5 as 0.
        r.progress = std::clamp(r.progress, kNoProgress, kUnlockedProgress);
        achievements_.emplace(id, std::move(r));
      } else {
        Log::error(std::string(kLogPrefix) + "achievement " + inQuotes(id) + " in " + file_.string() +
                   " is unreadable; it is left out");
      }
    }
}

// Writes both maps in full, so a success also saves changes that earlier failed calls left in
// memory. With no file there is nothing to fail, and the result is true.
bool GameServices::store() {
  if (file_.empty()) return true;
  FileJson boards = FileJson::object();
  for (auto& [id, r] : leaderboards_)
    boards[id] = {{"best", r.best},
                  {"bestDate", r.bestDate},
                  {"last", r.last},
                  {"lastDate", r.lastDate},
                  {"submissions", r.submissions}};
  FileJson achieved = FileJson::object();
  for (auto& [id, r] : achievements_) achieved[id] = {{"progress", r.progress}, {"steps", r.steps}, {"date", r.date}};
  FileJson root = {{"version", kFileVersion}, {"leaderboards", boards}, {"achievements", achieved}};
  // Identifiers come from the game's code; a stray byte in one must not
  // cost the whole file.
  std::string bytes = root.dump(2, ' ', false, FileJson::error_handler_t::replace);
  bytes += '\n';
  // An empty string means success; otherwise it is the reason, which goes to the log.
  const std::string error = replaceFile(file_, bytes, kTemporaryPattern, beforeReplace_, /*syncDirectory=*/true);
  if (!error.empty()) {
    Log::error(std::string(kLogPrefix) + "could not save " + file_.string() + ": " + error);
    return false;
  }
  return true;
}

void GameServices::activate() {
  g_active = this;
  debug("activated as the game-services platform");
}

// The outcome replaces the previous state, so a failed attempt also signs out a player who was
// signed in.
void GameServices::authenticate(Completion done) {
  if (!ready("authenticate", done)) return;
  signedIn_ = signInSucceeds_;
  debug(signedIn_ ? std::string("signed in as ") + kLocalPlayerName : std::string("sign-in failed"));
  refreshScreen();
  finish(done, signedIn_);
}

std::string GameServices::playerName() const { return signedIn_ ? kLocalPlayerName : ""; }

void GameServices::reportScore(std::int64_t score, std::string_view leaderboardId, Completion done) {
  if (!ready("reportScore", done)) return;
  if (leaderboardId.empty()) {
    debug("score " + std::to_string(score) + " refused: no leaderboard named");
    finish(done, false);
    return;
  }
  // Taken once, so a new best carries exactly the same text in bestDate and lastDate.
  const std::string now = Clock::now().roundTrip();
  auto [it, fresh] = leaderboards_.try_emplace(std::string(leaderboardId));
  LeaderboardRecord& r = it->second;
  // fresh is needed because a new record starts with best 0: a first score of -5 must still become
  // the best. A tie is not a new best, so the date of the first one stays.
  const bool best = fresh || score > r.best;
  if (fresh) r.id = std::string(leaderboardId);
  if (best) {
    r.best = score;
    r.bestDate = now;
  }
  r.last = score;
  r.lastDate = now;
  // Stops at the maximum rather than wrapping to a negative count, which load() would reject along
  // with the whole entry.
  r.submissions = saturatingAdd(r.submissions, 1);
  debug("score " + std::to_string(score) + " reported to " + inQuotes(leaderboardId) +
        (best ? " (new best)" : " (best stays " + std::to_string(r.best) + ")") + (signedIn_ ? "" : ", signed out"));
  const bool saved = store();
  refreshScreen();
  finish(done, saved);
}

void GameServices::reportProgress(std::string_view achievementId, double progress, Completion done) {
  if (!ready("reportProgress", done)) return;
  // Infinity is refused along with NaN, not clamped to 100, so a bad division in the caller can't
  // unlock anything.
  if (achievementId.empty() || !std::isfinite(progress)) {
    debug("progress " + formatProgress(progress) + " refused for " + inQuotes(achievementId));
    finish(done, false);
    return;
  }
  auto [it, fresh] = achievements_.try_emplace(std::string(achievementId));
  AchievementRecord& r = it->second;
  if (fresh) r.id = std::string(achievementId);
  // Read before progress changes, so the log says "(unlocked)" only on the crossing: going from 80
  // to 120 is held at 100 and logs it, a second report of 100 does not.
  const bool wasUnlocked = !fresh && r.unlocked();
  // Progress only goes forward: an unlocked achievement stays unlocked.
  r.progress = std::max(fresh ? kNoProgress : r.progress, std::clamp(progress, kNoProgress, kUnlockedProgress));
  // The date moves with every accepted report, even one that raises nothing: 30 after 50 keeps 50
  // under a new date.
  r.date = Clock::now().roundTrip();
  debug("achievement " + inQuotes(achievementId) + " at " + formatProgress(r.progress) + "%" +
        (r.unlocked() && !wasUnlocked ? " (unlocked)" : ""));
  const bool saved = store();
  refreshScreen();
  finish(done, saved);
}

void GameServices::incrementAchievement(std::string_view achievementId, std::int32_t steps, Completion done) {
  if (!ready("incrementAchievement", done)) return;
  if (achievementId.empty() || steps <= 0) {
    debug("increment of " + std::to_string(steps) + " refused for " + inQuotes(achievementId));
    finish(done, false);
    return;
  }
  auto [it, fresh] = achievements_.try_emplace(std::string(achievementId));
  AchievementRecord& r = it->second;
  if (fresh) r.id = std::string(achievementId);
  // Only steps change; progress stays as reported, or 0 for a record created here.
  r.steps = saturatingAdd(r.steps, steps);
  r.date = Clock::now().roundTrip();
  debug("achievement " + inQuotes(achievementId) + " at " + std::to_string(r.steps) + " steps");
  const bool saved = store();
  refreshScreen();
  finish(done, saved);
}

void GameServices::showLeaderboardUI() { showScreen(GameServicesPage::Leaderboards); }
void GameServices::showAchievementsUI() { showScreen(GameServicesPage::Achievements); }

void GameServices::showScreen(GameServicesPage page) {
  const char* what = page == GameServicesPage::Leaderboards ? "the leaderboard screen" : "the achievements screen";
  // Passes the public method's name so that the warning names the call the game made. There is no
  // callback to run, and finish() accepts the null one.
  if (!ready(page == GameServicesPage::Leaderboards ? "showLeaderboardUI" : "showAchievementsUI", nullptr)) return;
  Runtime* runtime = Runtime::currentOrNull();
  if (!runtime) {
    Log::warning(std::string(kLogPrefix) + "no running scene to show " + what + " over");
    return;
  }
  if (screen_) {
    screen_->showPage(page);
  } else {
    // Kept as a plain pointer to an object of the scene. The screen clears it through
    // screenClosed() when it closes or is destroyed with the scene.
    screen_ = &GameServicesScreen::open(*runtime, *this, page);
  }
  debug(std::string("showing ") + what + (signedIn_ ? "" : ", signed out"));
}

void GameServices::refreshScreen() {
  if (screen_) screen_->refresh();
}

// Only the screen the client currently holds can clear the pointer; a call from another one
// changes nothing.
void GameServices::screenClosed(GameServicesScreen* screen) {
  if (screen_ == screen) screen_ = nullptr;
}

// Returns copies, so a caller's list is not disturbed by later reports or by shutdown().
std::vector<GameServices::LeaderboardRecord> GameServices::leaderboards() const {
  std::vector<LeaderboardRecord> out;
  for (auto& [id, r] : leaderboards_) out.push_back(r);
  return out;
}

std::vector<GameServices::AchievementRecord> GameServices::achievements() const {
  std::vector<AchievementRecord> out;
  for (auto& [id, r] : achievements_) out.push_back(r);
  return out;
}

// The map's std::less<> comparator lets find() take the string_view directly, with no temporary
// string.
std::optional<GameServices::LeaderboardRecord> GameServices::leaderboard(std::string_view id) const {
  auto it = leaderboards_.find(id);
  if (it == leaderboards_.end()) return std::nullopt;
  return it->second;
}

std::optional<GameServices::AchievementRecord> GameServices::achievement(std::string_view id) const {
  auto it = achievements_.find(id);
  if (it == achievements_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kage
