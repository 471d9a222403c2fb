/*
 * Shows a sponsor clip on a card over the paused scene, or delivers a preset outcome with nothing
 * shown, and hands the result to the caller's callback. open() builds the widgets and stops game
 * time, then onFrame() counts real time until the clip runs out or the player closes it. Those
 * routes and the first frame of deliver() all meet in end(), where ended_ lets one result through.
 * card_ tells the two kinds of show apart, and open_ counts cards that are up, so each card must
 * lower it exactly once. SponsorClip draws from the card's clock.
 */
#include "services/SponsorCard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/Fields.h"
#include "core/Input.h"
#include "core/Runtime.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/Widget.h"

namespace kage {
namespace {

constexpr float kPausedScale = 0;

// The card, on the 1280x720 canvas.
constexpr Vec2 kCardSize{900, 600};
constexpr Vec2 kClipOffset{0, 150};
constexpr Vec2 kClipSize{800, 300};
constexpr Vec2 kProgressOffset{0, -84};
constexpr Vec2 kProgressSize{800, 16};
constexpr Vec2 kCountdownOffset{0, -22};
constexpr Vec2 kCountdownSize{800, 54};
constexpr float kCloseSize = 64;
constexpr float kCloseInset = 24;

constexpr Color kVeil{0.02f, 0.01f, 0.05f, 0.86f};
constexpr Color kCardTint{1, 1, 1, 1};
constexpr Color kMuted{0.8f, 0.76f, 0.68f, 1};
constexpr Color kGold{1, 0.82f, 0.3f, 1};
constexpr Color kText{0.96f, 0.89f, 0.72f, 1};
constexpr Color kProgressBack{1, 1, 1, 0.15f};
constexpr Color kCloseNormal{1, 1, 1, 1};
constexpr Color kClosePressed{0.78f, 0.78f, 0.78f, 1};

// The clip: a ninja running over scrolling ground, coins to pick up and a
// shuriken thrown now and then, in the game's own art.
constexpr float kGroundHeight = 64;
constexpr float kGroundTile = 128;
constexpr float kGroundSpeed = 300;      // canvas pixels per second
constexpr float kMountainSpeed = 40;
constexpr float kBambooSpeed = 150;
constexpr float kBambooSpacing = 230;
constexpr Vec2 kBambooSize{70, 230};
constexpr float kNinjaSize = 120;
constexpr float kNinjaAt = 0.26f;        // across the clip
constexpr double kRunFrame = 0.08;       // seconds per frame of the run
constexpr float kBob = 4;
constexpr float kCoinSize = 40;
constexpr float kCoinSpacing = 150;
constexpr float kCoinLift = 30;
constexpr double kThrowEvery = 1.25;
constexpr float kShurikenSpeed = 640;
constexpr float kShurikenSize = 34;
constexpr float kShurikenSpin = 900;     // degrees per second
constexpr const char* kRunFrames[] = {"ninja/run1", "ninja/run2", "ninja/run3", "ninja/run4"};

Object& child(Runtime& runtime, const char* name, Object& parent, Anchor anchor, Vec2 offset, Vec2 size) {
  Object& o = runtime.createObject(name, &parent);
  Widget& w = o.add<Widget>();
  w.anchor = anchor;
  w.offset = offset;
  w.size = size;
  return o;
}

Label& label(Object& o, std::string text, float size, Color color, bool bold) {
  Label& l = o.add<Label>();
  l.setText(std::move(text));
  l.size = size;
  l.setColor(color);
  l.bold = bold;
  l.alignment = TextAlign::Center;
  return l;
}

// Brings v into the range 0 to span. std::fmod keeps the sign of v, so a negative remainder is
// moved up by one span: wrap(-30, 950) gives 920, where fmod alone gives -30.
float wrap(float v, float span) {
  float m = std::fmod(v, span);
  return m < 0 ? m + span : m;
}

}  // namespace

void SponsorCard::describe(Fields<SponsorCard>& f) {
  f.state("card", &SponsorCard::card_)
      .state("shownSeconds", &SponsorCard::shown_)
      .state("secondsLeft", [](const SponsorCard& c) { return c.secondsLeft(); })
      .state("result", [](const SponsorCard& c) { return std::string(c.result_ ? toString(*c.result_) : ""); })
      .operation("Close", &SponsorCard::Close);
}

void SponsorClip::describe(Fields<SponsorClip>&) {}

// Covers a card destroyed without end() or onRemove(); both set ended_, so open_ is not lowered
// twice.
SponsorCard::~SponsorCard() {
  if (card_ && !ended_) --open_;
}

SponsorCard& SponsorCard::open(Runtime& runtime, ShowOptions options) {
  Object& root = runtime.createObject(kObjectName);
  root.setLayer(std::max(0, runtime.layerNamed("UI")));
  Widget& placement = root.add<Widget>();
  placement.anchor = Anchor::Stretch;
  Panel& veil = root.add<Panel>();
  veil.color = kVeil;
  veil.blocksPointer = true;
  SponsorCard& card = root.add<SponsorCard>();
  card.options_ = std::move(options);
  // Set together with the count: end(), onRemove() and the destructor lower open_ only when card_
  // is true.
  card.card_ = true;
  ++open_;

  Object& frame = child(runtime, "Card", root, Anchor::Center, {}, kCardSize);
  Panel& back = frame.add<Panel>();
  back.sprite = "ui/panel";
  back.color = kCardTint;
  label(child(runtime, "Sponsored", frame, Anchor::Top, {0, 26}, {800, 30}), "SPONSORED", 20, kMuted, true);
  label(child(runtime, "Title", frame, Anchor::Top, {0, 54}, {800, 56}), "Kage Dojo", 44, kGold, true);
  label(child(runtime, "Line", frame, Anchor::Top, {0, 106}, {800, 36}), "Train like a shadow. Run like the wind.", 24,
        kText, false);
  child(runtime, "Clip", frame, Anchor::Top, kClipOffset, kClipSize).add<SponsorClip>();
  Object& bar = child(runtime, "Progress", frame, Anchor::Bottom, kProgressOffset, kProgressSize);
  Image& barBack = bar.add<Image>();
  barBack.setColor(kProgressBack);
  Object& fill = child(runtime, "Fill", bar, Anchor::Stretch, {}, {});
  Image& fillImage = fill.add<Image>();
  fillImage.sprite = "ui/bar_fill";
  fillImage.setFillAmount(0);
  card.progress_ = &fillImage;
  card.countdown_ =
      &label(child(runtime, "Countdown", frame, Anchor::Bottom, kCountdownOffset, kCountdownSize), "", 30, kText, true);

  // The close box sits on the card's top right corner, over everything.
  const Vec2 corner{(kCardSize.x / 2 - kCloseInset - kCloseSize / 2), -(kCardSize.y / 2 - kCloseInset - kCloseSize / 2)};
  // The offset runs from the canvas centre, where the card is centred too: 900 / 2 - 24 - 32 = 394
  // to the right and 600 / 2 - 24 - 32 = 244 up, hence the minus on y.
  Object& close = child(runtime, kCloseName, root, Anchor::Center, corner, {kCloseSize, kCloseSize});
  Button& button = close.add<Button>();
  button.sprite = "ui/close";
  button.normalColor = kCloseNormal;
  button.pressedColor = kClosePressed;
  // The gamepad's Start closes the card rather than reach the pause button
  // under it, which would leave the game paused behind its menu.
  button.gamepadStart = true;
  ButtonBinding binding;
  binding.object = root.path();
  binding.component = staticType().name;
  binding.operation = "Close";
  binding.target = Ref<Component>(&card);
  // Looked up by name, so the string must match the operation that describe() registers.
  binding.call = staticType().operation(binding.operation);
  button.onClick.push_back(std::move(binding));

  runtime.keepAcrossLoads(root);
  // Read before the pause below, or end() would put back a scale of 0 and leave the game frozen.
  card.scaleBefore_ = runtime.time().scale();
  runtime.time().setScale(kPausedScale);
  card.showProgress();
  return card;
}

// card_ stays false here, so end() leaves the time scale, open_ and RewardedVideo alone. The
// result waits for the first frame, so the callback does not run inside this call.
SponsorCard& SponsorCard::deliver(Runtime& runtime, ShowOptions options, ShowResult result) {
  Object& root = runtime.createObject(kForcedObjectName);
  SponsorCard& show = root.add<SponsorCard>();
  show.options_ = std::move(options);
  show.forced_ = result;
  runtime.keepAcrossLoads(root);
  return show;
}

double SponsorCard::secondsLeft() const {
  if (!card_) return 0;
  return std::max(0.0, RewardedVideo::kClipSeconds - shown_);
}

void SponsorCard::Close() {
  if (ended_) return;
  // The card_ test matters because secondsLeft() is also 0 for a show without a card, which would
  // otherwise count as Finished when closed.
  end(card_ && secondsLeft() <= 0 ? ShowResult::Finished : ShowResult::Skipped);
}

void SponsorCard::onFirstFrame() {
  if (forced_) end(*forced_);
}

void SponsorCard::onFrame() {
  if (ended_ || !card_) return;
  if (runtime().input().keyPressed(Key::Escape)) {
    Close();
    return;
  }
  // Unscaled time, since the card itself holds the time scale at 0 and scaled time would never
  // advance the clip.
  shown_ += runtime().time().unscaledDelta();
  // A whisker of tolerance: 300 frames of 1/60 s add up to a hair under 5.
  constexpr double kTolerance = 1e-9;
  if (shown_ + kTolerance >= RewardedVideo::kClipSeconds) {
    shown_ = RewardedVideo::kClipSeconds;
    showProgress();
    end(ShowResult::Finished);
    return;
  }
  showProgress();
}

void SponsorCard::showProgress() {
  const double left = secondsLeft();
  // Rounds up, so 4.2 seconds left reads as 5 and the text does not reach 0 while time remains.
  // Taking off 1e-9 first keeps a rounding error such as 3.0000000001 from showing as 4.
  if (Label* l = countdown_.get())
    l->setText(left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9))) + " s"
                        : "Reward earned");
  if (Image* i = progress_.get())
    i->setFillAmount(static_cast<float>(shown_ / RewardedVideo::kClipSeconds));
}

// The card goes at once (hidden now, removed at the end of the frame), the
// game runs again, and only then does the game hear the result.
void SponsorCard::end(ShowResult result) {
  if (ended_) return;
  // Set before the steps below, so a Close() or onRemove() that they set off returns at once
  // instead of ending the show again.
  ended_ = true;
  result_ = result;
  if (card_) {
    --open_;
    runtime().time().setScale(scaleBefore_);
    object().setActive(false);
  }
  runtime().remove(object());
  // Only a video that played makes the next one load; a refusal does not.
  if (card_) RewardedVideo::showEnded();
  // The callback is moved to a local and called last: by then open_ is lowered and the time scale
  // restored, so it finds the game running and may start another show.
  auto callback = std::move(options_.resultCallback);
  options_.resultCallback = nullptr;
  if (callback) callback(result);
}

// Gone without an end (the runtime is going away): no one is left to call.
void SponsorCard::onRemove() {
  if (ended_) return;
  ended_ = true;
  if (card_) --open_;
}

// Keeps no state between frames: every position follows from t, so the same playing time gives the
// same picture. Layers are drawn back to front, and pushClip() must be matched by popClip()
// because scenery runs past the box.
void SponsorClip::drawUi(Renderer& r) {
  const SponsorCard* card = nullptr;
  for (Object* o = object().parent(); o && !card; o = o->parent()) card = o->get<SponsorCard>();
  const auto t = static_cast<float>(card ? card->shownSeconds() : 0.0);
  const Rect box = widgetRect(object());
  r.pushClip(box);
  drawImage(r, "backdrop/sky", box, Color{});
  const Rect hills{box.x, box.y + box.h * 0.3f, box.w, box.h * 0.6f};
  const float hillShift = wrap(t * kMountainSpeed, box.w);
  // Two copies side by side: as the first slides left by up to one box width, the second fills the
  // gap on the right.
  for (float k : {0.f, 1.f}) drawImage(r, "backdrop/mountains", Rect{hills.x - hillShift + k * box.w, hills.y, box.w, hills.h}, Color{});
  const float groundTop = box.y + box.h - kGroundHeight;
  const float bambooShift = wrap(t * kBambooSpeed, kBambooSpacing);
  for (float x = box.x - bambooShift; x < box.x + box.w + kBambooSpacing; x += kBambooSpacing)
    drawImage(r, "backdrop/bamboo", Rect{x, groundTop - kBambooSize.y + 10, kBambooSize.x, kBambooSize.y}, Color{});
  // The shift wraps at one tile, so the jump back is not seen. After 1 second the ground has moved
  // 300 pixels, which is 44 past two tiles, and the first tile starts 44 pixels left of the box.
  const float groundShift = wrap(t * kGroundSpeed, kGroundTile);
  for (float x = box.x - groundShift; x < box.x + box.w; x += kGroundTile)
    drawImage(r, "backdrop/ground", Rect{x, groundTop, kGroundTile, kGroundHeight}, Color{});

  const float ninjaX = box.x + box.w * kNinjaAt;
  // Coins stream toward the ninja and vanish as it reaches them.
  const float span = box.w + kCoinSpacing;
  for (float i = 0; i * kCoinSpacing < span; ++i) {
    // In a box 800 wide, span is 950 and x runs from 40 left of the box to 910 right of its left
    // edge. A coin that wraps therefore comes back beyond the right edge, out of sight.
    const float x = box.x + wrap(i * kCoinSpacing - t * kGroundSpeed, span) - kCoinSize;
    if (x < ninjaX + kNinjaSize * 0.5f) continue;
    const float lift = kCoinLift + 8 * std::sin(t * 6 + i);
    drawImage(r, "items/coin", Rect{x, groundTop - kCoinSize - lift, kCoinSize, kCoinSize}, Color{});
  }
  // At t = 0.5, 0.5 / 0.08 is 6.25, cut to 6, and 6 % 4 picks index 2, "ninja/run3".
  const auto frame = static_cast<std::size_t>(t / kRunFrame) % std::size(kRunFrames);
  const float bob = kBob * std::abs(std::sin(t * 12));
  const Rect ninja{ninjaX, groundTop - kNinjaSize + 6 - bob, kNinjaSize, kNinjaSize};
  drawImage(r, kRunFrames[frame], ninja, Color{});
  // Seconds since the latest throw, starting over every 1.25. It drives both distance and spin, so
  // each throw starts from the hand at angle 0. In a box 800 wide the star starts 292 pixels in
  // and leaves after about 0.79 seconds; nothing is drawn until the next throw.
  const auto flight = static_cast<float>(std::fmod(static_cast<double>(t), kThrowEvery));
  const float starX = ninja.x + kNinjaSize * 0.7f + flight * kShurikenSpeed;
  if (starX < box.x + box.w)
    r.drawTexture(r.spriteFor("items/shuriken", Rect{0, 0, kShurikenSize, kShurikenSize}),
                  Rect{starX, ninja.y + kNinjaSize * 0.4f, kShurikenSize, kShurikenSize}, Color{}, 1, false,
                  flight * kShurikenSpin);
  r.popClip();
}

KAGE_REGISTER(SponsorCard)
KAGE_REGISTER(SponsorClip)

}  // namespace kage
