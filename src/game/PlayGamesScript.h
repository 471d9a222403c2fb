// PlayGamesScript: the game's thin wrapper over the game-services client
// (services/GameServices.h). A scene that holds one configures the client,
// turns its debug log on, makes it the active platform and signs the
// player in on its first frame. The rest is static and needs no instance:
//
//   PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, record);
//   PlayGamesScript::ShowLeaderBoardUI();
//
// The game never looks at what the client answers: every completion
// callback here does nothing, and nothing is retried.
//
// Buttons can bind "SignIn", "ShowLeaderBoardUI", "ShowAchievementsUI" and
// "UnlockAchievement" (argument: the achievement's identifier).
#pragma once

#include <cstdint>
#include <string>

#include "core/Component.h"

namespace kage {

class PlayGamesScript : public Component {
  KAGE_COMPONENT(PlayGamesScript)
 public:
  static void describe(Fields<PlayGamesScript>& f);

  void onFirstFrame() override;
  void SignIn();

  static void AddScoreToLeaderboard(const std::string& leaderbordId, std::int64_t score);
  static void ShowLeaderBoardUI();
  static void UnlockAchievement(const std::string& id);
  static void IncrementAchievement(const std::string& id, std::int32_t stepsToIncrement);
  static void ShowAchievementsUI();

 private:
  // Button bindings call operations of a component; these hand over to the
  // static calls of the same names.
  void showLeaderBoardUIOperation() { ShowLeaderBoardUI(); }
  void showAchievementsUIOperation() { ShowAchievementsUI(); }
  void unlockAchievementOperation(const std::string& id) { UnlockAchievement(id); }
};

}  // namespace kage
