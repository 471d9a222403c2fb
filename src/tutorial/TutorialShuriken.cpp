/*
 * Sends out a template copy, then counts presses of one control through the base class until the
 * lesson is over. The end is tested each frame against the shared counter, which a routine raises
 * only after its wait, so the closing steps never run in the frame of the last press.
 */
#include "tutorial/TutorialShuriken.h"

#include "core/Fields.h"
#include "core/Input.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "tutorial/LessonSpawn.h"
#include "ui/Label.h"

namespace kage {

void TutorialShuriken::describe(Fields<TutorialShuriken>& f) {
  describeTutorial(f);
  f.field("inimigo", &TutorialShuriken::inimigo)
      .field("BlockCrouch", &TutorialShuriken::BlockCrouch)
      .state("player", &TutorialShuriken::player);
}

void TutorialShuriken::BotoesClicaveis() { nameControls(kDeadControl, kCrouchControl, kShurikenControl); }

void TutorialShuriken::onFirstFrame() {
  BaseTutorialScript::onFirstFrame();
  player = findPlayer(runtime());
  spawnAheadOf(runtime(), player.get(), inimigo);
  // Has to follow the base set-up, which finds the controls; before it there would be nothing to
  // rename.
  BotoesClicaveis();
  if (Object* block = BlockCrouch.get()) block->setActive(true);
}

void TutorialShuriken::onFrame() {
  passOnPress(kShurikenControl);
  if (!pastLastControlStep()) return;
  if (Object* panel = Panel.get()) panel->setActive(false);
  // Only this name needs restoring, as the other two controls already carry their own.
  if (OnScreenControl* jump = statusBotaoJump.get()) jump->button = kJumpControl;
  if (Object* next = NextPanel.get()) next->setActive(true);
  if (Object* block = BlockCrouch.get()) block->setActive(false);
}

KAGE_REGISTER(TutorialShuriken)

}  // namespace kage
