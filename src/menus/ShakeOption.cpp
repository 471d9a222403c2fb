/*
 * Loads the screen-shake choice on the first frame and sends each change through set, which
 * updates the state, the saved value and both buttons together.
 */
#include "menus/ShakeOption.h"

#include "core/Fields.h"
#include "core/Object.h"
#include "game/AudioManager.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"

namespace kage {

namespace {
constexpr const char* kClickSound = "NormalSound";
}

void ShakeOption::describe(Fields<ShakeOption>& f) {
  f.field("BotaoOn", &ShakeOption::BotaoOn)
      .field("BotaoOff", &ShakeOption::BotaoOff)
      .state("shakeOn", &ShakeOption::shakeOn)
      .operation("ShakeOn", &ShakeOption::ShakeOn)
      .operation("ShakeOff", &ShakeOption::ShakeOff);
}

// A missing key means on. The choice is shown without being saved, so the key stays absent until
// the player uses the switch.
void ShakeOption::onFirstFrame() {
  set(!SaveStore::exists(kScreenShakeKey) || SaveStore::loadBool(kScreenShakeKey, true), false);
}

void ShakeOption::ShakeOn() {
  if (AudioManager* a = AudioManager::onNamedObject(runtime())) a->Play(kClickSound);
  set(true, true);
}

void ShakeOption::ShakeOff() {
  if (AudioManager* a = AudioManager::onNamedObject(runtime())) a->Play(kClickSound);
  set(false, true);
}

void ShakeOption::set(bool on, bool save) {
  shakeOn = on;
  if (save) SaveStore::saveBool(kScreenShakeKey, on);
  // The buttons get opposite states: when on is true, BotaoOn shows and BotaoOff hides.
  if (Object* o = BotaoOn.get()) o->setActive(on);
  if (Object* o = BotaoOff.get()) o->setActive(!on);
}

KAGE_REGISTER(ShakeOption)

}  // namespace kage
