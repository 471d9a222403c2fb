// The rewarded-video service: the stand-in's loading, its sponsor card
// (the pause under it, the countdown on real frame time, the close box, a
// scene load under it) and the forced outcomes of headless runs.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AdsTest.h"
#include "core/Input.h"
#include "ui/Pointer.h"
#include "services/SponsorCard.h"

namespace kage {
namespace {

constexpr const char* kPlacement = "rewardedVideo";

// A fixture that runs with the card and its timers switched on. Tests open a scene, advance time
// in whole frames with play(), start a show with show(), then compare the list of results it
// gathered. A list rather than one value lets them tell no result yet from a result, and catch a
// second one.
class RewardedVideoTest : public AdsTest {
 protected:
  // The mode is set on the service itself, not on a runtime, so it is chosen afresh for each test;
  // the last test here switches to other modes.
  void SetUp() override {
    AdsTest::SetUp();
    RewardedVideo::setMode(RewardedVideo::Mode::StandIn);
  }

  // Frames of the default duration until `seconds` of real frame time.
  void play(double seconds) { frames(static_cast<int>(seconds * 60 + 0.5)); }

  // Shows the placement, noting every result in `results`.
  void show(std::vector<ShowResult>& results) {
    ShowOptions options;
    // The callback keeps a reference, so the vector must still exist when the result comes in.
    options.resultCallback = [&results](ShowResult r) { results.push_back(r); };
    RewardedVideo::show(kPlacement, std::move(options));
  }
  // Looked up anew on every call, so no pointer is held past the card's removal; null when there
  // is no card.
  SponsorCard* card() const {
    Object* o = rt_->find(SponsorCard::kObjectName);
    return o ? o->get<SponsorCard>() : nullptr;
  }
};

TEST_F(RewardedVideoTest, TheStandInLoadsAfterStartUpAndAfterEachShow) {
  open("shop");
  EXPECT_FALSE(RewardedVideo::isReady(kPlacement)) << "loading its first video";
  // Stops six frames short of the load time; the 12 frames that follow end six past it, so
  // rounding can't decide the outcome.
  play(RewardedVideo::kLoadSeconds - 0.1);
  EXPECT_FALSE(RewardedVideo::isReady(kPlacement));
  play(0.2);
  EXPECT_TRUE(RewardedVideo::isReady(kPlacement));
  EXPECT_FALSE(RewardedVideo::isReady("")) << "no placement, no video";

  std::vector<ShowResult> results;
  show(results);
  EXPECT_FALSE(RewardedVideo::isReady(kPlacement)) << "while the card is up";
  ASSERT_TRUE(click("SponsorCard/Close"));
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
  EXPECT_FALSE(RewardedVideo::isReady(kPlacement));
  play(RewardedVideo::kReloadSeconds - 0.1);
  EXPECT_FALSE(RewardedVideo::isReady(kPlacement));
  play(0.2);
  EXPECT_TRUE(RewardedVideo::isReady(kPlacement));
}

TEST_F(RewardedVideoTest, TheCardPausesTheGameCountsDownAndFinishes) {
  Runtime& rt = open("shop");
  play(RewardedVideo::kLoadSeconds);
  ASSERT_TRUE(RewardedVideo::isReady(kPlacement));
  // A scale other than 1 shows that the card puts back the value it found rather than resetting to
  // 1.
  rt.time().setScale(0.5f);  // as the tutorial slows time
  std::vector<ShowResult> results;
  show(results);
  EXPECT_TRUE(results.empty()) << "never from inside show()";
  ASSERT_NE(card(), nullptr);
  EXPECT_FLOAT_EQ(rt.time().scale(), 0);
  EXPECT_EQ(text("SponsorCard/Card/Countdown"), "Reward in 5 s");

  const double gameTime = rt.time().now();
  play(1.0);
  EXPECT_DOUBLE_EQ(rt.time().now(), gameTime) << "game time stands still under the card";
  EXPECT_EQ(text("SponsorCard/Card/Countdown"), "Reward in 4 s");
  // All but the last frame: for a clip of 5 seconds this is 239 frames after the first 60, leaving
  // one of 300. The countdown rounds up, so it still reads 1 here and the single frame below
  // finishes the clip.
  play(RewardedVideo::kClipSeconds - 1.0 - 1.0 / 60);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(text("SponsorCard/Card/Countdown"), "Reward in 1 s");
  rt.frame();
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
  EXPECT_FLOAT_EQ(rt.time().scale(), 0.5f) << "the scale it found";
  EXPECT_EQ(card(), nullptr) << "hidden at once";
  rt.frame();
  EXPECT_EQ(rt.find(SponsorCard::kObjectName), nullptr);
  play(1);
  EXPECT_EQ(results.size(), 1u) << "one result per show";
}

TEST_F(RewardedVideoTest, ClosingBeforeTheEndIsSkipped) {
  enum class How { Box, Escape, Start };
  struct Case {
    const char* what;
    How how;
  };
  for (const Case c : {Case{"the close box", How::Box}, Case{"Escape", How::Escape}, Case{"the gamepad's Start", How::Start}}) {
    SCOPED_TRACE(c.what);
    Runtime& rt = open("game");
    play(RewardedVideo::kLoadSeconds);
    std::vector<ShowResult> results;
    show(results);
    // Half a second before the end, so even a nearly complete viewing must count as skipped.
    play(RewardedVideo::kClipSeconds - 0.5);
    if (c.how == How::Escape) {
      // The key is held across one frame so that the frame sees it pressed.
      rt.input().keyDown(Key::Escape);
      rt.frame();
      rt.input().keyUp(Key::Escape);
    } else if (c.how == How::Start) {
      // Under the card, a pause button takes Start too: the card is on top.
      gamepadButton(rt, Pad::Start, true);
      gamepadButton(rt, Pad::Start, false);
    } else {
      ASSERT_TRUE(click("SponsorCard/Close"));
    }
    EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Skipped});
    EXPECT_FLOAT_EQ(rt.time().scale(), 1);
    // The press that closed the card must not also have opened the pause menu beneath it.
    EXPECT_FALSE(shown("Canvas/Pause Menu"));
    // Runs past the moment the clip would have ended, 30 frames on, where a leftover countdown
    // would add a Finished.
    play(1);
    EXPECT_EQ(results.size(), 1u);
  }
}

TEST_F(RewardedVideoTest, ASceneLoadUnderTheCardChangesNothing) {
  Runtime& rt = open("shop");
  play(RewardedVideo::kLoadSeconds);
  std::vector<ShowResult> results;
  show(results);
  play(1);
  // The load is only requested here; the new scene is in place after the next frame.
  rt.loadScene("menu");
  rt.frame();
  EXPECT_EQ(rt.sceneName(), "menu");
  ASSERT_NE(card(), nullptr);
  // Later objects draw on top, so the card's last child must stay at the end of the list after the
  // new scene's objects are added.
  EXPECT_EQ(rt.objects().back()->name(), "Close") << "still drawn over everything";
  // A full clip length on top of the second already played, so the end is surely passed.
  play(RewardedVideo::kClipSeconds);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Finished});
}

TEST_F(RewardedVideoTest, AShowWithNothingReadyFails) {
  Runtime& rt = open("shop");
  std::vector<ShowResult> early, second, first;
  show(early);  // still loading
  EXPECT_TRUE(early.empty());
  rt.frame();
  EXPECT_EQ(early, std::vector<ShowResult>{ShowResult::Failed});
  EXPECT_EQ(card(), nullptr);
  play(RewardedVideo::kLoadSeconds);
  show(first);
  // The refused show gets its own Failed on the next frame, while the first keeps its card and
  // stays without a result.
  show(second);  // a card is up
  rt.frame();
  EXPECT_EQ(second, std::vector<ShowResult>{ShowResult::Failed});
  EXPECT_TRUE(first.empty());
  EXPECT_NE(card(), nullptr);
}

TEST_F(RewardedVideoTest, ForcedOutcomesEndEveryShowOnTheNextFrameWithNoCard) {
  struct Case {
    const char* text;
    bool ready;
    ShowResult result;
  };
  // "failed" and "unready" end alike; they differ in whether a video is offered as ready
  // beforehand.
  const Case cases[] = {{"finished", true, ShowResult::Finished},
                        {"skipped", true, ShowResult::Skipped},
                        {"failed", true, ShowResult::Failed},
                        {"unready", false, ShowResult::Failed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<RewardedVideo::Mode> mode = RewardedVideo::parseMode(c.text);
    ASSERT_TRUE(mode);
    // Set before the scene opens, so readiness can be checked without playing any load time.
    RewardedVideo::setMode(*mode);
    Runtime& rt = open("shop");
    EXPECT_EQ(RewardedVideo::isReady(kPlacement), c.ready) << "from the first frame";
    std::vector<ShowResult> results;
    show(results);
    EXPECT_TRUE(results.empty());
    EXPECT_FLOAT_EQ(rt.time().scale(), 1);
    EXPECT_EQ(card(), nullptr);
    rt.frame();
    EXPECT_EQ(results, std::vector<ShowResult>{c.result});
    rt.frame();
    EXPECT_EQ(results.size(), 1u);
  }
  // Unknown text gives an empty optional, not a default mode.
  EXPECT_FALSE(RewardedVideo::parseMode("maybe"));
}

}  // namespace
}  // namespace kage
