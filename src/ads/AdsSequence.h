// What the two rewarded-ad components share: a press of their button runs
// the reachability check, then asks the advertising service for the
// placement "rewardedVideo", then handles the video's result; only the
// reward differs (AdsManager doubles the run's coins, AdsManagerShop pays
// the menu's 500).
//
//   ShowRewardAd()          the button: starts the sequence
//   checkInternet(action)   a routine: one GET of Http::reachabilityUrl(),
//                           then action(true) when it came back without an
//                           error, action(false) otherwise
//   then, connected:        logs "Connected"; if the placement is ready,
//                           shows it with HandleShowResult as its callback;
//                           if not, stops without a word
//   not connected:          logs "Not Connected" and shows canvasInternet
//   HandleShowResult        Failed and Skipped log their line and pay
//                           nothing; Finished pays the reward
//
// One sequence at a time: while a check or a video is under way, a further
// press starts nothing, so that two quick presses cannot pay twice. The
// check always ends, since the HTTP client gives up on a request after its
// time-out.
//
// A subclass lists the shared fields in its own table with
// describeSequence(f).
#pragma once

#include <functional>

#include "core/Component.h"
#include "core/Ref.h"
#include "core/Routine.h"
#include "services/RewardedVideo.h"

namespace kage {

class AdsSequence : public Component {
 public:
  static constexpr const char* kPlacement = "rewardedVideo";

  // The no-internet pop-up (scene data).
  ObjectRef canvasInternet;

  void ShowRewardAd();
  Routine checkInternet(std::function<void(bool)> action);
  void HandleShowResult(ShowResult result);

  // Whether a sequence is under way.
  bool busy() const { return busy_; }

 protected:
  // What a finished video pays.
  virtual void reward() = 0;

  template <class T>
  static void describeSequence(Fields<T>& f) {
    f.template field<ObjectRef>("canvasInternet", &T::canvasInternet)
        .template state<bool>("busy", &T::busy_)
        .operation("ShowRewardAd", &T::ShowRewardAd);
  }

  bool busy_ = false;

 private:
  void connected(bool isConnected);
};

}  // namespace kage
