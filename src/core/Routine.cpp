#include "core/Routine.h"

namespace kage {

// Waits are counted down by the frame's game time rather than compared with
// a clock, so that a wait started at any moment of a frame lasts the same
// number of frames; a small tolerance absorbs the rounding of summed frames.
//
// A routine may start another one while it runs, which can move this Routine
// (the runtime's list grows): after the resume only the handle, copied here,
// and the coroutine's own promise are touched.
bool Routine::step(double elapsed) {
  if (done()) return false;
  Handle h = handle_;  // not const: libc++ 13's resume() is not a const member
  auto& p = h.promise();
  constexpr double kTolerance = 1e-6;
  switch (p.wait) {
    case promise_type::Wait::Time:
      p.seconds -= elapsed;
      if (p.seconds > kTolerance) return true;
      break;
    case promise_type::Wait::Until:
      if (!p.condition || !p.condition()) return true;
      break;
    case promise_type::Wait::Frame:
    case promise_type::Wait::None:
      break;
  }
  p.wait = promise_type::Wait::None;
  p.condition = nullptr;
  h.resume();
  if (p.error) std::rethrow_exception(std::exchange(p.error, nullptr));
  return !h.done();
}

}  // namespace kage
