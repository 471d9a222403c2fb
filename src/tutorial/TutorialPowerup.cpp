/*
 * Runs a lesson on a timer instead of on presses: a routine waits, moves the counter and starts
 * itself again until the lines run out.
 */
#include "tutorial/TutorialPowerup.h"

#include "core/Fields.h"
#include "core/Input.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "tutorial/LessonSpawn.h"
#include "ui/Label.h"

namespace kage {

void TutorialPowerup::describe(Fields<TutorialPowerup>& f) {
  describeTutorial(f);
  f.field("powerup", &TutorialPowerup::powerup).state("player", &TutorialPowerup::player);
}

void TutorialPowerup::onFirstFrame() {
  BaseTutorialScript::onFirstFrame();
  player = findPlayer(runtime());
  spawnAheadOf(runtime(), player.get(), powerup);
  startRoutine(ChangeStringCo());
}

Routine TutorialPowerup::ChangeStringCo() {
  co_await wait(kLineSeconds);
  stringAtual += 1;
  // The counter moves before this test: with 3 lines it reads 1, 2, then 3, and the third wait
  // ends in the next panel.
  if (!linesUsedUp()) {
    showLine(stringAtual);
    startRoutine(ChangeStringCo());
  } else {
    showNextPanel();
  }
}

KAGE_REGISTER(TutorialPowerup)

}  // namespace kage
