// Game time. A frame lasts its real duration in a window (a fixed duration in
// headless runs), clamped to kMaxFrame, times the global time scale. Fixed
// steps run once per kFixedStep of game time, so none run while the scale
// is 0. Every wait and cooldown counts game time.
#pragma once

namespace kage {

class Time {
 public:
  static constexpr double kFixedStep = 0.02;
  static constexpr double kMaxFrame = 0.1;
  static constexpr double kDefaultFrame = 1.0 / 60.0;

  // The duration of this frame in game time; inside a fixed step, the fixed
  // step.
  float delta() const { return static_cast<float>(inFixed_ ? kFixedStep : delta_); }
  // The duration of this frame in real time (clamped, not scaled).
  float unscaledDelta() const { return static_cast<float>(unscaled_); }
  // Game time since the runtime started.
  double now() const { return now_; }
  // Real time since the runtime started: the sum of the frames' unscaled
  // durations. It runs on while the game is paused, for what must (a
  // full-screen card's countdown over a paused game).
  double unscaledNow() const { return unscaledNow_; }
  // The global time scale: 1 is normal speed, 0 stops game time (pause).
  float scale() const { return scale_; }
  void setScale(float scale) { scale_ = scale < 0 ? 0 : scale; }
  // Frames run since the runtime started; the first frame is number 1.
  long frame() const { return frame_; }
  bool inFixedStep() const { return inFixed_; }

 private:
  friend class Runtime;
  double delta_ = 0;
  double unscaled_ = 0;
  double now_ = 0;
  double unscaledNow_ = 0;
  double fixedDebt_ = 0;  // game time not yet covered by fixed steps
  float scale_ = 1;
  long frame_ = 0;
  bool inFixed_ = false;
};

}  // namespace kage
