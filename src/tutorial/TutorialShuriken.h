// TutorialShuriken: the shuriken lesson. On its first frame it sends the trap
// (inimigo, a TrapEnemyTutorial) from 15 units ahead of the ninja and half a
// unit above, makes "Crouch" and "Shuriken" live and "Jump" dead, and shows
// BlockCrouch. Each press of "Shuriken" while no step runs passes a step;
// 2 seconds after the third the lesson ends: its panel gives way to the
// next, "Jump" is live again and BlockCrouch hides.
//
//   { "type": "TutorialShuriken", ...the lesson fields of BaseTutorialScript.h,
//     "inimigo": "TutorialTrap",
//     "BlockCrouch": "Canvas/BlockCrouch" }
#pragma once

#include "core/Template.h"
#include "tutorial/BaseTutorialScript.h"

namespace kage {

class Player;

class TutorialShuriken : public BaseTutorialScript {
  KAGE_COMPONENT(TutorialShuriken)

 public:
  static void describe(Fields<TutorialShuriken>& f);

  TemplateRef inimigo;
  ObjectRef BlockCrouch;
  // The ninja, found on the first frame by the object name "Player".
  Ref<Player> player;

  // Names the controls for this lesson.
  void BotoesClicaveis();

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kage
