#include "tutorial/TutorialAbaixar.h"

#include "core/Fields.h"
#include "core/Input.h"
#include "ui/Label.h"

namespace kage {

void TutorialAbaixar::describe(Fields<TutorialAbaixar>& f) { describeTutorial(f); }

void TutorialAbaixar::BotoesClicaveis() { nameControls(kDeadControl, kCrouchControl, kDeadControl); }

void TutorialAbaixar::onFirstFrame() {
  BaseTutorialScript::onFirstFrame();
  BotoesClicaveis();
}

// The control first, the end second; the end test holds every frame once it
// is reached.
void TutorialAbaixar::onFrame() {
  passOnPress(kCrouchControl);
  if (pastLastControlStep()) showNextPanel();
}

KAGE_REGISTER(TutorialAbaixar)

}  // namespace kage
