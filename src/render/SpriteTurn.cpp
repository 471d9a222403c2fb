/*
 * Makes a sprite seem to spin by rescaling its width each frame from the clock and its x position,
 * based on the width stored at creation.
 */
#include "render/SpriteTurn.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "render/Sprite.h"

namespace kage {

namespace {
// Edge on, a coin is still a sliver, not nothing.
constexpr float kThinnest = 0.12f;
}  // namespace

void SpriteTurn::describe(Fields<SpriteTurn>& f) {
  f.field("turnsPerSecond", &SpriteTurn::turnsPerSecond).field("wave", &SpriteTurn::wave).state("width", &SpriteTurn::width);
}

void SpriteTurn::onCreate() {
  if (const SpriteRenderer* s = object().get<SpriteRenderer>()) width = s->size.x;
}

void SpriteTurn::onFrame() {
  SpriteRenderer* s = object().get<SpriteRenderer>();
  if (!s) return;
  const float turns = static_cast<float>(runtime().time().now()) * turnsPerSecond + object().position().x * wave;
  const float c = std::cos(2 * std::numbers::pi_v<float> * turns);
  // Scaling starts from the stored width, not the current size.x, or the shrinking would compound;
  // a quarter turn has cosine 0 and shows 0.12 of the width.
  s->size.x = width * std::max(kThinnest, std::abs(c));
}

KAGE_REGISTER(SpriteTurn)

}  // namespace kage
