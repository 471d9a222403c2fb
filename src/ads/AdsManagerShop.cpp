#include "ads/AdsManagerShop.h"

#include "core/Fields.h"

#include <cstdint>
#include <limits>

#include "render/Camera.h"
#include "core/Clock.h"
#include "core/Runtime.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

constexpr const char* kCoinsKey = "Moedas";
constexpr const char* kVideosKey = "totalPropagandasAssistidas";
constexpr const char* kVideoTimeKey = "PropagandaAssistida";
constexpr std::int32_t kMissingKey = 0;

// A balance at the top of the range stays there rather than wrap into a
// negative one that would then be saved.
int addCapped(int a, int b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return sum > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(sum);
}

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
  SaveStore::saveInt(kVideosKey, addCapped(TotalPropagandas, 1));
  SaveStore::saveInt(kCoinsKey, Moedas);
  runtime().loadScene(runtime().sceneIndex());
  if (RewardDecrease) {
    Vec3 at{};
    if (Camera* camera = Camera::main(runtime())) at = camera->object().position();
    runtime().instantiate(RewardDecrease, at);
  }
  SaveStore::saveDateTime(kVideoTimeKey, Clock::now());
}

KAGE_REGISTER(AdsManagerShop)

}  // namespace kage
