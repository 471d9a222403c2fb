/*
 * Keeps the sound switch in step in three places, the two buttons, the sound registry and the
 * saved flag, and leads to the credits and the menu. The first frame reads the flag and sets the
 * buttons without calling the registry. MuteAudio and NormalAudio update all three places but
 * leave stateAudio as it was loaded. If no registry is found, the buttons and the save still
 * change.
 */
#include "menus/OpcoesController.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"

namespace kage {
namespace {

constexpr bool kAudioDefault = true;
constexpr const char* kClickSound = "NormalSound";
constexpr const char* kBackSound = "ReturnSound";

}  // namespace

void OpcoesController::describe(Fields<OpcoesController>& f) {
  f.field("StringMenu", &OpcoesController::StringMenu)
      .field("stringCreditos", &OpcoesController::stringCreditos)
      .field("BotaoMusicNormal", &OpcoesController::BotaoMusicNormal)
      .field("BotaoMusicMute", &OpcoesController::BotaoMusicMute)
      .state("stateAudio", &OpcoesController::stateAudio)
      .operation("MuteAudio", &OpcoesController::MuteAudio)
      .operation("NormalAudio", &OpcoesController::NormalAudio)
      .operation("GoCredits", &OpcoesController::GoCredits)
      .operation("ReturnMainMenu", &OpcoesController::ReturnMainMenu);
}

void OpcoesController::onFirstFrame() {
  stateAudio = SaveStore::loadBool(kAudioKey, kAudioDefault);
  showSwitch(stateAudio);
}

// Both buttons are set on each call, so the result does not depend on which one was showing
// before.
void OpcoesController::showSwitch(bool soundOn) {
  // The button that goes first goes away first, as a player sees it.
  if (soundOn) {
    if (Object* o = BotaoMusicMute.get()) o->setActive(false);
    if (Object* o = BotaoMusicNormal.get()) o->setActive(true);
  } else {
    if (Object* o = BotaoMusicNormal.get()) o->setActive(false);
    if (Object* o = BotaoMusicMute.get()) o->setActive(true);
  }
}

void OpcoesController::MuteAudio() {
  showSwitch(false);
  if (AudioManager* registry = runtime().findComponent<AudioManager>()) registry->MuteSounds();
  // Saved at once, so the choice does not depend on how the screen is left.
  SaveStore::saveBool(kAudioKey, false);
}

void OpcoesController::NormalAudio() {
  showSwitch(true);
  if (AudioManager* registry = runtime().findComponent<AudioManager>()) registry->NormalSounds();
  SaveStore::saveBool(kAudioKey, true);
}

void OpcoesController::play(const char* sound) {
  // Looked up for each sound, so no reference to the registry has to be kept valid.
  if (AudioManager* registry = runtime().findComponent<AudioManager>()) registry->Play(sound);
}

void OpcoesController::GoCredits() {
  play(kClickSound);
  runtime().loadScene(stringCreditos);
}

void OpcoesController::ReturnMainMenu() {
  play(kBackSound);
  runtime().loadScene(StringMenu);
}

KAGE_REGISTER(OpcoesController)

}  // namespace kage
