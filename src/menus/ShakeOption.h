// ShakeOption: the options screen's screen-shake switch, two alternative
// buttons like the sound switch beside it. The choice is saved under
// "screenShake" and read by the run's ScreenShake when a run starts.
//
//   { "type": "ShakeOption",
//     "BotaoOn": "Canvas/Panel/Shake On",     bound to ShakeOff
//     "BotaoOff": "Canvas/Panel/Shake Off" }  bound to ShakeOn
#pragma once

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class ShakeOption : public Component {
  KAGE_COMPONENT(ShakeOption)
 public:
  static void describe(Fields<ShakeOption>& f);

  ObjectRef BotaoOn;
  ObjectRef BotaoOff;
  // State: the switch as shown.
  bool shakeOn = true;

  void onFirstFrame() override;
  void ShakeOn();
  void ShakeOff();

 private:
  void set(bool on, bool save);
};

}  // namespace kage
