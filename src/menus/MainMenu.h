// MainMenu: the main menu. It shows the record and the coin balance, keeps
// the rewarded-video button on at most once every 5 minutes (from the saved
// time of the last menu reward), shows a badge with the number of skins the
// player can buy or claim now, and leads to the game (the first time, the
// tutorial), the options, the shop and the online leaderboard.
//
// It sits on the scene object named "Canvas Geral", where the menu's coin
// tally finds it. The scene must also hold the objects "AudioManager" and
// "ShopController" (a shop controller with the skin cards, hidden or not,
// so that the badge counts).
//
//   { "type": "MainMenu",
//     "NameLevel": "game", "NameTutorial": "tutorial",
//     "stringNameLoja": "shop", "stringNameOpcoes": "options",
//     "TextRecorde": "Canvas Geral/Record/Value",        Labels
//     "TextMoedas": "Canvas Geral/Balance/Value",
//     "GOTextMoedas": "Canvas Geral/Balance/Value",      hidden while a coin
//                                                        tally runs
//     "BotaoPropaganda": "Canvas Geral/Video",           a Button
//     "ImagensBotao": ["Canvas Geral/Video/Coin", ...],  its three Images
//     "transitionAnim": "Canvas Geral/Transition",       an Animator (trigger "end")
//     "PlayButton": "Canvas Geral/Play",
//     "canvasInternet": "Canvas Geral/NoInternet",
//     "NumeroNotificacao": "Canvas Geral/Shop/Badge/Count",
//     "NotificacaoSkins": "Canvas Geral/Shop/Badge" }
//
// Buttons bind "StartGame", "Opcoes", "Loja", "ShowleaderBoardUI" and
// "closeInternetPopup"; the video button binds the menu's rewarded-ad
// request.
#pragma once

#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Animator;
class AudioManager;
class Button;
class Image;
class Label;
class ShopController;

class MainMenu : public Component {
  KAGE_COMPONENT(MainMenu)
 public:
  static constexpr double kVideoIntervalMinutes = 5.0;
  static constexpr double kPlayTransitionSeconds = 1.5;
  static constexpr int kVideoButtonImages = 3;

  static void describe(Fields<MainMenu>& f);

  std::string NameLevel;
  std::string NameTutorial;
  std::string stringNameLoja;
  std::string stringNameOpcoes;
  Ref<Label> TextRecorde;
  Ref<Label> TextMoedas;
  ObjectRef GOTextMoedas;
  Ref<Button> BotaoPropaganda;
  std::vector<Ref<Image>> ImagensBotao;
  Ref<Animator> transitionAnim;
  Ref<Button> PlayButton;
  ObjectRef canvasInternet;
  Ref<Label> NumeroNotificacao;
  ObjectRef NotificacaoSkins;

  // Loaded on the first frame.
  int recorde = 0;
  int Moedas = 0;
  // The last value read of the saved key of the same name.
  DateTime PropagandaAssistida;

  void onFirstFrame() override;
  void onFixedStep() override;

  void StartGame();
  void Opcoes();
  void Loja();
  void ShowleaderBoardUI();
  void closeInternetPopup();
  void BotaoPropagandaOn();
  void BotaoPropagandaOff();

 private:
  Routine Transition();
  void play(const char* sound);
  void updateBadge();
  void updateVideoButton();
  void setVideoButton(bool on);

  Ref<AudioManager> audioManager;
  Ref<ShopController> shop;
};

}  // namespace kage
