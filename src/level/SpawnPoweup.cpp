#include "level/SpawnPoweup.h"

#include "core/Fields.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/PlayerPowerup.h"

namespace kage {
void SpawnPoweup::describe(Fields<SpawnPoweup>& f) {
  f.field("PowerUp", &SpawnPoweup::PowerUp).state("playerPowerup", &SpawnPoweup::playerPowerup);
}

void SpawnPoweup::onFirstFrame() {
  Object* player = runtime().find(kPlayerName);
  if (!player) return;
  playerPowerup = player->get<PlayerPowerup>();
  // A "Player" without its power-up state cannot tell us whether one runs;
  // placing nothing is the safe side.
  const PlayerPowerup* state = playerPowerup.get();
  if (!state || state->TempoPowerup > 0) return;
  if (runtime().findWithTag(kPickupTag)) return;
  if (PowerUp.empty()) return;

  const int slot = Random::range(0, static_cast<int>(PowerUp.size()));
  const TemplateRef& chosen = PowerUp[static_cast<std::size_t>(slot)];
  if (!chosen) return;
  if (Object* pickup = runtime().instantiate(chosen, object().position())) runtime().remove(*pickup, kPickupLifetime);
}

KAGE_REGISTER(SpawnPoweup)

}  // namespace kage
