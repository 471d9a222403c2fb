/*
 * Runs timed power-ups on flags that the caller raises: StartTimeCounter sets the shared drain
 * rate, shows the bar and starts a routine that later clears the flag for its ID. In between,
 * onFrame drains the bar for each raised flag, and the player's jump step calls DoublejumpPowerup.
 * The shield also swaps the object's tag, which the player's contact code reads to decide what
 * kills it.
 */
#include "run/PlayerPowerup.h"

#include "core/Fields.h"
#include "core/Input.h"
#include "physics/Physics.h"
#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/Player.h"
#include "run/PlayerSound.h"
#include "run/UIPowerup.h"

namespace kage {
namespace {

constexpr float kFullBar = 1;
constexpr float kTimerEnded = 0;

constexpr const char* kJumpButton = "Jump";

}  // namespace

void PlayerPowerup::describe(Fields<PlayerPowerup>& f) {
  f.state("player", &PlayerPowerup::player)
      .state("Rb2d", &PlayerPowerup::Rb2d)
      .state("playerSound", &PlayerPowerup::playerSound)
      .state("canDoubleJump", &PlayerPowerup::canDoubleJump)
      .state("extraJump", &PlayerPowerup::extraJump)
      .state("CoinMagnet", &PlayerPowerup::CoinMagnet)
      .state("isInvencible", &PlayerPowerup::isInvencible)
      .state("TempoPowerup", &PlayerPowerup::TempoPowerup)
      .field("EnergyShield", &PlayerPowerup::EnergyShield);
}

void PlayerPowerup::onFirstFrame() {
  player = object().get<Player>();
  Rb2d = object().get<Body>();
  playerSound = object().getInChildren<PlayerSound>();
}

void PlayerPowerup::StartTimeCounter(int IDpowerup, float time) {
  // Share of the bar drained per second, so 20 s gives 0.05; the time is a divisor, so callers
  // must pass a positive one.
  TempoPowerup = kFullBar / time;
  if (UIPowerup* bar = UIPowerup::Instance()) bar->ativarBarra();
  // Timers already running go on: each ends its own power-up.
  startRoutine(ContadorCourotine(IDpowerup, time));
  if (IDpowerup == kShield) InvenciblePowerup();
}

Routine PlayerPowerup::ContadorCourotine(int IDpowerup, float time) {
  co_await wait(time);
  if (UIPowerup* bar = UIPowerup::Instance()) bar->desativarBarra();
  switch (IDpowerup) {
    case kDoubleJump:
      DesativarDoublejumpPowerup();
      break;
    case kCoinMagnet:
      DesativarCoinCollectorPowerup();
      break;
    case kShield:
      DesativarInvenciblePowerup();
      break;
    default:
      break;
  }
}

// Once per active flag, the lowest ID last: with two power-ups the bar
// drains twice as fast and shows the colour of the lower one.
void PlayerPowerup::onFrame() {
  // Leaves before Instance(), which logs when the scene has no bar, so idle frames stay quiet.
  if (!isInvencible && !CoinMagnet && !canDoubleJump) return;
  UIPowerup* bar = UIPowerup::Instance();
  if (!bar) return;
  if (isInvencible) bar->DecreaseFillImage(TempoPowerup, kShield);
  if (CoinMagnet) bar->DecreaseFillImage(TempoPowerup, kCoinMagnet);
  if (canDoubleJump) bar->DecreaseFillImage(TempoPowerup, kDoubleJump);
}

void PlayerPowerup::DoublejumpPowerup() {
  const Player* p = player.get();
  const Input& in = runtime().input();
  const bool pressed = in.keyPressed(Key::Z) || in.buttonPressed(kJumpButton);
  // Player::Jump calls this after its ground test, so the press that starts a ground jump still
  // sees IsGrounded true and cannot spend the extra jump too.
  if (!canDoubleJump || !extraJump || !p || p->IsGrounded || !pressed) return;
  if (PlayerSound* sound = playerSound.get()) sound->PlayJumpSound();
  if (Body* body = Rb2d.get()) body->setVelocity({body->velocity().x, kDoubleJumpVelocity});
  extraJump = false;
}

void PlayerPowerup::InvenciblePowerup() {
  // With this tag Player::onTrigger removes enemies, barrels and projectiles without calling
  // DiePlayer; obstacles still kill.
  object().setTag(kPlayerImortalTag);
  if (Object* shield = EnergyShield.get()) shield->setActive(true);
}

void PlayerPowerup::DesativarDoublejumpPowerup() {
  // At rate zero a power-up still running takes nothing more from the refilled bar.
  TempoPowerup = kTimerEnded;
  canDoubleJump = false;
}

void PlayerPowerup::DesativarCoinCollectorPowerup() {
  TempoPowerup = kTimerEnded;
  CoinMagnet = false;
}

void PlayerPowerup::DesativarInvenciblePowerup() {
  object().setTag(kPlayerTag);
  if (Object* shield = EnergyShield.get()) shield->setActive(false);
  TempoPowerup = kTimerEnded;
  isInvencible = false;
}

KAGE_REGISTER(PlayerPowerup)

}  // namespace kage
