#include "tutorial/TutorialPulo.h"

#include "core/Fields.h"
#include "core/Input.h"
#include "ui/Label.h"

namespace kage {

void TutorialPulo::describe(Fields<TutorialPulo>& f) { describeTutorial(f); }

void TutorialPulo::BotoesClicaveis() { nameControls(kJumpControl, kDeadControl, kDeadControl); }

void TutorialPulo::onFirstFrame() {
  BaseTutorialScript::onFirstFrame();
  BotoesClicaveis();
}

// The control first, the end second; the end test holds every frame once it
// is reached.
void TutorialPulo::onFrame() {
  passOnPress(kJumpControl);
  if (pastLastControlStep()) showNextPanel();
}

KAGE_REGISTER(TutorialPulo)

}  // namespace kage
