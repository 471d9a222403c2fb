// UIPowerup: the in-run power-up timer bar. PlayerPowerup shows it when a
// power-up starts, drains it every frame in the power-up's colour, and hides
// and refills it when a timer ends.
//
// One per game scene, not kept across loads.
//
//   if (auto* bar = UIPowerup::Instance()) bar->ativarBarra();
//
// Instance() logs "UiManager is null!" (the HUD's own line) and returns
// nullptr when the scene has none; test the result before using it.
//
// Scene data:
//
//   { "type": "UIPowerup",
//     "objectBarra": "Canvas/PowerupBar",                  hidden while idle
//     "fillImageEsquerda": "Canvas/PowerupBar/Left",       Images
//     "fillImageDireita": "Canvas/PowerupBar/Right" }
#pragma once

#include "game/SceneSingleton.h"
#include "core/Math.h"
#include "core/Ref.h"

namespace kage {

class Image;

class UIPowerup : public SceneSingleton<UIPowerup> {
  KAGE_COMPONENT(UIPowerup)

 public:
  static void describe(Fields<UIPowerup>& f);

  // The bar's colour for a power-up ID (0 double jump, 1 coin magnet,
  // 2 shield); false for any other ID.
  static bool colourOf(int ID, Color& out);

  // What Instance() logs while the scene has none.
  static constexpr const char* kMissingLine = "UiManager is null!";

  ObjectRef objectBarra;
  Ref<Image> fillImageEsquerda;
  Ref<Image> fillImageDireita;

  void ativarBarra();
  // Hides the bar and fills it again for the next power-up.
  void desativarBarra();
  // Drains both halves by this frame's duration times `TimeDecrease` and
  // colours them for power-up `ID`.
  void DecreaseFillImage(float TimeDecrease, int ID);
};

}  // namespace kage
