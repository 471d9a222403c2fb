// ShieldEnemy: the body of the shielded enemy. It sits on a child of the
// enemy's root (the root carries the physics body and the animator that the
// shield part, EscudoEnemy, drives); its death takes the whole root with it.
//
//   { "name": "ShieldedEnemy",                  Body, Animator ("QuebrarEscudo")
//     "children": [
//       { "name": "Escudo", ...                 EscudoEnemy + trigger area
//       { "name": "Corpo", "tag": "Enemy", ...  ShieldEnemy + trigger area
//   ] }
//
// Its field table is Enemy's.
#pragma once

#include "enemies/Enemy.h"

namespace kage {

class ShieldEnemy : public Enemy {
  KAGE_COMPONENT(ShieldEnemy)
 public:
  static void describe(Fields<ShieldEnemy>& f);

  // The enemy, and its root with anything of the enemy still on it.
  void TypeDeath() override;
};

}  // namespace kage
