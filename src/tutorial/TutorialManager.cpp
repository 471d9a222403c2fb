/*
 * Polls the step counter of the lesson on the same object and turns it into panel visibility.
 * Nothing is remembered between frames: the range that holds the counter is applied again each
 * time. Without a lesson the component does nothing.
 */
#include "tutorial/TutorialManager.h"

#include <string>

#include "core/Fields.h"
#include "core/Log.h"
#include "tutorial/BaseTutorialScript.h"

namespace kage {
namespace {

constexpr int kSecondPanelFrom = 3;
constexpr int kSecondPanelTo = 5;
constexpr int kThirdPanelFrom = 6;
constexpr int kThirdPanelTo = 8;
constexpr int kNoPanelFrom = 9;

void show(const std::vector<ObjectRef>& panels, std::size_t i, bool shown) {
  // The bounds test lets a scene list fewer than three panels.
  if (i < panels.size())
    if (Object* o = panels[i].get()) o->setActive(shown);
}

}  // namespace

void TutorialManager::describe(Fields<TutorialManager>& f) {
  f.field("panel", &TutorialManager::panel)
      .state("baseTutorial", [](const TutorialManager& m) {
        // The member is a plain pointer, so the state is reported as the object's path, or as
        // empty text without a lesson.
        return m.baseTutorial ? m.baseTutorial->object().path() : std::string();
      });
}

void TutorialManager::onFirstFrame() { baseTutorial = object().get<BaseTutorialScript>(); }

void TutorialManager::onFrame() {
  if (!baseTutorial) return;
  const int step = baseTutorial->stringAtual;
  Log::debug(std::to_string(step));
  // Panel 0 is hidden only in this range: a counter that went from 2 straight to 6 would leave it
  // up.
  if (step >= kSecondPanelFrom && step <= kSecondPanelTo) {
    show(panel, 0, false);
    show(panel, 1, true);
  }
  if (step >= kThirdPanelFrom && step <= kThirdPanelTo) {
    show(panel, 1, false);
    show(panel, 2, true);
  }
  if (step >= kNoPanelFrom) show(panel, 2, false);
}

KAGE_REGISTER(TutorialManager)

}  // namespace kage
