// MapGenerator: streams the endless level. Every fixed step in which it
// still lies left of GenerationPoint it moves one block pitch (MapWidth +
// distanceBetween) to the right and drops a copy of a randomly chosen block
// there, so blocks sit on one horizontal line at the pitch, the first one a
// pitch past where the generator starts. One block per step at most: when
// the point has run far ahead, the next steps catch up one block each.
//
// One per game scene. GenerationPoint should ride with the view (a child of
// the camera, beyond the right edge); blocks carry a PlatformeDestroyer that
// removes them once they fall behind the view.
//
//   { "type": "MapGenerator",
//     "TheBlockOfMap": ["BlockFlat", "BlockPit", ...],  block templates
//     "GenerationPoint": "Main Camera/GenerationPoint",
//     "distanceBetween": 3 }                             gap between blocks
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class MapGenerator : public Component {
  KAGE_COMPONENT(MapGenerator)

 public:
  // Every block template is built this wide.
  static constexpr float kBlockWidth = 25;

  static void describe(Fields<MapGenerator>& f);

  std::vector<TemplateRef> TheBlockOfMap;
  ObjectRef GenerationPoint;
  float distanceBetween = 0;
  // Set to kBlockWidth on the first frame.
  float MapWidth = kBlockWidth;

  void onFirstFrame() override;
  void onFixedStep() override;
};

}  // namespace kage
