// The saved keys of the menus and the shop, spelled once. Types, defaults
// and the stored form are in SaveStore.h; who writes and reads each key is
// told beside the component that does.
#pragma once

namespace kage::savedKeys {

inline constexpr const char* kCoins = "Moedas";                          // int, 0
inline constexpr const char* kRecord = "recorde";                        // int, 0
inline constexpr const char* kEnemiesKilled = "totalInimigosMortos";     // int, 0
inline constexpr const char* kVideosWatched = "totalPropagandasAssistidas";  // int, 0
inline constexpr const char* kChosenSkin = "SkinEscolhida";              // int, 0
inline constexpr const char* kTutorialFinished = "TutorialFinished";    // bool, false
inline constexpr const char* kAudio = "audio";                           // bool, true
inline constexpr const char* kLastMenuVideo = "PropagandaAssistida";    // date-time

}  // namespace kage::savedKeys
