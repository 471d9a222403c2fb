/*
 * Turns a Continue press into a delayed ContinueGame() call. Begin arms the count, onFrame works
 * out the figure from the elapsed time, and when the steps run out UIManager restores the time
 * scale and hides the backdrop. While counting is false onFrame does nothing.
 */
#include "hud/ResumeCountdown.h"

#include <cmath>
#include <string>

#include "core/Fields.h"
#include "core/Runtime.h"
#include "hud/UIManager.h"
#include "ui/Label.h"

namespace kage {

void ResumeCountdown::describe(Fields<ResumeCountdown>& f) {
  f.field("pauseMenu", &ResumeCountdown::pauseMenu)
      .field("counter", &ResumeCountdown::counter)
      .field("figure", &ResumeCountdown::figure)
      .field("count", &ResumeCountdown::count)
      .field("stepTime", &ResumeCountdown::stepTime)
      .state("counting", &ResumeCountdown::counting)
      .state("elapsed", &ResumeCountdown::elapsed)
      .operation("Begin", &ResumeCountdown::Begin);
}

void ResumeCountdown::onFirstFrame() { show(false); }

void ResumeCountdown::show(bool on) {
  if (Object* o = counter.get()) o->setActive(on);
}

void ResumeCountdown::Begin() {
  if (counting) return;
  // With nothing to count the run resumes at once. This also keeps a zero stepTime out of the
  // division in onFrame.
  if (count <= 0 || stepTime <= 0) {
    if (UIManager* ui = UIManager::Instance()) ui->ContinueGame();
    return;
  }
  counting = true;
  elapsed = 0;
  // The menu must be inactive by the next onFrame, which takes an active menu for a new pause and
  // cancels the count.
  if (Object* o = pauseMenu.get()) o->setActive(false);
  if (Label* l = figure.get()) l->setText(std::to_string(count));
  show(true);
}

void ResumeCountdown::onFrame() {
  if (!counting) return;
  const Object* menu = pauseMenu.get();
  if (menu && menu->active()) {  // paused again meanwhile
    counting = false;
    show(false);
    return;
  }
  elapsed += runtime().time().unscaledDelta();
  // With count 3 and stepTime 0.6, 0.7 s gives step 1 and figure 2, and 1.9 s gives step 3, which
  // ends the count.
  const int step = static_cast<int>(std::floor(elapsed / stepTime));
  if (step >= count) {
    counting = false;
    show(false);
    if (UIManager* ui = UIManager::Instance()) ui->ContinueGame();
    return;
  }
  if (Label* l = figure.get()) l->setText(std::to_string(count - step));
}

KAGE_REGISTER(ResumeCountdown)

}  // namespace kage
