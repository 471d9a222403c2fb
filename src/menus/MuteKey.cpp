/*
 * On a press of the configured key, flips the sound through the options screen if the scene has
 * one, and otherwise through switchSound.
 */
#include "menus/MuteKey.h"

#include "audio/Audio.h"
#include "core/Fields.h"
#include "core/Runtime.h"
#include "menus/OpcoesController.h"

namespace kage {

void MuteKey::describe(Fields<MuteKey>& f) { f.field("key", &MuteKey::key); }

void MuteKey::onFrame() {
  if (!runtime().input().keyPressed(key)) return;
  const bool soundOn = Audio::listenerVolume() > 0;
  if (OpcoesController* options = runtime().findComponent<OpcoesController>()) {
    if (soundOn)
      options->MuteAudio();
    else
      options->NormalAudio();
    // Returning here keeps the switch from being applied a second time.
    return;
  }
  OpcoesController::switchSound(runtime(), !soundOn);
}

KAGE_REGISTER(MuteKey)

}  // namespace kage
