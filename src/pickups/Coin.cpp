#include "pickups/Coin.h"

#include <cmath>

#include "audio/Audio.h"
#include "core/Fields.h"
#include "physics/Physics.h"
#include "pickups/CoinStreak.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/Player.h"
#include "run/PlayerPowerup.h"
#include "run/gameManager.h"

namespace kage {
namespace {

constexpr float kMagnetSpeed = 7;  // world units per second of game time
constexpr double kEffectLifetime = 2;
constexpr float kPickVolume = 0.5f;
// Only the first two clips are ever drawn.
constexpr int kPickSoundChoices = 2;
constexpr double kCollectResetDelay = 0.2;


// A straight step of at most `maxStep` from `from` toward `to`; a step that
// would reach or pass the target lands on it.
Vec3 moveTowards(Vec3 from, Vec3 to, float maxStep) {
  const Vec3 d = to - from;
  const float dist = kage::length(d);
  if (dist <= maxStep || dist == 0) return to;
  return from + d * (maxStep / dist);
}

}  // namespace

void Coin::describe(Fields<Coin>& f) {
  f.field("particleDeath", &Coin::particleDeath)
      .state("playerPosition", &Coin::playerPosition)
      .field("pickCoinSound", &Coin::pickCoinSound)
      .state("rangeCollect", &Coin::rangeCollect)
      .state("CoinCollect", &Coin::CoinCollect);
}

void Coin::onFirstFrame() {
  if (Object* player = runtime().find(kPlayerName)) playerPosition = player->get<PlayerPowerup>();
}

void Coin::onFrame() {
  const PlayerPowerup* powerup = playerPosition.get();
  if (!powerup) return;
  const Vec3 target = powerup->object().position();
  const Vec3 here = object().position();
  const float distance = kage::length(target - here);
  if (!powerup->CoinMagnet) return;
  if (!(distance < rangeCollect)) return;
  object().setPosition(moveTowards(here, target, kMagnetSpeed * runtime().time().delta()));
}

void Coin::onTrigger(const Contact& contact) {
  // Whatever the player's tag, a coin already taken in this step is not
  // taken again by the player's next collider.
  const bool player = contact.tag == kPlayerTag || contact.tag == kPlayerImortalTag;
  if (!player || CoinCollect) return;

  const bool counts = contact.object && contact.object->get<Player>() && contact.isTrigger;
  if (counts) {
    PlayPickSound();
    CoinCollect = true;
    if (Object* effect = runtime().instantiate(particleDeath, object().position()))
      runtime().remove(*effect, kEffectLifetime);
    if (gameManager* gm = gameManager::Instance()) gm->CoinsPlayer();
    startRoutine(TimeCollectCoin());
  }
  runtime().remove(object());
}

void Coin::PlayPickSound() {
  const int choice = Random::range(0, kPickSoundChoices);
  if (choice >= static_cast<int>(pickCoinSound.size())) return;
  if (const AudioClip* clip = pickCoinSound[static_cast<std::size_t>(choice)])
    Audio::playAt(clip, object().position(), kPickVolume, CoinStreak::pitchOfNextBlip());
}

Routine Coin::TimeCollectCoin() {
  co_await wait(kCollectResetDelay);
  CoinCollect = false;
}

KAGE_REGISTER(Coin)

}  // namespace kage
