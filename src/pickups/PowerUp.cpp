#include "pickups/PowerUp.h"

#include "core/Fields.h"
#include "game/AudioManager.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/Player.h"
#include "run/PlayerPowerup.h"

namespace kage {
namespace {

constexpr const char* kPowerupSound = "PowerupSound";

}  // namespace

void PowerUp::describe(Fields<PowerUp>& f) { describePowerUp(f); }

void PowerUp::onFirstFrame() {
  if (Object* player = runtime().find(kPlayerName)) PlayerPowerup = player->get<::kage::PlayerPowerup>();
  audioManager = AudioManager::onNamedObject(runtime());
}

void PowerUp::PlayPowerupAudio() {
  if (AudioManager* registry = audioManager.get()) registry->Play(kPowerupSound);
}

void PowerUp::Take(const Contact& contact, bool ::kage::PlayerPowerup::*flag) {
  if (contact.tag != kPlayerTag && contact.tag != kPlayerImortalTag) return;
  // Any collider of the ninja's own object will do, trigger or solid; a
  // collider elsewhere that merely wears the tag will not.
  if (!contact.object || !contact.object->get<Player>()) return;
  // The pickup lingers until the end of the frame: one pickup, one timer.
  if (taken_) return;
  ::kage::PlayerPowerup* powerup = PlayerPowerup.get();
  if (!powerup) return;
  taken_ = true;

  PlayPowerupAudio();
  powerup->*flag = true;
  powerup->StartTimeCounter(ID, TempoPowerup);
  if (Object* effect = runtime().instantiate(Particle, object().position()))
    runtime().remove(*effect, kParticleLifetime);
  runtime().remove(object());
}

KAGE_REGISTER(PowerUp)

}  // namespace kage
