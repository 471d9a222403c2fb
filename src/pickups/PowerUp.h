// PowerUp: what the three power-up pickups share. The ninja takes one by
// running into it: the pick-up sound, the power-up's flag switched on in the
// player's PlayerPowerup, its timer started, the pick-up effect left for 5 s
// where the pickup lay, and the pickup gone at the end of the frame.
//
//   pickup              ID  lasts  flag on PlayerPowerup
//   DoubleJumpPowerup   0   25 s   canDoubleJump
//   CoinMagnetPowerup   1   20 s   CoinMagnet
//   ShieldPowerup       2   15 s   isInvencible
//
// (PowerUpPickups.h defines the three from this table.)
//
// Only an object tagged "Player" or "PlayerImortal" that carries the Player
// part takes a pickup, with any of its colliders, trigger or solid; a shielded
// ninja takes pickups like any other. A pickup is taken once: a second
// collider of the ninja touching it in the same physics step finds it
// already taken.
//
// A pickup does not ask whether a power-up already runs (the spawner places
// none meanwhile); a second one simply starts a second timer.
//
// Each pickup sets ID and TempoPowerup on its first frame, after the base
// has found the player and the sound registry, and its contact handler names
// its flag. The pickups list the base fields in their own tables with
// describePowerUp(f).
//
// Scene data (the pickup object is tagged "Powerup", which the spawner looks
// for, and has a trigger area):
//
//   { "type": "ShieldPowerup", "Particle": "PickEffect" }
#pragma once

// Complete here: subclasses list these references in their own tables.
#include "core/Component.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class AudioManager;
class PlayerPowerup;

class PowerUp : public Component {
  KAGE_COMPONENT(PowerUp)

 public:
  // How long the pick-up effect stays.
  static constexpr double kParticleLifetime = 5;

  static void describe(Fields<PowerUp>& f);

  // The ninja's power-up state, from the object named "Player" on the first
  // frame. The member shares its type's name, so the type is always written
  // qualified in these classes.
  Ref<::kage::PlayerPowerup> PlayerPowerup;
  // The pick-up effect. Scene data.
  TemplateRef Particle;
  // Set by the subclass on the first frame.
  int ID = 0;
  float TempoPowerup = 0;

  // "PowerupSound" through the sound registry, when there is one.
  void PlayPowerupAudio();

  // Whether the ninja has taken this pickup (it goes at the end of that
  // frame).
  bool taken() const { return taken_; }

 protected:
  // Finds the player's power-up state and the sound registry.
  void onFirstFrame() override;

  // The contact rule of every pickup: on a contact with the ninja, switch on
  // `flag` of its power-up state and start the timer for ID.
  void Take(const Contact& contact, bool ::kage::PlayerPowerup::*flag);

  template <class T>
  static void describePowerUp(Fields<T>& f) {
    // The members are the base's; naming the value type lets them convert.
    f.template state<Ref<::kage::PlayerPowerup>>("PlayerPowerup", &T::PlayerPowerup)
        .template field<TemplateRef>("Particle", &T::Particle)
        .template state<Ref<AudioManager>>("audioManager", &T::audioManager)
        .template state<int>("ID", &T::ID)
        .template state<float>("TempoPowerup", &T::TempoPowerup)
        .template state<bool>("taken", &T::taken_);
  }

 private:
  Ref<AudioManager> audioManager;
  bool taken_ = false;
};

}  // namespace kage
