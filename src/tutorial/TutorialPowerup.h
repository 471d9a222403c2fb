// TutorialPowerup: the power-up lesson. On its first frame it puts a
// power-up pickup (powerup) 15 units ahead of the ninja and half a unit
// above, then shows its lines on its own, one every 4 seconds of game time;
// when they are used up its panel gives way to the next. With n lines it
// lasts 4 × n seconds, whether the pickup was taken or not. The controls
// stay as the last lesson left them.
//
//   { "type": "TutorialPowerup", ...the lesson fields of BaseTutorialScript.h,
//     "powerup": "DoubleJumpPickup" }
#pragma once

#include "core/Template.h"
#include "tutorial/BaseTutorialScript.h"

namespace kage {

class Player;

class TutorialPowerup : public BaseTutorialScript {
  KAGE_COMPONENT(TutorialPowerup)

 public:
  // Seconds of game time each line shows.
  static constexpr double kLineSeconds = 4;

  static void describe(Fields<TutorialPowerup>& f);

  TemplateRef powerup;
  // The ninja, found on the first frame by the object name "Player".
  Ref<Player> player;

  void onFirstFrame() override;

 private:
  Routine ChangeStringCo();
};

}  // namespace kage
