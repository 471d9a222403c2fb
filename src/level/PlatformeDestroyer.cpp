#include "level/PlatformeDestroyer.h"

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {
namespace {

constexpr const char* kDestructionPointName = "PlatformerDestructionPoint";

}  // namespace

void PlatformeDestroyer::describe(Fields<PlatformeDestroyer>& f) {
  f.state("PlatformerDestructionPoint", &PlatformeDestroyer::PlatformerDestructionPoint);
}

void PlatformeDestroyer::onFirstFrame() { PlatformerDestructionPoint = runtime().find(kDestructionPointName); }

void PlatformeDestroyer::onFrame() {
  const Object* point = PlatformerDestructionPoint.get();
  if (!point) return;
  // A block level with the point stays; only one behind it goes.
  if (object().position().x < point->position().x) runtime().remove(object());
}

KAGE_REGISTER(PlatformeDestroyer)

}  // namespace kage
