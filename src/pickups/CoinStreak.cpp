#include "pickups/CoinStreak.h"

#include <algorithm>
#include <cmath>

#include "core/Fields.h"
#include "core/Runtime.h"

namespace kage {
namespace {

constexpr float kSemitonesPerOctave = 12;

}  // namespace

void CoinStreak::describe(Fields<CoinStreak>& f) {
  f.field("window", &CoinStreak::window)
      .field("steps", &CoinStreak::steps)
      .field("jitter", &CoinStreak::jitter)
      .state("streak", &CoinStreak::streak_);
}

CoinStreak::~CoinStreak() {
  if (instance_ == this) instance_ = nullptr;
}

void CoinStreak::onCreate() { instance_ = this; }

void CoinStreak::onRemove() {
  if (instance_ == this) instance_ = nullptr;
}

float CoinStreak::nextPitch() {
  const double now = runtime().time().now();
  streak_ = now - last_ <= window ? streak_ + 1 : 1;
  last_ = now;
  const float step =
      steps.empty() ? 0 : steps[static_cast<std::size_t>(std::min<int>(streak_, static_cast<int>(steps.size())) - 1)];
  // A small sequence of its own (xorshift), so that a seeded run draws the
  // same random numbers with or without the streak.
  nudge_ ^= nudge_ << 13;
  nudge_ ^= nudge_ >> 17;
  nudge_ ^= nudge_ << 5;
  const float spread = static_cast<float>(nudge_ % 2001) / 1000.0f - 1.0f;  // -1 to 1
  return std::exp2((step + spread * jitter) / kSemitonesPerOctave);
}

float CoinStreak::pitchOfNextBlip() { return instance_ ? instance_->nextPitch() : 1.0f; }

KAGE_REGISTER(CoinStreak)

}  // namespace kage
