/*
 * Decides whether a video may be shown and routes each show either to a forced or failed outcome
 * through SponsorCard::deliver() or to a real card through SponsorCard::open(). Mode, load time
 * and counters are file-level state shared by all callers. The load time belongs to one runtime's
 * clock, so it is read through readyAt(), which restarts it when the runtime's serial changes.
 */
#include "services/RewardedVideo.h"

#include <cstdint>
#include <utility>

#include "core/Runtime.h"
#include "services/SponsorCard.h"

namespace kage {
namespace {

RewardedVideo::Mode g_mode = RewardedVideo::Mode::StandIn;
// When the next video has loaded, in real seconds of the clock of the
// runtime it was set in (a new game loads from its start).
double g_readyAt = RewardedVideo::kLoadSeconds;
std::uint64_t g_runtime = 0;

double readyAt(const Runtime& runtime) {
  if (runtime.serial() != g_runtime) {
    g_runtime = runtime.serial();
    g_readyAt = RewardedVideo::kLoadSeconds;
  }
  return g_readyAt;
}
int g_readyChecks = 0;
int g_shows = 0;

}  // namespace

const char* toString(ShowResult result) {
  switch (result) {
    case ShowResult::Failed: return "Failed";
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Finished: return "Finished";
  }
  // Reached only by a value cast from outside the enumerators.
  return "?";
}

std::optional<RewardedVideo::Mode> RewardedVideo::parseMode(std::string_view text) {
  if (text == "stand-in") return Mode::StandIn;
  if (text == "finished") return Mode::Finished;
  if (text == "skipped") return Mode::Skipped;
  if (text == "failed") return Mode::Failed;
  if (text == "unready") return Mode::Unready;
  return std::nullopt;
}

void RewardedVideo::setMode(Mode mode) { g_mode = mode; }

RewardedVideo::Mode RewardedVideo::mode() { return g_mode; }

// Whichever serial the next readyAt() sees, it returns kLoadSeconds, since both paths leave that
// value.
void RewardedVideo::reset() {
  g_readyAt = kLoadSeconds;
  g_runtime = 0;
  g_readyChecks = 0;
  g_shows = 0;
}

// Counts refused checks too. An empty placement is refused in every mode, while the forced modes
// answer without needing a runtime.
bool RewardedVideo::isReady(std::string_view placement) {
  ++g_readyChecks;
  if (placement.empty()) return false;
  switch (g_mode) {
    case Mode::Unready: return false;
    case Mode::Finished:
    case Mode::Skipped:
    case Mode::Failed: return true;
    case Mode::StandIn: break;
  }
  Runtime* runtime = Runtime::currentOrNull();
  if (!runtime || SponsorCard::anyOpen()) return false;
  return runtime->time().unscaledNow() >= readyAt(*runtime);
}

void RewardedVideo::show(std::string_view placement, ShowOptions options) {
  ++g_shows;
  Runtime* runtime = Runtime::currentOrNull();
  if (!runtime) {
    // No frames will come to call back from: say so at once.
    if (options.resultCallback) options.resultCallback(ShowResult::Failed);
    return;
  }
  // Stays empty only when StandIn passes the same tests as isReady(); that alone opens a card.
  std::optional<ShowResult> outcome;
  switch (g_mode) {
    case Mode::Finished: outcome = ShowResult::Finished; break;
    case Mode::Skipped: outcome = ShowResult::Skipped; break;
    case Mode::Failed:
    case Mode::Unready: outcome = ShowResult::Failed; break;
    case Mode::StandIn:
      if (placement.empty() || SponsorCard::anyOpen() || runtime->time().unscaledNow() < readyAt(*runtime))
        outcome = ShowResult::Failed;
      break;
  }
  if (outcome)
    SponsorCard::deliver(*runtime, std::move(options), *outcome);
  else
    SponsorCard::open(*runtime, std::move(options));
}

int RewardedVideo::readyChecks() { return g_readyChecks; }

int RewardedVideo::showsAsked() { return g_shows; }

void RewardedVideo::showEnded() {
  if (Runtime* runtime = Runtime::currentOrNull()) {
    // Called for its side effect: it records this runtime's serial first, or the next readyAt()
    // could take the runtime for new and overwrite the reload time. A show ending at 20 s makes
    // the next ready at 23 s.
    readyAt(*runtime);
    g_readyAt = runtime->time().unscaledNow() + kReloadSeconds;
  }
}

}  // namespace kage
