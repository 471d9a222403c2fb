// BaseTutorialScript: what every lesson of the tutorial shares.
//
// A lesson sits on its own panel and starts when that panel is first shown.
// It shows its lines one at a time in BaseText; when the player does what a
// line asks, PassString shows the done mark for 2 seconds of game time, then
// the next line comes with the to-do mark, and the step counter
// (stringAtual, also the index of the line shown) goes up. While those 2
// seconds run, cantPressAgain is true and the lessons ignore their control.
// Once the lines are used up further steps still count and the last line
// stays.
//
// The lessons switch the three on-screen controls "Jump", "Crouch" and
// "Shuriken" on and off by renaming the virtual button each one drives:
// its own name makes it live, "" makes it dead (nothing reads that button,
// so the ninja does not react either). The keyboard always works.
//
// Scene data, on the panel object (all may be left out but the marks):
//
//   { "type": "TutorialPulo",            (or any other lesson)
//     "Panel": "Canvas/Lessons/Jump",     this lesson's panel
//     "NextPanel": "Canvas/Lessons/Crouch",
//     "Ok": "Canvas/Lessons/Jump/Done",   the done mark
//     "Not": "Canvas/Lessons/Jump/ToDo",  the to-do mark
//     "BaseText": "Canvas/Lessons/Jump/Text",   a Label
//     "ChangeString": ["Tap JUMP.", "Hold it longer.", "Once more!"] }
#pragma once

#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"

namespace kage {

class Label;
class OnScreenControl;

class BaseTutorialScript : public Component {
 public:
  // Seconds of game time the done mark shows before the next line.
  static constexpr double kStepSeconds = 2;
  // The on-screen controls are found by these object names, and each one is
  // live while it drives the virtual button of its own name.
  static constexpr const char* kJumpControl = "Jump";
  static constexpr const char* kCrouchControl = "Crouch";
  static constexpr const char* kShurikenControl = "Shuriken";
  // The name that drives a button nothing reads.
  static constexpr const char* kDeadControl = "";
  // A lesson taught by a control is over once its counter is past this.
  static constexpr int kLastControlStep = 2;

  // The handlers of the on-screen controls named "Jump", "Crouch" and
  // "Shuriken", taken on the first frame.
  Ref<OnScreenControl> statusBotaoJump;
  Ref<OnScreenControl> statusBotaoCrouch;
  Ref<OnScreenControl> statusBotaoShuriken;
  ObjectRef Panel;
  ObjectRef NextPanel;
  ObjectRef Ok;
  ObjectRef Not;
  Ref<Label> BaseText;
  std::vector<std::string> ChangeString;
  bool cantPressAgain = false;
  int stringAtual = 0;

  // Marks the current step as done and starts the 2-second step.
  void PassString();
  // Shows the done mark and hides the to-do mark.
  void ActiveOk();
  // Hides the done mark and shows the to-do mark.
  void ActiveNot();

  // The shared set-up; every lesson runs it first of all its own.
  void onFirstFrame() override;

 protected:
  // The fields every lesson lists first in its own table (its .cpp includes
  // core/Fields.h, core/Input.h and ui/Label.h for them).
  template <class T>
  static void describeTutorial(Fields<T>& f) {
    // The members are the base's; naming the value type lets them convert.
    f.template state<Ref<OnScreenControl>>("statusBotaoJump", &T::statusBotaoJump)
        .template state<Ref<OnScreenControl>>("statusBotaoCrouch", &T::statusBotaoCrouch)
        .template state<Ref<OnScreenControl>>("statusBotaoShuriken", &T::statusBotaoShuriken)
        .template field<ObjectRef>("Panel", &T::Panel)
        .template field<ObjectRef>("NextPanel", &T::NextPanel)
        .template field<ObjectRef>("Ok", &T::Ok)
        .template field<ObjectRef>("Not", &T::Not)
        .template field<Ref<Label>>("BaseText", &T::BaseText)
        .template field<std::vector<std::string>>("ChangeString", &T::ChangeString)
        .template field<bool>("cantPressAgain", &T::cantPressAgain)
        .template state<int>("stringAtual", &T::stringAtual);
  }

  Routine PassStringCo();
  // BaseText shows line `index` when there is one (and a label to show it).
  void showLine(int index);
  // Whether the line counter has run past the last line.
  bool linesUsedUp() const;
  // Hides this lesson's panel and shows the next one, which starts the next
  // lesson.
  void showNextPanel();
  // Gives the three controls these virtual-button names.
  void nameControls(const char* jump, const char* crouch, const char* shuriken);
  // A lesson taught by one control: a press of it in this frame, while no
  // step is running, passes the step.
  void passOnPress(const char* button);
  bool pastLastControlStep() const { return stringAtual > kLastControlStep; }
  // Whether the virtual button of that name went down in this frame.
  bool pressed(const char* button) const;
};

}  // namespace kage
