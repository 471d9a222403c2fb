// ResumeCountdown: back from the pause, the run waits out a short count
// (3, 2, 1) with the pause menu gone and the screen still dimmed, so the
// player's thumbs are ready when the ninja moves again. Then UIManager's
// ContinueGame() resumes the run as it always does.
//
// The pause menu's Continue button is bound to Begin:
//
//   { "type": "ResumeCountdown",
//     "pauseMenu": "Canvas/Pause Menu",      hidden when the count starts
//     "counter": "Canvas/Countdown",         shown while it counts
//     "figure": "Canvas/Countdown/Figure",   the Label that shows the count
//     "count": 3,
//     "stepTime": 0.6 }                      real seconds a figure stays
//
// The count runs on real time (the game is stopped under it). Pausing again
// while it counts (the pause menu shown) calls it off.
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class Label;

class ResumeCountdown : public Component {
  KAGE_COMPONENT(ResumeCountdown)
 public:
  static void describe(Fields<ResumeCountdown>& f);

  ObjectRef pauseMenu;
  ObjectRef counter;
  Ref<Label> figure;
  int count = 3;
  float stepTime = 0.6f;
  // State: counting, and the real seconds since the count began.
  bool counting = false;
  float elapsed = 0;

  void onFirstFrame() override;
  void onFrame() override;
  void Begin();

 private:
  void show(bool on);
};

}  // namespace kage
