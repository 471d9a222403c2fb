// The scene loader with the game's real assets: the input is a scene file.
// Bad data must end as an error line and the running scene kept; the scene
// that loads then runs a few frames, so that values reaching the physics
// are tried too.
#include <memory>

#include "FuzzTarget.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "services/SaveStore.h"

namespace {

constexpr int kFrames = 3;
constexpr float kFrame = 1.0f / 60;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kage;
  static Runtime* runtime = [] {
    Log::setEcho(false);
    Audio::start(Audio::Mode::Silent);
    SaveStore::setDirectory((fuzz::scratch() / "data").string());
    return new Runtime(Runtime::Options{KAGE_SOURCE_ASSETS, fuzz::scratch() / "data"});
  }();
  const auto file = fuzz::scratch() / "scene.json";
  fuzz::writeFile(file, fuzz::bytes(data, size));
  if (runtime->loadSceneFileNow(file))
    for (int i = 0; i < kFrames; ++i) runtime->frame(kFrame);
  Log::clear();
  return 0;
}
