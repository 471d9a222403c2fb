// gameManager: the score and the counters of one run. It turns the player's
// travel into whole metres, raises the record as soon as the run passes it,
// keeps the coin balance and the saved kill and video totals, submits the
// record to the leaderboard and doubles the run's coins after the
// death-screen video.
//
// One per game scene, on the object named "GameManager"; it is not kept
// across loads, so a restarted run starts from a fresh instance.
//
//   if (auto* gm = gameManager::Instance()) gm->ContagemDistancia(travel);
//   if (auto* gm = gameManager::Instance()) gm->CoinsPlayer();
//
// Instance() logs "GameManager is null!" and returns nullptr when the scene
// has none; test the result before using it.
//
// The loaded balance is read with QuantidadeCoins() and written with
// setQuantidadeCoins(); the other public counters are plain fields.
//
// Scene data:
//
//   { "type": "gameManager",
//     "coinAnimationUI": "CoinTallyGame",             the animated coin tally
//                                                     (tagged "CoinTextAnim"),
//                                                     copied by DobleCoins;
//                                                     may be left out
//     "MoedasTextSemAnimation": "Canvas/Coins" }      the plain balance label
//                                                     that gives way to it
#pragma once

#include "game/SceneSingleton.h"
#include "core/Ref.h"
#include "core/Template.h"

namespace kage {

class gameManager : public SceneSingleton<gameManager> {
  KAGE_COMPONENT(gameManager)

 public:
  static void describe(Fields<gameManager>& f);

  // What Instance() logs while the scene has none.
  static constexpr const char* kMissingLine = "GameManager is null!";

  // The saved coin balance as loaded on the first frame; after the death
  // sequence it holds balance plus the run's coins.
  int QuantidadeCoins() const { return quantidadeCoins_; }
  void setQuantidadeCoins(int value) { quantidadeCoins_ = value; }

  // Coins picked up in this run (doubled by DobleCoins).
  int QuantidadeAtualMoedas = 0;
  // The run's coins just before they were doubled.
  int TempMoedas = 0;
  // Metres run in this run.
  int DistanciaPercorrida = 0;
  // The record in metres, raised during the run.
  int DistanciaRecorde = 0;

  TemplateRef coinAnimationUI;
  ObjectRef MoedasTextSemAnimation;

  // One more coin for this run, shown on the HUD.
  void CoinsPlayer();
  // `velocidade` is the player's travel since the start of the run; counts
  // at most one metre per call.
  void ContagemDistancia(float velocidade);
  // Pays the run's coins into the saved balance (the death sequence).
  void SomarMoedas();
  // Doubles the run's coins and pays the doubled part into the saved
  // balance (the death-screen video).
  void DobleCoins();
  // One more watched video in the saved total.
  void SomarPropagandas();
  // One more kill, saved at once.
  void SomarInimigos();
  // Submits the record to the leaderboard.
  void SaveScore();
  // Saves the record.
  void SaveDados();

  void onFirstFrame() override;
  void onFixedStep() override;

 private:
  // Travel units per metre; the first metre is counted past the first step.
  static constexpr int kMetreStep = 5;

  int quantidadeCoins_ = 0;
  int InimigosMortos = 0;
  int TotalInimigosMortos = 0;
  int TotalPropagandas = 0;
  int ContagemRun = kMetreStep;
};

}  // namespace kage
