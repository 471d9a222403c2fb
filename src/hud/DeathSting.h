// DeathSting: the game-over sting. When the death screen it sits on is
// shown, it plays its clip once on the AudioSource beside it and turns the
// theme down under it; the theme comes back to its own volume when the
// screen goes (a restart, the menu). The death sound of the contact itself
// ("SoundDeath") is the registry's and is left alone: that name is also
// every enemy's death, and this is the run's end.
//
//   { "type": "DeathSting",       on the death screen's object (which the
//     "clip": "gameOver",         scene starts hidden), beside an AudioSource
//     "volume": 0.8,
//     "themeDuck": 0.35 }         the theme's volume is multiplied by this
//                                 while the screen shows
#pragma once

#include "core/Component.h"

namespace kage {

class AudioClip;

class DeathSting : public Component {
  KAGE_COMPONENT(DeathSting)

 public:
  static void describe(Fields<DeathSting>& f);

  const AudioClip* clip = nullptr;
  float volume = 0.8f;
  float themeDuck = 0.35f;

  void onFrame() override;
  void onHide() override;
  void onRemove() override;

 private:
  void duckTheme(bool down);
  bool heard_ = false;  // played since the screen was last shown
};

}  // namespace kage
