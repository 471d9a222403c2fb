// TutorialShurikenRefill: sees that the shuriken lesson can always be
// finished. Its trap stops the game while no shuriken is in the air, and only
// a throw starts it again; a ninja who has thrown all of his (the X key
// throws in every lesson) would be stuck for good. So while the game stands
// still and the ninja has none left, this puts `shurikens` back in his hand.
//
// It rides on the trap's template, after the TrapEnemyTutorial, so it lives
// exactly as long as the trap does and looks at the time scale the trap has
// just set.
//
//   { "type": "TutorialShurikenRefill", "shurikens": 1 }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Player;

class TutorialShurikenRefill : public Component {
  KAGE_COMPONENT(TutorialShurikenRefill)

 public:
  static void describe(Fields<TutorialShurikenRefill>& f);

  // How many shurikens an empty hand gets back.
  int shurikens = 1;
  // How many times it did.
  int refills = 0;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Ref<Player> player;
};

}  // namespace kage
