#include "run/LandingSound.h"

#include "audio/Audio.h"
#include "core/Fields.h"
#include "core/Runtime.h"
#include "run/Player.h"

namespace kage {

void LandingSound::describe(Fields<LandingSound>& f) {
  f.field("clip", &LandingSound::clip)
      .field("volume", &LandingSound::volume)
      .field("minAirTime", &LandingSound::minAirTime)
      .state("airTime", &LandingSound::airTime_);
}

void LandingSound::onFirstFrame() {
  player_ = object().get<Player>();
  source_ = object().get<AudioSource>();
}

// The player's own per-frame step may run before or after this one; either
// way a landing is heard in the frame its ground test first finds ground,
// or the next.
void LandingSound::onFrame() {
  const Player* p = player_.get();
  if (!p) return;
  if (!p->IsGrounded) {
    airTime_ += runtime().time().delta();
    return;
  }
  if (airTime_ >= minAirTime)
    if (AudioSource* s = source_.get()) s->PlayOneShot(clip, volume);
  airTime_ = 0;
}

KAGE_REGISTER(LandingSound)

}  // namespace kage
