/*
 * Fires the transition's trigger and counts the routines that are waiting it out, and shows or
 * hides an information panel.
 */
#include "menus/SceneTransitions.h"

#include <nlohmann/json.hpp>

#include "animation/Animator.h"
#include "core/Fields.h"

namespace kage {
namespace {

constexpr const char* kEndTrigger = "end";

}  // namespace

void SceneTransitions::describe(Fields<SceneTransitions>& f) {
  f.field("transitionAnim", &SceneTransitions::transitionAnim)
      .field("InfoCanvas", &SceneTransitions::InfoCanvas)
      .state("runningTransitions", [](const SceneTransitions& s) { return Json(s.runningTransitions()); })
      .operation("ChangeScene", &SceneTransitions::ChangeScene)
      .operation("OpenInfo", &SceneTransitions::OpenInfo)
      .operation("CloseInfo", &SceneTransitions::CloseInfo);
}

// A running transition does not block another: a second call within the second starts its own
// routine, and runningTransitions can then report 2.
void SceneTransitions::ChangeScene() { startRoutine(Transition()); }

Routine SceneTransitions::Transition() {
  // Counted even without an animator, since the wait runs either way.
  ++running_;
  if (Animator* a = transitionAnim.get()) a->setTrigger(kEndTrigger);
  co_await wait(kTransitionSeconds);
  --running_;
}

void SceneTransitions::OpenInfo() {
  if (Object* o = InfoCanvas.get()) o->setActive(true);
}

void SceneTransitions::CloseInfo() {
  if (Object* o = InfoCanvas.get()) o->setActive(false);
}

KAGE_REGISTER(SceneTransitions)

}  // namespace kage
