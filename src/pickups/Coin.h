// Coin: a pickup on the map blocks. While the player's coin magnet runs,
// a coin closer than rangeCollect to the player glides straight at it at a
// constant 7 units per second, landing on it rather than passing it. When
// one of the player's trigger colliders touches the coin it counts one coin
// for the run, leaves its effect, plays one of its two pick-up sounds (a
// free-standing sound that outlives the coin) and goes at the end of the
// frame.
//
// Contacts: an object tagged "Player" or "PlayerImortal" takes the coin;
// it is counted only when the touching collider is a trigger on the object
// that carries the Player part, otherwise the coin just goes. Whatever the
// tag, a coin counts once: a second collider of the player touching it in
// the same physics step finds it already collected.
//
// One on each coin object, beside its trigger collider (no body: the magnet
// writes the position).
//
//   { "type": "Coin",
//     "particleDeath": "CoinEffect",         left for 2 s where it was taken
//     "pickCoinSound": ["coin1", "coin2"] }  one of the first two is played
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "core/Template.h"

namespace kage {

class AudioClip;
class PlayerPowerup;

class Coin : public Component {
  KAGE_COMPONENT(Coin)

 public:
  // The magnet's reach, in world units; fixed, not scene data.
  static constexpr float kMagnetRange = 3.5f;

  static void describe(Fields<Coin>& f);

  TemplateRef particleDeath;
  // The player's power-up state, taken on the first frame from the object
  // named "Player"; its object's position is the player's.
  Ref<PlayerPowerup> playerPosition;
  std::vector<const AudioClip*> pickCoinSound;
  float rangeCollect = kMagnetRange;
  // Set when the coin is taken, for the rest of its last frame.
  bool CoinCollect = false;

  void onFirstFrame() override;
  void onFrame() override;
  void onTrigger(const Contact& contact) override;

 private:
  void PlayPickSound();
  Routine TimeCollectCoin();
};

}  // namespace kage
