// LandingSound: a soft thud when the ninja lands after a jump or a fall,
// played on the player's own AudioSource (the one PlayerSound uses), so the
// global mute silences it too. It only listens to the ground test the
// player already makes every frame (Player::IsGrounded) and changes nothing
// of the player.
//
//   { "type": "LandingSound",     on the player, beside an AudioSource
//     "clip": "land",
//     "volume": 0.5,              the one-shot's volume scale
//     "minAirTime": 0.15 }        seconds in the air before a landing counts,
//                                 so a step over a seam stays silent
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class AudioClip;
class AudioSource;
class Player;

class LandingSound : public Component {
  KAGE_COMPONENT(LandingSound)

 public:
  static void describe(Fields<LandingSound>& f);

  const AudioClip* clip = nullptr;
  float volume = 0.5f;
  float minAirTime = 0.15f;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Ref<Player> player_;
  Ref<AudioSource> source_;
  double airTime_ = 0;  // seconds of game time since the ground was last under the feet
};

}  // namespace kage
