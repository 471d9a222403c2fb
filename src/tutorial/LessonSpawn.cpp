/*
 * Looks up the ninja by name and places template copies relative to him; a null from the lookup
 * may be passed straight to the spawn.
 */
#include "tutorial/LessonSpawn.h"

#include "core/Runtime.h"
#include "game/Tags.h"
#include "run/Player.h"

namespace kage {
namespace {

constexpr float kAhead = 15;
constexpr float kAbove = 0.5f;
constexpr float kDepth = 0;

}  // namespace

Player* findPlayer(const Runtime& runtime) {
  Object* o = runtime.find(kPlayerName);
  return o ? o->get<Player>() : nullptr;
}

Object* spawnAheadOf(Runtime& runtime, const Player* player, TemplateRef what) {
  if (!player || !what) return nullptr;
  const Vec3 at = player->object().position();
  // A ninja at (3, 1) gets the copy at (18, 1.5), whatever his own depth.
  return runtime.instantiate(what, {at.x + kAhead, at.y + kAbove, kDepth});
}

}  // namespace kage
