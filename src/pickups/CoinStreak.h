// CoinStreak: the pitch of the coin blips. Coins taken one soon after the
// other form a streak, and each blip of a streak climbs a step of a scale,
// so a row of coins plays a little tune upward; a pause ends the streak and
// the next coin starts again at the bottom. Each blip is also nudged a few
// cents up or down so that two coins in a row never sound the same. The
// coin keeps its two clips, its volume and its place (Coin.h): only the
// pitch it plays at comes from here. A scene without a CoinStreak plays
// every blip at pitch 1.
//
//   { "type": "CoinStreak",
//     "window": 0.6,                      seconds of game time between two
//                                         coins of one streak
//     "steps": [0, 2, 4, 7, 9, 12],       semitones above the clip, one per
//                                         coin; the streak stays on the last
//     "jitter": 0.3 }                     semitones up or down at most, per blip
#pragma once

#include <cstdint>
#include <vector>

#include "core/Component.h"

namespace kage {

class Runtime;

class CoinStreak : public Component {
  KAGE_COMPONENT(CoinStreak)

 public:
  static void describe(Fields<CoinStreak>& f);
  ~CoinStreak() override;

  float window = 0.6f;
  std::vector<float> steps = {0};
  float jitter = 0;

  // The pitch of the next blip, heard now: the streak moves on by one.
  float nextPitch();
  // The same from the scene's CoinStreak; 1 when the scene has none.
  static float pitchOfNextBlip();

  void onCreate() override;
  void onRemove() override;

 private:
  static inline CoinStreak* instance_ = nullptr;
  int streak_ = 0;           // coins in the streak so far
  double last_ = -1e9;       // game time of the last blip
  std::uint32_t nudge_ = 1;  // the jitter's own sequence: the game's random draws stay as they were
};

}  // namespace kage
