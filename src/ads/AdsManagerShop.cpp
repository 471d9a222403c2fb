/*
 * Pays the menu's video reward from copies of the balance and the video count read on the first
 * frame, then writes both back, so the menu that loads next starts from the saved numbers.
 */
#include "ads/AdsManagerShop.h"

#include <cstdint>

#include "core/Clock.h"
#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/CappedAdd.h"
#include "game/SavedKeys.h"
#include "render/Camera.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

constexpr std::int32_t kMissingKey = 0;

}  // namespace

void AdsManagerShop::describe(Fields<AdsManagerShop>& f) {
  f.state("Moedas", &AdsManagerShop::Moedas)
      .state("TotalPropagandas", &AdsManagerShop::TotalPropagandas)
      .field("RewardDecrease", &AdsManagerShop::RewardDecrease);
  describeSequence(f);
}

void AdsManagerShop::onFirstFrame() {
  TotalPropagandas = SaveStore::loadInt(kVideosKey, kMissingKey);
  Moedas = SaveStore::loadInt(kCoinsKey, kMissingKey);
}

void AdsManagerShop::RecompensaPropaganda() {
  Moedas = addCapped(Moedas, kReward);
  // TotalPropagandas itself keeps its first-frame value here; the raised count goes straight to
  // the store.
  SaveStore::saveInt(kVideosKey, addCapped(TotalPropagandas, 1));
  SaveStore::saveInt(kCoinsKey, Moedas);
  runtime().loadScene(runtime().sceneIndex());
  if (RewardDecrease) {
    // Without a main camera the tally is made at this default position.
    Vec3 at{};
    if (Camera* camera = Camera::main(runtime())) at = camera->object().position();
    runtime().instantiate(RewardDecrease, at);
  }
  SaveStore::saveDateTime(kVideoTimeKey, Clock::now());
}

KAGE_REGISTER(AdsManagerShop)

}  // namespace kage
