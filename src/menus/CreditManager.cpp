/*
 * Plays the return sound when a sound registry is found, then loads the scene named in the
 * component's data.
 */
#include "menus/CreditManager.h"

#include "core/Fields.h"
#include "core/Runtime.h"
#include "game/AudioManager.h"

namespace kage {
namespace {

constexpr const char* kBackSound = "ReturnSound";

}  // namespace

void CreditManager::describe(Fields<CreditManager>& f) {
  f.field("nameScene", &CreditManager::nameScene).operation("ReturnMainMenu", &CreditManager::ReturnMainMenu);
}

void CreditManager::ReturnMainMenu() {
  // Without a registry the player still gets back, only silently.
  if (AudioManager* registry = runtime().findComponent<AudioManager>()) registry->Play(kBackSound);
  runtime().loadScene(nameScene);
}

KAGE_REGISTER(CreditManager)

}  // namespace kage
