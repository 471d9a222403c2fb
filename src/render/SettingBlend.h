// SettingBlend: the backdrop changes as the run goes on (dusk, night, dawn),
// so a long run feels like a journey. It sits on the camera object, after
// the component that moves it, and reads how far the camera has travelled
// since its first frame.
//
//   { "type": "SettingBlend",
//     "stops": [0, 1200, 4000],     camera travel (world units) at which
//                                   each setting is fully in
//     "blend": 400,                 the travel over which one setting
//                                   turns into the next, ending at its stop
//     "background": ["#1b1230", "#070b1c", "#2a2440"],
//                                   the camera's background, per setting
//     "layers": ["Main Camera/Sky Dusk", "Main Camera/Mountains"],
//     "tints": [[[1,1,1,1], [1,1,1,0], [1,1,1,0]],
//               [[1,1,1,1], [0.5,0.55,0.8,1], [1,0.9,0.9,1]]] }
//                                   per layer, its SpriteRenderer's tint
//                                   in each setting
//
// Before the first stop the first setting holds, after the last the last.
// Between stop i and stop i+1 setting i holds until blend before stop i+1,
// then the colours move linearly to setting i+1's. A list shorter than
// "stops" holds its last colour; an empty one leaves that colour alone.
// Skies that crossfade are layers whose tint's alpha goes from 1 to 0.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace kage {

class SpriteRenderer;

class SettingBlend : public Component {
  KAGE_COMPONENT(SettingBlend)
 public:
  static void describe(Fields<SettingBlend>& f);

  std::vector<float> stops;
  float blend = 0;
  std::vector<Color> background;
  std::vector<Ref<SpriteRenderer>> layers;
  std::vector<std::vector<Color>> tints;

  // State: the camera's x on the first frame, the travel since, and where
  // the blend stands: 1.25 is a quarter of the way from setting 1 to 2.
  float startX = 0;
  float travel = 0;
  float setting = 0;

  void onFirstFrame() override;
  void onFrame() override;

  // The setting (as above) at a camera travel.
  float settingAt(float travel) const;
  // A list of colours, one per setting, read at a setting.
  static Color colourAt(const std::vector<Color>& colours, float setting);
};

}  // namespace kage
