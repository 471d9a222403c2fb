// TutorialFinal: the last lesson. 4 seconds of game time after its first
// frame, whatever the player does, it saves "TutorialFinished" = true (so
// that the main menu's play leads to the game from then on), asks for the
// game scene (nameSceneJogo) and fires the trigger "end" of the transition
// animation. The controls stay as the last lesson left them.
//
// The load also puts the time scale back at 1: the trap of the shuriken
// lesson leaves its last value in force, and the game must not start slowed.
//
//   { "type": "TutorialFinal", ...the lesson fields of BaseTutorialScript.h,
//     "nameSceneJogo": "game",
//     "transitionAnim": "Canvas/Transition" }     an Animator
#pragma once

#include <string>

#include "tutorial/BaseTutorialScript.h"

namespace kage {

class Animator;

class TutorialFinal : public BaseTutorialScript {
  KAGE_COMPONENT(TutorialFinal)

 public:
  // Seconds of game time from the first frame to the saved flag and the load.
  static constexpr double kSecondsToGame = 4;
  // Seconds the transition is given after the trigger.
  static constexpr double kTransitionSeconds = 1.5;

  static void describe(Fields<TutorialFinal>& f);

  std::string nameSceneJogo;
  Ref<Animator> transitionAnim;

  void onFirstFrame() override;

 private:
  Routine ChangeToGameCo();
  Routine WaitToChangeSceneCo();
};

}  // namespace kage
