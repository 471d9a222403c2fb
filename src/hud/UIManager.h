// UIManager: the in-run interface of the game scene. The run state and the
// player push values into its three HUD labels; it switches the death screen
// and the pause menu (with the backdrop they share), restarts the run or
// goes back to the main menu, and closes the connectivity pop-up.
//
// One per game scene, not kept across loads.
//
//   if (auto* ui = UIManager::Instance()) ui->MetrosPercorridos(12);  // "12m"
//
// Instance() logs "UiManager is null!" and returns nullptr when the scene
// has none; test the result before using it.
//
// Scene data:
//
//   { "type": "UIManager",
//     "NameScene": "Game",                          loaded by RestartButton
//     "MenuName": "MainMenu",                       loaded by ReturnMainMenu
//     "QuantidadeShurikenText": "Canvas/Hud/Shurikens",   Labels
//     "QuantidadeDeCoins": "Canvas/Hud/Coins",
//     "DistanciaPercorrida": "Canvas/Hud/Distance",
//     "TelaMenuDeath": "Canvas/Death",              panel objects, shown and
//     "TelaMenuPause": "Canvas/Pause",              hidden as a whole
//     "FundoMenus": "Canvas/Backdrop",
//     "canvasInternet": "Canvas/NoInternet" }
//
// Buttons bind "PauseGame", "ContinueGame", "RestartButton",
// "ReturnMainMenu" and "closeInternetPopup".
#pragma once

#include <string>

#include "game/SceneSingleton.h"
#include "core/Ref.h"

namespace kage {

class AudioManager;
class Label;

class UIManager : public SceneSingleton<UIManager> {
  KAGE_COMPONENT(UIManager)

 public:
  static void describe(Fields<UIManager>& f);

  // What Instance() logs while the scene has none.
  static constexpr const char* kMissingLine = "UiManager is null!";

  // The sound registry, taken on the first frame from the object named
  // "AudioManager".
  Ref<AudioManager> audioManager;
  std::string NameScene;
  std::string MenuName;
  Ref<Label> QuantidadeShurikenText;
  Ref<Label> QuantidadeDeCoins;
  Ref<Label> DistanciaPercorrida;
  ObjectRef TelaMenuDeath;
  ObjectRef TelaMenuPause;
  ObjectRef FundoMenus;
  ObjectRef canvasInternet;

  void playerShurikens(int QntShuriken);
  void QuantidadeCoins(int QntCoins);
  // Shows the metres as "12m".
  void MetrosPercorridos(float metros);
  void TelaMenuDeathOn();
  void TelaMenuDeathOff();

  // Button actions.
  void PauseGame();
  void ContinueGame();
  void RestartButton();
  void ReturnMainMenu();
  void closeInternetPopup();

  void onFirstFrame() override;

 private:
  void playSound(const std::string& name);
};

}  // namespace kage
