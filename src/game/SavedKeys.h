// The names under which the game keeps its progress and settings in the save
// store (services/SaveStore.h): one file each in the data directory, so a
// name here is also a file name a player's old saves already use.
//
//   SaveStore::saveInt(kCoinsKey, balance);
#pragma once

namespace kage {

// The coin balance, one key for every reader and writer.
inline constexpr const char* kCoinsKey = "Moedas";
// The longest run, in metres.
inline constexpr const char* kRecordKey = "recorde";
// Enemies killed, over all runs.
inline constexpr const char* kKillsKey = "totalInimigosMortos";
// Rewarded videos watched, over all runs.
inline constexpr const char* kVideosKey = "totalPropagandasAssistidas";
// The index of the chosen skin.
inline constexpr const char* kSkinKey = "SkinEscolhida";
// When the last menu video paid (a date-time): the menu's video button
// waits 5 minutes from it.
inline constexpr const char* kVideoTimeKey = "PropagandaAssistida";
// Sound on or off.
inline constexpr const char* kAudioKey = "audio";
// Screen shake on or off (the options screen's switch; on when missing).
inline constexpr const char* kScreenShakeKey = "screenShake";
// The tutorial has been finished: play leads to the game from then on.
inline constexpr const char* kTutorialFinishedKey = "TutorialFinished";

}  // namespace kage
