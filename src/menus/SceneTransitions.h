// SceneTransitions: the screen-transition animation and an information
// panel, for the buttons of a scene.
//
//   ChangeScene()  fires the trigger "end" on the transition animation and
//                  waits 1 second; it loads nothing, the scene stays.
//   OpenInfo()     shows the information panel; CloseInfo() hides it.
//
//   { "type": "SceneTransitions",
//     "transitionAnim": "Canvas Geral/Transition",   an Animator
//     "InfoCanvas": "Canvas Geral/HowToPlay" }
#pragma once

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Animator;

class SceneTransitions : public Component {
  KAGE_COMPONENT(SceneTransitions)
 public:
  static constexpr double kTransitionSeconds = 1.0;

  static void describe(Fields<SceneTransitions>& f);

  Ref<Animator> transitionAnim;
  ObjectRef InfoCanvas;

  void ChangeScene();
  void OpenInfo();
  void CloseInfo();

  // Routines started by ChangeScene that have not ended yet.
  int runningTransitions() const { return running_; }

 private:
  Routine Transition();
  int running_ = 0;
};

}  // namespace kage
