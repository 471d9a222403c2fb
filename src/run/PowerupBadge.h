// PowerupBadge: the power-up bar says which power-up runs with its icon,
// not only its colour, and blinks through its last seconds.
//
// On the bar's object (Canvas/Powerup Bar), beside nothing else of ours:
//
//   { "type": "PowerupBadge",
//     "icon": "Canvas/Powerup Bar/Icon",      an Image
//     "sprites": ["items/powerup_doublejump", "items/powerup_magnet", "items/powerup_shield"],
//                                             by power-up ID
//     "blinkLast": 3,                         seconds left when it starts blinking
//     "blinkRate": 4 }                        blinks per second
//
// The icon is that of the lowest running ID, as the bar's colour is. Time
// left is read off the bar: its fill over the drain rate the player's
// PlayerPowerup gives it. The blink goes by that time, so it stops with a
// pause. It only fades the drawing of the bar (UiOpacity).
#pragma once

#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "render/Render.h"

namespace kage {

class Image;

class PowerupBadge : public Component, public UiOpacity {
  KAGE_COMPONENT(PowerupBadge)
 public:
  static void describe(Fields<PowerupBadge>& f);

  Ref<Image> icon;
  std::vector<std::string> sprites;
  float blinkLast = 3;
  float blinkRate = 4;
  // State: the ID shown (-1 none) and the seconds left.
  int shownID = -1;
  float timeLeft = 0;

  void onFrame() override;
  float opacity() const override;
};

}  // namespace kage
