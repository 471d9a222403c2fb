// TutorialManager: switches up to three panels by the step counter of the
// lesson on its own object, and reports the counter in the log every frame
// (a debug line: kage --verbose shows it, a dump keeps it).
//
//   counter   panels
//   0 to 2    left as they are
//   3 to 5    panel 0 hidden, panel 1 shown
//   6 to 8    panel 1 hidden, panel 2 shown
//   9 and up  panel 2 hidden
//
//   { "type": "TutorialManager", "panel": ["Canvas/A", "Canvas/B", "Canvas/C"] }
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Ref.h"

namespace kage {

class BaseTutorialScript;

class TutorialManager : public Component {
  KAGE_COMPONENT(TutorialManager)

 public:
  static void describe(Fields<TutorialManager>& f);

  std::vector<ObjectRef> panel;

  void onFirstFrame() override;
  void onFrame() override;

 private:
  // The lesson beside it, found on the first frame.
  BaseTutorialScript* baseTutorial = nullptr;
};

}  // namespace kage
