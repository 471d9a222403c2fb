// OpcoesController: the options screen. One sound switch, shown as two
// alternative buttons (sound on / muted), acts at once on the listener
// volume through the sound registry and is remembered in the saved "audio";
// a button to the credits and one back to the main menu.
//
//   { "type": "OpcoesController",
//     "StringMenu": "menu", "stringCreditos": "credits",
//     "BotaoMusicNormal": "Canvas/Sound/On",     bound to MuteAudio
//     "BotaoMusicMute": "Canvas/Sound/Muted" }   bound to NormalAudio
//
// Buttons bind "MuteAudio", "NormalAudio", "GoCredits", "ReturnMainMenu".
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class OpcoesController : public Component {
  KAGE_COMPONENT(OpcoesController)
 public:
  static void describe(Fields<OpcoesController>& f);

  std::string StringMenu;
  std::string stringCreditos;
  ObjectRef BotaoMusicNormal;
  ObjectRef BotaoMusicMute;
  // The saved "audio" as read on the first frame.
  bool stateAudio = true;

  void onFirstFrame() override;

  void MuteAudio();
  void NormalAudio();
  void GoCredits();
  void ReturnMainMenu();

 private:
  void showSwitch(bool soundOn);
  void play(const char* sound);
};

}  // namespace kage
