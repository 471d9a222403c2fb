/*
 * Hands out the physics world: make() calls the maker that install() stored, or falls back to a
 * world that does nothing.
 */
#include "core/Simulation.h"

namespace kage {
namespace {

class StillWorld : public Simulation {
 public:
  void setGravity(Vec2) override {}
  void step(double) override {}
  void forEachContactBegun(const std::function<void(const ContactSide&, const ContactSide&)>&) override {}
  void objectMoved(Object&) override {}
  void objectReparented(Object&) override {}
};

// A function-local static is initialised on first use, so install() works even during another
// file's static initialisation.
Simulation::Maker& installed() {
  static Simulation::Maker maker = nullptr;
  return maker;
}

}  // namespace

void Simulation::install(Maker maker) { installed() = maker; }

std::unique_ptr<Simulation> Simulation::make(Runtime& runtime) {
  if (Maker maker = installed()) return maker(runtime);
  return std::make_unique<StillWorld>();
}

}  // namespace kage
