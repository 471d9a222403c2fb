// PlayerPowerup: the ninja's timed power-ups. The pickups set a flag and
// call StartTimeCounter; each call runs its own timer, and each timer clears
// its own power-up when it ends, whatever else is running:
//
//   ID  power-up     flag            typical duration
//   0   double jump  canDoubleJump   25 s
//   1   coin magnet  CoinMagnet      20 s
//   2   shield       isInvencible    15 s   tag "PlayerImortal" and the
//                                           EnergyShield shown meanwhile
//
// Every frame the timer bar (UIPowerup) drains once per active flag at the
// rate of the power-up started last, so two at once drain it twice as fast;
// the first timer to end hides and refills it, and the other power-up runs
// on without a bar. TempoPowerup (1 / the last duration started, 0 once a
// timer has ended) also tells the spawner whether a power-up runs.
//
//   { "type": "PlayerPowerup", "EnergyShield": "Player/EnergyShield" }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Body;
class Player;
class PlayerSound;

class PlayerPowerup : public Component {
  KAGE_COMPONENT(PlayerPowerup)

 public:
  static constexpr int kDoubleJump = 0;
  static constexpr int kCoinMagnet = 1;
  static constexpr int kShield = 2;
  // The double jump's fixed upward velocity (not the player's JumpForce).
  static constexpr float kDoubleJumpVelocity = 7;

  static void describe(Fields<PlayerPowerup>& f);

  // Taken on the first frame.
  Ref<Player> player;
  Ref<Body> Rb2d;
  Ref<PlayerSound> playerSound;

  bool canDoubleJump = false;
  // Set by the player every frame it stands on the ground; spent by a double
  // jump.
  bool extraJump = false;
  bool CoinMagnet = false;
  bool isInvencible = false;
  float TempoPowerup = 0;
  ObjectRef EnergyShield;

  // Starts one timer of `time` seconds for power-up `IDpowerup`; the caller
  // sets the power-up's flag first.
  void StartTimeCounter(int IDpowerup, float time);
  // The extra jump in the air; run by the player's jump step every frame.
  void DoublejumpPowerup();

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Routine ContadorCourotine(int IDpowerup, float time);
  void InvenciblePowerup();
  void DesativarDoublejumpPowerup();
  void DesativarCoinCollectorPowerup();
  void DesativarInvenciblePowerup();
};

}  // namespace kage
