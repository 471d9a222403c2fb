// Enemy: lives, drop count and the contact rule shared by every enemy.
//
// A shuriken ("Shuriken") takes a life; when none are left the enemy dies:
// death sound, a shuriken box dropped above it, the death effect, one kill
// counted by the run state, then TypeDeath. Running into the player
// ("Player" or "PlayerImortal") removes the enemy with the effect but no box
// and no kill; whether the player survives is the player's business.
//
// An enemy dies once. Its removal only lands at the end of the frame, so more
// shurikens can still reach it in that frame: they are still taken out of
// play, but give no second box, kill or sound (a single enemy must not count
// as several kills towards the saved total that skins are claimed with).
//
// Subclasses add movement or attacks. They may extend TypeDeath and the
// first-frame set-up (an override calls Enemy::onFirstFrame() first); the
// contact handler is shared by all of them and is final. A subclass lists
// the base fields in its own field table with describeEnemy(f).
//
// Scene data (the enemy's object is tagged "Enemy" and has a trigger area):
//
//   { "type": "Enemy", "vidas": 3, "QuantidadeDrop": 5,
//     "particleDeath": "EnemyDeath", "boxShuriken": "BoxShuriken" }
#pragma once

#include <vector>

// Complete here: subclasses list the registry reference in their own tables.
#include "core/Component.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class AudioManager;

class Enemy : public Component {
  KAGE_COMPONENT(Enemy)
 public:
  static void describe(Fields<Enemy>& f);

  // Scene data.
  int vidas = 1;
  int QuantidadeDrop = 0;
  TemplateRef particleDeath;
  TemplateRef boxShuriken;

  // Removes the enemy at the end of the frame.
  virtual void TypeDeath();

  // Finds the sound registry (the scene object "AudioManager").
  void onFirstFrame() override;
  void onTrigger(const Contact& contact) final;

  // Whether the enemy has died (by shuriken or by touching the player); it is
  // gone at the end of that frame.
  bool dead() const { return dead_; }

 protected:
  template <class T>
  static void describeEnemy(Fields<T>& f) {
    // The members are the base's; naming the value type lets them convert.
    f.template field<int>("vidas", &T::vidas)
        .template field<int>("QuantidadeDrop", &T::QuantidadeDrop)
        .template field<TemplateRef>("particleDeath", &T::particleDeath)
        .template field<TemplateRef>("boxShuriken", &T::boxShuriken)
        .template state<Ref<AudioManager>>("audioManager", &T::audioManager)
        .template state<bool>("dead", &T::dead_);
  }

 private:
  void DeathSound();
  void ShurikenKill();
  void PlayerContact();
  // A copy of particleDeath where the enemy stands, removed after `lifetime`.
  void DeathEffect(double lifetime);
  void DropBox();
  // False when this shuriken has already hit this enemy (through another of
  // its colliders).
  bool firstHitBy(const Object* shuriken);

  static constexpr std::size_t kRememberedHits = 8;

  Ref<AudioManager> audioManager;
  bool dead_ = false;
  std::vector<ObjectId> hitBy_;
};

}  // namespace kage
