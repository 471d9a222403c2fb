// Barril: an explosive barrel on the map blocks. The ninja or one of its
// shurikens sets it off: the explosion sound, the explosion left 1.1 units
// above the barrel, and the barrel gone at the end of the frame (a shuriken
// that set it off goes too). It counts as no kill and drops nothing; whether
// the ninja survives is the ninja's business (the shield saves it).
//
// A barrel explodes once. It lingers until the end of the frame, so the
// ninja and a shuriken, or two shurikens, may reach it in the same physics
// step: every shuriken that reaches it still goes, but there is only one
// sound and one explosion.
//
// On the barrel object, tagged "Barril" (the ninja's contact handler looks
// for that tag), beside a trigger collider.
//
//   { "type": "Barril", "explosion": "Explosion" }
#pragma once

#include "core/Component.h"
#include "core/Template.h"

namespace kage {

class Barril : public Component {
  KAGE_COMPONENT(Barril)

 public:
  // Where the explosion is left, above the barrel's position, at depth 0.
  static constexpr float kExplosionHeight = 1.1f;
  static constexpr float kExplosionDepth = 0;

  static void describe(Fields<Barril>& f);

  // The explosion. Scene data; the template sees to its own lifetime.
  TemplateRef explosion;

  void onTrigger(const Contact& contact) override;

  // Whether the barrel has gone off (it is gone at the end of that frame).
  bool exploded() const { return exploded_; }

 private:
  void Explode();
  void PlayExplosionSound();

  bool exploded_ = false;
};

}  // namespace kage
