/*
 * Watches the time scale and the ninja's shuriken count each frame, and refills the count when
 * both are at zero and he is not dead.
 */
#include "tutorial/TutorialShurikenRefill.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "run/Player.h"
#include "tutorial/LessonSpawn.h"

namespace kage {
namespace {

constexpr float kStopped = 0;

}  // namespace

void TutorialShurikenRefill::describe(Fields<TutorialShurikenRefill>& f) {
  f.field("shurikens", &TutorialShurikenRefill::shurikens)
      .state("refills", &TutorialShurikenRefill::refills)
      .state("player", &TutorialShurikenRefill::player);
}

void TutorialShurikenRefill::onFirstFrame() { player = findPlayer(runtime()); }

void TutorialShurikenRefill::onFrame() {
  Player* ninja = player.get();
  // A slowed game is not enough: at scale 0.4 an empty hand stays empty.
  if (!ninja || ninja->dead() || runtime().time().scale() > kStopped) return;
  // An amount of 0 or less turns the refill off; without this test the count would stay empty and
  // refills would grow every frame.
  if (ninja->quantidadeShuriken > 0 || shurikens <= 0) return;
  ninja->quantidadeShuriken = shurikens;
  ++refills;
}

KAGE_REGISTER(TutorialShurikenRefill)

}  // namespace kage
