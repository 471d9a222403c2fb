#include "app/Platform.h"

#include <SDL.h>

#include <chrono>

#include "core/Log.h"
#include "core/Runtime.h"
#include "core/Time.h"

namespace kage {
namespace {

// Without vsync (some drivers refuse it) the loop would spin as fast as the
// CPU allows; frames come no closer together than this.
constexpr double kShortestFrame = 1.0 / 120.0;

}  // namespace

void runFrameLoop(Runtime&, std::function<bool(double dt)> frame) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  double dt = Time::kDefaultFrame;
  while (frame(dt)) {
    auto now = Clock::now();
    dt = std::chrono::duration<double>(now - last).count();
    if (dt < kShortestFrame) {
      SDL_Delay(static_cast<Uint32>((kShortestFrame - dt) * 1000));
      now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
    }
    last = now;
  }
}

std::filesystem::path screenshotFolder(const Runtime& runtime) { return runtime.options().dataDir; }

void deliverScreenshot(const std::filesystem::path& file) { Log::info("Screenshot saved to " + file.string()); }

}  // namespace kage
