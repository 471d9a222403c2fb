#include "run/PlayerSound.h"

#include <algorithm>

#include "audio/Audio.h"
#include "core/Fields.h"
#include "core/Random.h"

namespace kage {
namespace {

// Only the first two clips of a list take part in the draw.
constexpr int kClipsDrawn = 2;

}  // namespace

void PlayerSound::describe(Fields<PlayerSound>& f) {
  f.state("audioSource", &PlayerSound::audioSource)
      .field("audShuriken", &PlayerSound::audShuriken)
      .field("audJump", &PlayerSound::audJump);
}

void PlayerSound::onFirstFrame() { audioSource = object().get<AudioSource>(); }

void PlayerSound::PlayJumpSound() { playOneOfFirstTwo(audJump, kJumpVolumeScale); }

void PlayerSound::PlayShurikenSound() { playOneOfFirstTwo(audShuriken, kShurikenVolumeScale); }

// A list shorter than two draws from what it has, and an empty one plays
// nothing, instead of reading past its end.
void PlayerSound::playOneOfFirstTwo(const std::vector<const AudioClip*>& clips, float volumeScale) {
  AudioSource* source = audioSource.get();
  const int drawn = std::min(kClipsDrawn, static_cast<int>(clips.size()));
  if (!source || drawn == 0) return;
  source->PlayOneShot(clips[static_cast<std::size_t>(Random::range(0, drawn))], volumeScale);
}

KAGE_REGISTER(PlayerSound)

}  // namespace kage
