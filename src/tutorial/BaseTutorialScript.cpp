/*
 * Moves a lesson through its lines: a passed step sets a lock, a routine waits, then the counter
 * moves and the next line shows. The lock and the counter are the state that this routine shares
 * with the frame code of the lessons. The set-up on the first frame fills the control references,
 * so a lesson can rename its controls only after it.
 */
#include "tutorial/BaseTutorialScript.h"

#include "core/Input.h"
#include "ui/Label.h"
#include "core/Runtime.h"

namespace kage {
namespace {

OnScreenControl* controlNamed(const Runtime& runtime, const char* name) {
  Object* o = runtime.find(name);
  return o ? o->get<OnScreenControl>() : nullptr;
}

void show(const ObjectRef& o, bool shown) {
  if (Object* obj = o.get()) obj->setActive(shown);
}

}  // namespace

void BaseTutorialScript::onFirstFrame() {
  statusBotaoJump = controlNamed(runtime(), kJumpControl);
  statusBotaoCrouch = controlNamed(runtime(), kCrouchControl);
  statusBotaoShuriken = controlNamed(runtime(), kShurikenControl);
  stringAtual = 0;
  if (!ChangeString.empty()) showLine(0);
}

void BaseTutorialScript::PassString() {
  // Set before the routine starts, so that another press during the wait does not count twice. The
  // test of the flag is in passOnPress, not here.
  cantPressAgain = true;
  ActiveOk();
  startRoutine(PassStringCo());
}

void BaseTutorialScript::ActiveOk() {
  show(Ok, true);
  show(Not, false);
}

void BaseTutorialScript::ActiveNot() {
  show(Ok, false);
  show(Not, true);
}

Routine BaseTutorialScript::PassStringCo() {
  co_await wait(kStepSeconds);
  cantPressAgain = false;
  stringAtual += 1;
  showLine(stringAtual);
  ActiveNot();
}

void BaseTutorialScript::showLine(int index) {
  if (index < 0 || index >= static_cast<int>(ChangeString.size())) return;
  if (Label* text = BaseText.get()) text->setText(ChangeString[static_cast<std::size_t>(index)]);
}

// With no lines this holds from the start, since 0 >= 0.
bool BaseTutorialScript::linesUsedUp() const { return stringAtual >= static_cast<int>(ChangeString.size()); }

void BaseTutorialScript::showNextPanel() {
  show(Panel, false);
  show(NextPanel, true);
}

void BaseTutorialScript::nameControls(const char* jump, const char* crouch, const char* shuriken) {
  if (OnScreenControl* c = statusBotaoJump.get()) c->button = jump;
  if (OnScreenControl* c = statusBotaoCrouch.get()) c->button = crouch;
  if (OnScreenControl* c = statusBotaoShuriken.get()) c->button = shuriken;
}

void BaseTutorialScript::passOnPress(const char* button) {
  if (pressed(button) && !cantPressAgain) PassString();
}

bool BaseTutorialScript::pressed(const char* button) const { return runtime().input().buttonPressed(button); }

}  // namespace kage
