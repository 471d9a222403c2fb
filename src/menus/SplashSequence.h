// SplashSequence: the splash screen. On its first frame it starts a routine
// that waits 2.5 seconds of game time and then loads the main menu. No
// input shortens it.
//
//   { "type": "SplashSequence", "StringMenu": "menu" }
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Routine.h"

namespace kage {

class SplashSequence : public Component {
  KAGE_COMPONENT(SplashSequence)
 public:
  static constexpr double kSplashSeconds = 2.5;

  static void describe(Fields<SplashSequence>& f);

  std::string StringMenu;

  void onFirstFrame() override;

 private:
  Routine showSplash();
};

}  // namespace kage
