// BoxShuriken: the ammunition box a killed enemy drops. The player's contact
// handler reads qtdShurikenDrop, adds it to its shurikens and removes the
// box; the box itself only plays the pick-up sound and effect.
//
// A dropped box gives the drop count of the enemy that dropped it: the enemy
// hands itself over with DroppedBy() right after making the copy (by the
// box's first frame the dying enemy is already gone). A box that no enemy
// dropped (placed in a scene) takes the count of the first "Enemy"-tagged
// object on its first frame, and keeps its template's count when there is
// none.
//
// Scene data (the box template is tagged "BoxShuriken" and has a trigger
// area):
//
//   { "type": "BoxShuriken", "qtdShurikenDrop": 5, "ParticlePick": "PickEffect" }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class Enemy;

class BoxShuriken : public Component {
  KAGE_COMPONENT(BoxShuriken)
 public:
  static void describe(Fields<BoxShuriken>& f);

  // How many shurikens the box gives. The template sets a value; the enemy
  // that dropped the box overwrites it.
  int qtdShurikenDrop = 0;
  // The pick-up effect. Scene data.
  TemplateRef ParticlePick;

  // Called by the enemy that drops this box, at once after creating it.
  void DroppedBy(Enemy& dropper);

  void onFirstFrame() override;
  void onTrigger(const Contact& contact) override;

 private:
  void PlayPickSound();

  Ref<Enemy> enemy;
  bool dropped_ = false;
};

}  // namespace kage
