#include "hud/DeathSting.h"

#include "audio/Audio.h"
#include "core/Fields.h"
#include "game/AudioManager.h"

namespace kage {
namespace {

constexpr const char* kThemeSound = "Theme";

}  // namespace

void DeathSting::describe(Fields<DeathSting>& f) {
  f.field("clip", &DeathSting::clip)
      .field("volume", &DeathSting::volume)
      .field("themeDuck", &DeathSting::themeDuck)
      .state("heard", &DeathSting::heard_);
}

// Per frame rather than on showing: the first frame of a screen shown for
// the first time is its first frame step, a later showing is onShow, and
// both come here once the screen is up.
void DeathSting::onFrame() {
  if (heard_) return;
  heard_ = true;
  if (auto* source = object().get<AudioSource>()) source->PlayOneShot(clip, volume);
  duckTheme(true);
}

void DeathSting::onHide() {
  if (heard_) duckTheme(false);
  heard_ = false;
}

void DeathSting::onRemove() {
  if (heard_) duckTheme(false);
  heard_ = false;
}

// The theme's source is the kept registry's, which outlives this scene:
// it is given back its own volume from the registry's table.
void DeathSting::duckTheme(bool down) {
  AudioManager* registry = AudioManager::instance;
  if (!registry) return;
  for (Sound& s : registry->sounds)
    if (s.name == kThemeSound) {
      if (AudioSource* source = s.source.get()) source->setVolume(down ? s.volume * themeDuck : s.volume);
      return;
    }
}

KAGE_REGISTER(DeathSting)

}  // namespace kage
