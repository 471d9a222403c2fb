// TutorialPulo: the jump lesson. Only the "Jump" control is live; each press of
// it while no step runs passes a step, and the lesson ends (its panel gives
// way to the next) 2 seconds after the third, when the counter passes 2.
//
// Scene data: the lesson fields of BaseTutorialScript.h.
#pragma once

#include "tutorial/BaseTutorialScript.h"

namespace kage {

class TutorialPulo : public BaseTutorialScript {
  KAGE_COMPONENT(TutorialPulo)

 public:
  static void describe(Fields<TutorialPulo>& f);

  // Names the controls for this lesson.
  void BotoesClicaveis();

  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace kage
