#include "run/gameManager.h"

#include <cstdint>

#include "core/Fields.h"
#include "hud/UIManager.h"
#include "render/Camera.h"
#include "core/Runtime.h"
#include "game/CappedAdd.h"
#include "game/SavedKeys.h"
#include "game/Tags.h"
#include "game/GPGSIds.h"
#include "game/PlayGamesScript.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

constexpr std::int32_t kMissingKey = 0;


}  // namespace

void gameManager::describe(Fields<gameManager>& f) {
  f.state("QuantidadeCoins", &gameManager::quantidadeCoins_)
      .state("QuantidadeAtualMoedas", &gameManager::QuantidadeAtualMoedas)
      .state("TempMoedas", &gameManager::TempMoedas)
      .state("InimigosMortos", &gameManager::InimigosMortos)
      .state("TotalInimigosMortos", &gameManager::TotalInimigosMortos)
      .state("TotalPropagandas", &gameManager::TotalPropagandas)
      .state("ContagemRun", &gameManager::ContagemRun)
      .state("DistanciaPercorrida", &gameManager::DistanciaPercorrida)
      .state("DistanciaRecorde", &gameManager::DistanciaRecorde)
      .field("coinAnimationUI", &gameManager::coinAnimationUI)
      .field("MoedasTextSemAnimation", &gameManager::MoedasTextSemAnimation)
      .operation("SaveDados", &gameManager::SaveDados);
}

void gameManager::onFirstFrame() {
  TotalInimigosMortos = SaveStore::loadInt(kKillsKey, kMissingKey);
  TotalPropagandas = SaveStore::loadInt(kVideosKey, kMissingKey);
  DistanciaRecorde = SaveStore::loadInt(kRecordKey, kMissingKey);
  quantidadeCoins_ = SaveStore::loadInt(kCoinsKey, kMissingKey);
  if (UIManager* ui = UIManager::Instance()) ui->QuantidadeCoins(QuantidadeAtualMoedas);
}

// Only shown tallies count: a hidden one shows nothing and its counts are
// paused, so the plain label stays in its place.
void gameManager::onFixedStep() {
  Object* label = MoedasTextSemAnimation.get();
  if (!label) return;
  label->setActive(runtime().findWithTag(kCoinTallyTag) == nullptr);
}

void gameManager::CoinsPlayer() {
  QuantidadeAtualMoedas = addCapped(QuantidadeAtualMoedas, 1);
  if (UIManager* ui = UIManager::Instance()) ui->QuantidadeCoins(QuantidadeAtualMoedas);
}

// One metre per call at most: a frame whose travel passed several
// thresholds leaves the rest to the following frames.
void gameManager::ContagemDistancia(float velocidade) {
  if (!(static_cast<float>(ContagemRun) < velocidade)) return;
  ContagemRun = addCapped(ContagemRun, kMetreStep);
  DistanciaPercorrida = addCapped(DistanciaPercorrida, 1);
  if (UIManager* ui = UIManager::Instance()) ui->MetrosPercorridos(static_cast<float>(DistanciaPercorrida));
  if (DistanciaPercorrida > DistanciaRecorde) DistanciaRecorde = DistanciaPercorrida;
}

void gameManager::SomarMoedas() {
  quantidadeCoins_ = addCapped(quantidadeCoins_, QuantidadeAtualMoedas);
  SaveStore::saveInt(kCoinsKey, quantidadeCoins_);
}

// The balance in memory already holds the run's coins once (SomarMoedas);
// the save adds them a second time without touching it.
void gameManager::DobleCoins() {
  TempMoedas = QuantidadeAtualMoedas;
  QuantidadeAtualMoedas = addCapped(QuantidadeAtualMoedas, QuantidadeAtualMoedas);
  // A scene without a tally still pays; it only goes without the animation.
  if (coinAnimationUI) {
    Vec3 at{};
    if (Camera* camera = Camera::main(runtime())) at = camera->object().position();
    runtime().instantiate(coinAnimationUI, at);
  }
  SaveStore::saveInt(kCoinsKey, addCapped(quantidadeCoins_, TempMoedas));
}

void gameManager::SomarPropagandas() { SaveStore::saveInt(kVideosKey, addCapped(TotalPropagandas, 1)); }

void gameManager::SomarInimigos() {
  InimigosMortos = addCapped(InimigosMortos, 1);
  SaveStore::saveInt(kKillsKey, addCapped(TotalInimigosMortos, InimigosMortos));
}

void gameManager::SaveScore() {
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, static_cast<std::int64_t>(DistanciaRecorde));
}

void gameManager::SaveDados() { SaveStore::saveInt(kRecordKey, DistanciaRecorde); }

KAGE_REGISTER(gameManager)

}  // namespace kage
