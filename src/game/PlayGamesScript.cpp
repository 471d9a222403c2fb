/*
 * Passes sign-in, score, leaderboard and achievement requests on to the game-services client. The
 * first frame sets up the shared client and activates it before signing in. Each request looks up
 * the active platform afresh through one helper, so a request made while none is active is dropped
 * with a warning.
 */
#include "game/PlayGamesScript.h"

#include "core/Fields.h"
#include "services/GameServices.h"
#include "core/Log.h"

namespace kage {
namespace {

constexpr const char* kAddScoreLine = "Add to leaderboard";
constexpr const char* kShowLeaderboardLine = "Show leaderboard";
// Reported as the whole progress, so one call unlocks the achievement.
constexpr double kUnlockedProgress = 100.0;

void ignore(bool) {}

// The generic calls go to whichever client was made the active platform.
GameServices* platform(const char* call) {
  GameServices* client = GameServices::active();
  // The call's name serves only this message; callers must still test the result for null.
  if (!client) Log::warning(std::string(GameServices::kLogPrefix) + "no active platform for " + call);
  return client;
}

}  // namespace

void PlayGamesScript::describe(Fields<PlayGamesScript>& f) {
  f.operation("SignIn", &PlayGamesScript::SignIn)
      .operation("ShowLeaderBoardUI", &PlayGamesScript::showLeaderBoardUIOperation)
      .operation("ShowAchievementsUI", &PlayGamesScript::showAchievementsUIOperation)
      .operation("UnlockAchievement", &PlayGamesScript::unlockAchievementOperation);
}

void PlayGamesScript::onFirstFrame() {
  const GameServicesConfig config;  // no optional feature
  GameServices& client = GameServices::shared();
  client.initialize(config);
  client.setDebugLogging(true);
  // Activation has to come before SignIn(), which does not use this client directly but asks for
  // the active one.
  client.activate();
  SignIn();
}

void PlayGamesScript::SignIn() {
  if (GameServices* client = platform("authenticate")) client->authenticate(ignore);
}

void PlayGamesScript::AddScoreToLeaderboard(const std::string& leaderbordId, std::int64_t score) {
  // Logged before the platform is looked up, so this line shows that a score was submitted, not
  // that it reached a client.
  Log::debug(kAddScoreLine);
  // The client takes the score first and the identifier second, the reverse of this method's
  // order.
  if (GameServices* client = platform("reportScore")) client->reportScore(score, leaderbordId, ignore);
}

void PlayGamesScript::ShowLeaderBoardUI() {
  Log::debug(kShowLeaderboardLine);
  if (GameServices* client = platform("showLeaderboardUI")) client->showLeaderboardUI();
}

void PlayGamesScript::UnlockAchievement(const std::string& id) {
  if (GameServices* client = platform("reportProgress")) client->reportProgress(id, kUnlockedProgress, ignore);
}

void PlayGamesScript::IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement) {
  if (GameServices* client = platform("incrementAchievement"))
    client->incrementAchievement(id, stepsToIncrement, ignore);
}

void PlayGamesScript::ShowAchievementsUI() {
  if (GameServices* client = platform("showAchievementsUI")) client->showAchievementsUI();
}

KAGE_REGISTER(PlayGamesScript)

}  // namespace kage
