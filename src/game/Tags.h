// The tags the game's code looks for, and the ninja's object name. Scene data and templates set them on
// their objects ("tag": "Enemy"); the code compares and searches with these
// names only, never with a spelled-out string.
//
//   if (contact.tag == kPlayerTag || contact.tag == kPlayerImortalTag) ...
//   runtime().findWithTag(kPickupTag);
#pragma once

namespace kage {

// The ninja: "Player" normally, "PlayerImortal" while the shield runs.
inline constexpr const char* kPlayerTag = "Player";
inline constexpr const char* kPlayerImortalTag = "PlayerImortal";

// What the ninja and its shurikens meet.
inline constexpr const char* kEnemyTag = "Enemy";
inline constexpr const char* kObstacleTag = "Obstaculo";
inline constexpr const char* kBarrelTag = "Barril";
// An enemy's projectile.
inline constexpr const char* kProjectileTag = "DestroyShuriken";
// The box of shurikens a killed enemy drops.
inline constexpr const char* kBoxTag = "BoxShuriken";
// The ninja's own thrown shuriken.
inline constexpr const char* kShurikenTag = "Shuriken";

// The ninja's object, which components look up by name.
inline constexpr const char* kPlayerName = "Player";

// A power-up pickup lying in the level.
inline constexpr const char* kPickupTag = "Powerup";
// An animated coin tally, of the death screen or of the menu.
inline constexpr const char* kCoinTallyTag = "CoinTextAnim";

}  // namespace kage
