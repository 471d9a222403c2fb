#include "ads/AdsSequence.h"

#include <memory>
#include <utility>

#include "core/Fields.h"
#include "core/Log.h"
#include "services/Http.h"

namespace kage {
namespace {

constexpr const char* kConnectedLine = "Connected";
constexpr const char* kNotConnectedLine = "Not Connected";
constexpr const char* kFailedLine = "The video failed, it must not have been ready";
constexpr const char* kSkippedLine = "You skipped the ad! No gems for you";

}  // namespace

void AdsSequence::ShowRewardAd() {
  if (busy_) return;
  busy_ = true;
  startRoutine(checkInternet([this](bool isConnected) { connected(isConnected); }));
}

// The routine belongs to this component's object, so `action` (which holds
// this component) never outlives it. The request lives in the routine's
// frame; the condition only points at it, because g++ 12 can destroy a
// temporary of a co_await expression twice, and a captured shared_ptr
// released twice frees the request under the routine.
Routine AdsSequence::checkInternet(std::function<void(bool)> action) {
  const std::shared_ptr<HttpRequest> request = Http::get(Http::reachabilityUrl());
  HttpRequest* pending = request.get();
  co_await until([pending] { return pending->done(); });
  action(request->error().empty());
}

void AdsSequence::connected(bool isConnected) {
  if (!isConnected) {
    Log::info(kNotConnectedLine);
    if (Object* popup = canvasInternet.get()) popup->setActive(true);
    busy_ = false;
    return;
  }
  Log::info(kConnectedLine);
  if (!RewardedVideo::isReady(kPlacement)) {
    busy_ = false;
    return;
  }
  ShowOptions options;
  // The service calls back in a later frame; by then this component may be
  // gone with its scene.
  options.resultCallback = [self = Ref<AdsSequence>(this)](ShowResult result) {
    if (AdsSequence* s = self.get()) s->HandleShowResult(result);
  };
  RewardedVideo::show(kPlacement, std::move(options));
}

void AdsSequence::HandleShowResult(ShowResult result) {
  busy_ = false;
  switch (result) {
    case ShowResult::Failed: Log::info(kFailedLine); break;
    case ShowResult::Skipped: Log::info(kSkippedLine); break;
    case ShowResult::Finished: reward(); break;
  }
}

}  // namespace kage
