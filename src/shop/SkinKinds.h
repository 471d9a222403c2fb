// How a skin is obtained: the values of a card's TipoAdquirir.
#pragma once

namespace kage::skinKinds {

inline constexpr const char* kCoins = "moeda";        // bought; Valor is the price
inline constexpr const char* kRecord = "recorde";     // claimed at a record of Valor metres
inline constexpr const char* kEnemies = "inimigo";    // claimed at Valor enemies killed
inline constexpr const char* kVideos = "propaganda";  // claimed at Valor videos watched

}  // namespace kage::skinKinds
