/*
 * Uses its own object's position as the write cursor of the level: each step compares it with
 * GenerationPoint and, if behind, advances it and places one block there. Moving that object from
 * elsewhere would shift the blocks that follow.
 */
#include "level/MapGenerator.h"

#include "core/Fields.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Runtime.h"

namespace kage {

void MapGenerator::describe(Fields<MapGenerator>& f) {
  f.field("TheBlockOfMap", &MapGenerator::TheBlockOfMap)
      .field("GenerationPoint", &MapGenerator::GenerationPoint)
      .field("distanceBetween", &MapGenerator::distanceBetween, fit::kPosition)
      .state("MapWidth", &MapGenerator::MapWidth);
}

void MapGenerator::onFirstFrame() {
  MapWidth = kBlockWidth;
  // The scene always provides both; say so once rather than index an empty
  // list or stream nothing in silence.
  if (TheBlockOfMap.empty()) Log::error("MapGenerator \"" + object().path() + "\" has no block templates");
  if (!GenerationPoint) Log::error("MapGenerator \"" + object().path() + "\" has no generation point");
}

void MapGenerator::onFixedStep() {
  const Object* point = GenerationPoint.get();
  if (!point || TheBlockOfMap.empty()) return;

  Vec3 at = object().position();
  if (!(at.x < point->position().x)) return;

  // With a width of 25 and a gap of 3 the pitch is 28, so a generator starting at x 0 places
  // blocks at 28, 56 and 84.
  at.x += MapWidth + distanceBetween;
  object().setPosition(at);
  // The result is used directly as an index, so the upper bound must be exclusive; the empty list
  // was ruled out above.
  const int choice = Random::range(0, static_cast<int>(TheBlockOfMap.size()));
  runtime().instantiate(TheBlockOfMap[static_cast<std::size_t>(choice)], at);
}

KAGE_REGISTER(MapGenerator)

}  // namespace kage
