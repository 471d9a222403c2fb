// PlayerSound: the ninja's jump and throw sounds, played on its own
// AudioSource rather than through the named sound registry (the global
// mute still silences them). Each sound picks one of the first two clips of
// its list at random; clips past the second are never played.
//
//   { "type": "PlayerSound",                on the player or a child, beside
//     "audJump": ["jump1", "jump2"],        an AudioSource
//     "audShuriken": ["shuriken1", "shuriken2"] }
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class AudioClip;
class AudioSource;

class PlayerSound : public Component {
  KAGE_COMPONENT(PlayerSound)

 public:
  static constexpr float kJumpVolumeScale = 0.25f;
  static constexpr float kShurikenVolumeScale = 1.0f;

  static void describe(Fields<PlayerSound>& f);

  // The AudioSource of the same object, taken on the first frame.
  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> audShuriken;
  std::vector<const AudioClip*> audJump;

  void PlayJumpSound();
  void PlayShurikenSound();

  void onFirstFrame() override;

 private:
  void playOneOfFirstTwo(const std::vector<const AudioClip*>& clips, float volumeScale);
};

}  // namespace kage
