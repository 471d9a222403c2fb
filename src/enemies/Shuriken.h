// Shuriken: one shuriken thrown by the ninja. It flies right at 7 units per
// second plus the run speed the ninja had when it was thrown, held constant
// whatever the ninja does afterwards; its vertical motion is its body's own
// (the template's gravity). It spins 10 degrees a frame and is gone 1.5 s
// after its first frame unless something stops it sooner.
//
// What it meets:
//   "Enemy"            a hit effect; the enemy takes the life and removes
//                      the shuriken
//   "DestroyShuriken"  (an enemy projectile) a hit effect, and the shuriken
//                      goes
//   "Obstaculo"        a hit effect, and the shuriken goes
//   "Barril"           the barrel explodes and removes the shuriken
//
// On the thrown template, tagged "Shuriken" (enemies, shields, barrels and
// the tutorial look for that tag), beside a dynamic Body (a moving trigger
// needs one to touch static things) and a trigger collider.
//
//   { "type": "Shuriken", "particle": "HitEffect" }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class Body;
class Player;

class Shuriken : public Component {
  KAGE_COMPONENT(Shuriken)

 public:
  // World units per second before the ninja's speed is added.
  static constexpr float kBaseThrowSpeed = 7;
  // Degrees added every frame: the spin is per frame, not per second.
  static constexpr float kSpinPerFrame = 10;
  // Seconds of game time from the first frame.
  static constexpr double kLifetime = 1.5;

  static void describe(Fields<Shuriken>& f);

  // The hit effect. Scene data; the template sees to its own lifetime.
  TemplateRef particle;

  void onFirstFrame() override;
  void onFrame() override;
  void onTrigger(const Contact& contact) override;

 private:
  void InstanciarShuriken();

  Ref<Body> Rbd2;
  Ref<::kage::Player> player;
  float ThrowSpeed = kBaseThrowSpeed;
  float ShurikenRotation = kSpinPerFrame;
  bool removalScheduled_ = false;
};

}  // namespace kage
