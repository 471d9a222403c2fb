// The rewarded-video advertising service: is a video ready for a placement,
// show it, and hear how it ended.
//
//   if (RewardedVideo::isReady("rewardedVideo")) {
//     ShowOptions options;
//     options.resultCallback = [](ShowResult r) { ... };  // later, main thread
//     RewardedVideo::show("rewardedVideo", std::move(options));
//   }
//
// On the desktop the service is our own stand-in for an advertising
// network: show() puts a full-screen sponsor card over the scene
// (SponsorCard.h) with a short clip of the game's art, a countdown of
// kClipSeconds and a close button. The game is paused under it (time scale
// 0 while it shows, the earlier scale put back after). Closing it before
// the end is Skipped; watching to the end is Finished. Like a network that
// is still loading its next video, it reports not ready for kLoadSeconds of
// real time after the game starts and kReloadSeconds after each show ends,
// and while a card is up. A real network takes its place behind this same
// interface.
//
// The result callback is called exactly once per show, on the main thread,
// from a later frame than the show() call (never inside it). A show asked
// for while nothing is ready ends Failed. A show still running when its
// runtime goes away ends without a call.
//
// Headless runs and tests force an outcome (kage --ads): Finished, Skipped
// and Failed make every placement ready at once and end every show that
// way on the next frame, with no card and no pause; Unready makes nothing
// ever ready.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kage {

enum class ShowResult { Failed, Skipped, Finished };

const char* toString(ShowResult result);

struct ShowOptions {
  std::function<void(ShowResult)> resultCallback;
};

class RewardedVideo {
 public:
  static constexpr double kLoadSeconds = 2;
  static constexpr double kReloadSeconds = 3;
  static constexpr double kClipSeconds = 5;

  enum class Mode { StandIn, Finished, Skipped, Failed, Unready };
  // "finished", "skipped", "failed", "unready" (and "stand-in"), as the
  // command line writes them; nothing for any other text.
  static std::optional<Mode> parseMode(std::string_view text);
  static void setMode(Mode mode);
  static Mode mode();

  // The counts back at 0 and the stand-in loading again from its runtime's
  // start (as it does by itself in every new runtime). The mode stays.
  static void reset();

  static bool isReady(std::string_view placement);
  static void show(std::string_view placement, ShowOptions options);

  // How often the game asked, since the last reset (for tests and dumps).
  static int readyChecks();
  static int showsAsked();

 private:
  friend class SponsorCard;
  // A show has ended: the next video loads from now on.
  static void showEnded();
};

}  // namespace kage
