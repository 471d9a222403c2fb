// The stand-in advertising network's video: a full-screen sponsor card
// over the running scene (RewardedVideo.h says when it opens).
//
//   SponsorCard           Widget (the whole canvas), Panel (a dark veil that
//   |                     takes every press) and this component
//   +- Card               Panel: the card
//   |  +- Sponsored, Title, Line      Labels
//   |  +- Clip            SponsorClip: the animated clip (the ninja running
//   |  |                  over scrolling ground, coins, a thrown shuriken)
//   |  +- Progress        Image: fills up as the clip plays
//   |  +- Countdown       Label: "Reward in 5 s"
//   +- Close              Button bound to Close(): the close box
//
// While it is up the time scale is 0; when it ends the scale it found is
// put back. The countdown runs on real frame time. The close box (or a
// script's {"click": "SponsorCard/Close"}, Escape, or the gamepad's Start)
// before the end is Skipped; at the end of the countdown the card closes itself: Finished.
// It is kept across scene loads, so a load under it changes nothing, and
// it is made last, so it draws over everything.
//
// A forced outcome (kage --ads) uses the same component on a bare object,
// "RewardedVideoShow", with no card: it ends on its first frame.
#pragma once

#include <optional>

#include "core/Component.h"
#include "core/Ref.h"
#include "render/Render.h"
#include "services/RewardedVideo.h"

namespace kage {

class Image;
class Label;
class Runtime;

class SponsorCard : public Component {
  KAGE_COMPONENT(SponsorCard)
 public:
  static constexpr const char* kObjectName = "SponsorCard";
  static constexpr const char* kForcedObjectName = "RewardedVideoShow";
  static constexpr const char* kCloseName = "Close";

  static void describe(Fields<SponsorCard>& f);
  ~SponsorCard() override;

  // Puts the card up over the running scene.
  static SponsorCard& open(Runtime& runtime, ShowOptions options);
  // A show that ends with `result` on the next frame, with nothing shown.
  static SponsorCard& deliver(Runtime& runtime, ShowOptions options, ShowResult result);
  // Whether a card is up.
  static bool anyOpen() { return open_ > 0; }

  // The close box: Skipped, while the clip still plays.
  void Close();
  // Seconds of the clip played so far, and left.
  double shownSeconds() const { return shown_; }
  double secondsLeft() const;
  bool ended() const { return ended_; }

  void onFirstFrame() override;
  void onFrame() override;
  void onRemove() override;

 private:
  void end(ShowResult result);
  void showProgress();

  ShowOptions options_;
  std::optional<ShowResult> forced_;
  std::optional<ShowResult> result_;
  bool card_ = false;
  bool ended_ = false;
  double shown_ = 0;
  float scaleBefore_ = 1;
  Ref<Label> countdown_;
  Ref<Image> progress_;

  static inline int open_ = 0;
};

// The clip on the card, drawn from the card's playing time.
class SponsorClip : public Component, public UiDrawable {
  KAGE_COMPONENT(SponsorClip)
 public:
  static void describe(Fields<SponsorClip>& f);
  void drawUi(Renderer& r) override;
};

}  // namespace kage
