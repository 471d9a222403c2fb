// MuteKey: the desktop's mute key. A press of M anywhere in the game does
// what the options screen's sound switch does (OpcoesController): on the
// options screen it presses that screen's switch itself, so its buttons
// follow; on every other screen it takes the switch's path without the
// buttons (the registry's MuteSounds / NormalSounds and the saved "audio").
// Whether sound is on now is what the player hears: the listener volume.
//
// It sits on the sound registry's object, which is kept from scene to
// scene, so one copy serves the whole game:
//
//   { "type": "MuteKey", "key": "M" }
#pragma once

#include "core/Component.h"
#include "core/Input.h"

namespace kage {

class MuteKey : public Component {
  KAGE_COMPONENT(MuteKey)

 public:
  static void describe(Fields<MuteKey>& f);

  Key key = Key::M;

  void onFrame() override;
};

}  // namespace kage
