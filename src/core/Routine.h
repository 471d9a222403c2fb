// Routines: timed sequences written as C++20 coroutines.
//
//   Routine Door::open() {
//     co_await wait(1.5f);              // 1.5 s of game time
//     co_await until([&] { return ready; });
//     co_await nextFrame();
//   }
//   ...
//   startRoutine(open());               // from a component
//
// A routine runs at once up to its first co_await. Afterwards the runtime
// looks at it once per frame, after the per-frame hooks, and resumes it when
// what it waits for has come: wait() counts game time, so it stands still
// while the time scale is 0; nextFrame() resumes in the following frame;
// until() resumes in the first frame whose check finds the condition true.
#pragma once

#include "core/compat/Coroutine.h"
#include <exception>
#include <functional>
#include <utility>

namespace kage {

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Time, Frame, Until };
    Wait wait = Wait::None;
    double seconds = 0;     // for Time: game time still to pass
    std::function<bool()> condition;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    co::suspend_never initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  // Resumes the routine if what it waits for has come, counting `elapsed`
  // seconds of game time against a wait. Returns true while it goes on.
  bool step(double elapsed);

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {

struct Await {
  Routine::promise_type::Wait kind;
  double seconds = 0;
  std::function<bool()> condition;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.wait = kind;
    p.seconds = seconds;
    p.condition = std::move(condition);
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Waits this many seconds of game time (at least until the next frame).
inline detail::Await wait(double seconds) { return {Routine::promise_type::Wait::Time, seconds, {}}; }
// Waits for the next frame.
inline detail::Await nextFrame() { return {Routine::promise_type::Wait::Frame, 0, {}}; }
// Waits until the condition holds, checked once per frame from the next one.
inline detail::Await until(std::function<bool()> condition) {
  return {Routine::promise_type::Wait::Until, 0, std::move(condition)};
}

}  // namespace kage
