#include "tutorial/TutorialFinal.h"

#include "animation/Animator.h"
#include "core/Fields.h"
#include "core/Input.h"
#include "core/Runtime.h"
#include "game/SavedKeys.h"
#include "services/SaveStore.h"
#include "ui/Label.h"

namespace kage {
namespace {

constexpr const char* kTransitionTrigger = "end";
constexpr float kFullSpeed = 1;

}  // namespace

void TutorialFinal::describe(Fields<TutorialFinal>& f) {
  describeTutorial(f);
  f.field("nameSceneJogo", &TutorialFinal::nameSceneJogo).field("transitionAnim", &TutorialFinal::transitionAnim);
}

void TutorialFinal::onFirstFrame() {
  BaseTutorialScript::onFirstFrame();
  startRoutine(ChangeToGameCo());
}

// Saved before the load is asked for: however the load goes, the menu sends
// the player to the game from now on.
Routine TutorialFinal::ChangeToGameCo() {
  co_await wait(kSecondsToGame);
  SaveStore::saveBool(kTutorialFinishedKey, true);
  runtime().loadScene(nameSceneJogo);
  runtime().time().setScale(kFullSpeed);
  startRoutine(WaitToChangeSceneCo());
}

Routine TutorialFinal::WaitToChangeSceneCo() {
  if (Animator* anim = transitionAnim.get()) anim->setTrigger(kTransitionTrigger);
  co_await wait(kTransitionSeconds);
}

KAGE_REGISTER(TutorialFinal)

}  // namespace kage
