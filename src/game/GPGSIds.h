// Identifiers of Kage's entries on the game-services console.
#pragma once

namespace kage {

struct GPGSIds {
  // The leaderboard of the record distance, in metres.
  static constexpr char leaderboard_recorde[] = "CgkIq7Tn5ZIcEAIQAQ";
};

// The console issues identifiers of this length; a mistyped one would send
// every score to a leaderboard that does not exist.
static_assert(sizeof(GPGSIds::leaderboard_recorde) - 1 == 18);

}  // namespace kage
