/*
 * Waits out the splash time in a routine, then loads the scene named in StringMenu.
 */
#include "menus/SplashSequence.h"

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {

void SplashSequence::describe(Fields<SplashSequence>& f) { f.field("StringMenu", &SplashSequence::StringMenu); }

void SplashSequence::onFirstFrame() { startRoutine(showSplash()); }

Routine SplashSequence::showSplash() {
  // Only this routine is suspended; frames go on meanwhile.
  co_await wait(kSplashSeconds);
  runtime().loadScene(StringMenu);
}

KAGE_REGISTER(SplashSequence)

}  // namespace kage
