// Rendering, read back pixel by pixel from SDL's software renderer: where
// sprites land, flips, tints, draw order, the letterbox, particles, the
// sprite cache and screenshots. No display is needed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <nlohmann/json.hpp>

#include "animation/Animator.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "render/Camera.h"
#include "core/Fields.h"
#include "core/Log.h"
#include "render/Particles.h"
#include "render/Render.h"
#include "core/Runtime.h"
#include "tools/Sandbox.h"
#include "render/Screenshot.h"
#include "render/Sprite.h"

namespace kage {

// Fills its canvas rect in a colour during the UI pass and notes which
// renderer was current.
class RenderUiProbe : public Component, public UiDrawable {
  KAGE_COMPONENT(RenderUiProbe)
 public:
  static void describe(Fields<RenderUiProbe>&) {}
  Rect rect;
  Color color;
  Renderer* seen = nullptr;
  void drawUi(Renderer& r) override {
    seen = Renderer::current();
    r.fillRect(rect, color);
  }
};
KAGE_REGISTER(RenderUiProbe)

namespace {

const std::filesystem::path kAssets = std::filesystem::path(KAGE_FIXTURES) / "render_assets";

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};
std::ostream& operator<<(std::ostream& o, Rgb c) { return o << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")"; }

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBackground{0x20, 0x30, 0x40};
const Color kBackgroundColor{0x20 / 255.0f, 0x30 / 255.0f, 0x40 / 255.0f, 1};

Rgb pixel(SDL_Surface* s, int x, int y) {
  EXPECT_EQ(s->format->format, SDL_PIXELFORMAT_RGBA32);
  const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
  return {p[0], p[1], p[2]};
}
Rgb pixel(SDL_Surface* s, Vec2 at) {
  return pixel(s, static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
}

bool near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setEcho(false);
    Log::clear();
    dataDir_ = std::filesystem::temp_directory_path() / ("kage-render-" + std::to_string(getpid()));
    std::filesystem::create_directories(dataDir_);
    rt_ = std::make_unique<Runtime>(Runtime::Options{kAssets, dataDir_});
  }
  void TearDown() override {
    rt_.reset();
    std::filesystem::remove_all(dataDir_);
    Log::setEcho(true);
  }

  Camera& camera(Vec2 at, float height) {
    Object& o = rt_->createObject("Main Camera");
    o.setPosition({at.x, at.y, -10});
    auto& c = o.add<Camera>();
    c.height = height;
    c.background = kBackgroundColor;
    return c;
  }
  SpriteRenderer& sprite(const std::string& name, Vec3 at, Vec2 size, int order = 0) {
    Object& o = rt_->createObject(name);
    o.setPosition(at);
    auto& s = o.add<SpriteRenderer>();
    s.sprite = name;
    s.size = size;
    s.sortingOrder = order;
    return s;
  }
  SurfacePtr render(int w = 1280, int h = 720) {
    std::string error;
    SurfacePtr s = renderToSurface(*rt_, w, h, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<Runtime> rt_;
};

// ---- Where sprites land ------------------------------------------------------

struct PlacementCase {
  const char* name;
  Vec2 camera;
  float height;
  Vec2 at;
  Vec2 size;
  int windowW, windowH;
  Vec2 centre;     // expected centre, window pixels
  Vec2 halfSize;   // expected half extent, window pixels
};

TEST_F(RenderTest, SpritesLandWhereTheCameraPutsThem) {
  const PlacementCase cases[] = {
      // 72 pixels a unit: (2, 1) is 144 right of and 72 above the centre.
      {"camera at origin", {0, 0}, 10, {2, 1}, {1, 1}, 1280, 720, {784, 288}, {36, 36}},
      // 36 pixels a unit, the view centred on (10, 5).
      {"moved and zoomed out", {10, 5}, 20, {12, 6}, {2, 2}, 1280, 720, {712, 324}, {36, 36}},
      // Twice the canvas: everything doubles.
      {"large window", {0, 0}, 10, {-3, -2}, {2, 1}, 2560, 1440, {(640 - 216) * 2, (360 + 144) * 2}, {144, 72}},
      // A square window: scale 0.78125, bars of 218.75 pixels above and below.
      {"square window", {0, 0}, 10, {2, 1}, {1, 1}, 1000, 1000, {784 * 0.78125f, 218.75f + 288 * 0.78125f},
       {36 * 0.78125f, 36 * 0.78125f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt_ = std::make_unique<Runtime>(Runtime::Options{kAssets, dataDir_});
    camera(c.camera, c.height);
    sprite("red", {c.at.x, c.at.y}, c.size);
    SurfacePtr s = render(c.windowW, c.windowH);
    ASSERT_TRUE(s);
    const float in = 2, out = 2;  // pixels inside and outside each edge
    EXPECT_EQ(pixel(s.get(), c.centre), kRed);
    EXPECT_EQ(pixel(s.get(), Vec2{c.centre.x - c.halfSize.x + in, c.centre.y - c.halfSize.y + in}), kRed);
    EXPECT_EQ(pixel(s.get(), Vec2{c.centre.x + c.halfSize.x - in, c.centre.y + c.halfSize.y - in}), kRed);
    EXPECT_EQ(pixel(s.get(), Vec2{c.centre.x - c.halfSize.x - out, c.centre.y}), kBackground);
    EXPECT_EQ(pixel(s.get(), Vec2{c.centre.x + c.halfSize.x + out, c.centre.y}), kBackground);
    EXPECT_EQ(pixel(s.get(), Vec2{c.centre.x, c.centre.y - c.halfSize.y - out}), kBackground);
    EXPECT_EQ(pixel(s.get(), Vec2{c.centre.x, c.centre.y + c.halfSize.y + out}), kBackground);
  }
}

TEST_F(RenderTest, LetterboxBarsStayBlackEvenUnderASpriteThatReachesIntoThem) {
  camera({0, 0}, 10);
  sprite("white", {0, 0}, {40, 40});  // far larger than the view
  SurfacePtr s = render(1000, 1000);
  ASSERT_TRUE(s);
  EXPECT_EQ(pixel(s.get(), 500, 500), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(s.get(), 500, 100), kBlack);   // top bar
  EXPECT_EQ(pixel(s.get(), 500, 900), kBlack);   // bottom bar
  EXPECT_EQ(pixel(s.get(), 500, 221), (Rgb{255, 255, 255}));  // just inside the canvas
}

// On a 20:9 screen the camera shows as much world up and down as on 16:9,
// and more of it to each side; a shot taken at that size leaves the shape
// laid out for everything else as it was.
TEST_F(RenderTest, AWideScreenShowsMoreWorldSidewaysNotBars) {
  camera({0, 0}, 10);
  sprite("white", {0, 0}, {40, 40});
  sprite("red", {10, 0}, {1, 1});  // past the edge of a 16:9 view (±8.9), inside 20:9 (±11.1)
  SurfacePtr narrow = render(1280, 720);
  ASSERT_TRUE(narrow);
  SurfacePtr wide = render(2400, 1080);
  ASSERT_TRUE(wide);
  EXPECT_EQ(pixel(wide.get(), 2, 540), (Rgb{255, 255, 255})) << "no bar at the side";
  EXPECT_EQ(pixel(wide.get(), 1200 + 10 * 108, 540), (Rgb{255, 0, 0})) << "the world goes on sideways";
  EXPECT_EQ(pixel(wide.get(), 1200, 2), (Rgb{255, 255, 255})) << "as high as before";
  EXPECT_EQ(Canvas::width(), Canvas::kWidth);
}

TEST_F(RenderTest, WithoutACameraTheViewIsCentredOnTheOriginAtTheDefaultHeight) {
  sprite("red", {2, 1}, {1, 1});
  SurfacePtr s = render();
  ASSERT_TRUE(s);
  EXPECT_EQ(pixel(s.get(), 784, 288), kRed);
  EXPECT_EQ(pixel(s.get(), 784 + 40, 288), kBlack);
}

TEST_F(RenderTest, TheFirstShownCameraIsTheMainOne) {
  Camera& hidden = camera({100, 100}, 10);
  hidden.object().setActive(false);
  Camera& shown = camera({0, 0}, 10);
  camera({-50, 0}, 10);  // a later one plays no part
  EXPECT_EQ(Camera::main(*rt_), &shown);
  const WorldView v = mainView(*rt_);
  EXPECT_EQ(v.centre, (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(v.pixelsPerUnit, 72);
  const Vec2 back = shown.canvasToWorld(shown.worldToCanvas({3.5f, -1.25f}));
  EXPECT_NEAR(back.x, 3.5f, 1e-4);
  EXPECT_NEAR(back.y, -1.25f, 1e-4);
  // A height of zero is no view; it falls back to the default.
  shown.height = 0;
  EXPECT_FLOAT_EQ(shown.view().pixelsPerUnit, Canvas::kHeight / Camera::kDefaultHeight);
}

// ---- Flips, rotation and tints ---------------------------------------------------

TEST_F(RenderTest, FlipsMirrorTheSprite) {
  struct Case {
    const char* name;
    bool flipX, flipY;
    Rgb topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {"as drawn", false, false, kRed, kBlue, kBlue, kBlue},
      {"flipX", true, false, kBlue, kRed, kBlue, kBlue},
      {"flipY", false, true, kBlue, kBlue, kRed, kBlue},
      {"both", true, true, kBlue, kBlue, kBlue, kRed},
  };
  camera({0, 0}, 10);
  SpriteRenderer& s = sprite("corner", {0, 0}, {2, 2});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.flipX = c.flipX;
    s.flipY = c.flipY;
    SurfacePtr shot = render();
    ASSERT_TRUE(shot);
    // The sprite covers 568..712 by 288..432; sample each quadrant's middle.
    EXPECT_EQ(pixel(shot.get(), 604, 324), c.topLeft);
    EXPECT_EQ(pixel(shot.get(), 676, 324), c.topRight);
    EXPECT_EQ(pixel(shot.get(), 604, 396), c.bottomLeft);
    EXPECT_EQ(pixel(shot.get(), 676, 396), c.bottomRight);
  }
}

TEST_F(RenderTest, RotationTurnsCounterClockwiseInTheWorld) {
  camera({0, 0}, 10);
  SpriteRenderer& s = sprite("halves", {0, 0}, {2, 1});
  // Red on the left; a quarter turn counter-clockwise brings it to the
  // bottom, the screen's lower half.
  s.object().setRotation(90);
  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixel(shot.get(), 640, 360 + 36), kRed);
  EXPECT_EQ(pixel(shot.get(), 640, 360 - 36), kBlue);
  EXPECT_EQ(pixel(shot.get(), 640 + 60, 360), kBackground);  // no longer wide
}

TEST_F(RenderTest, TintMultipliesTheSpritesColours) {
  struct Case {
    const char* name;
    Color tint;
    Rgb expected;
  };
  const Case cases[] = {
      {"white stays white", {1, 1, 1, 1}, {255, 255, 255}},
      {"green", {0, 1, 0, 1}, {0, 255, 0}},
      {"half red", {0.5f, 0, 0, 1}, {128, 0, 0}},
      // Half transparent white over the background.
      {"half alpha", {1, 1, 1, 0.5f}, {(255 + 0x20) / 2, (255 + 0x30) / 2, (255 + 0x40) / 2}},
      {"invisible", {1, 1, 1, 0}, kBackground},
  };
  camera({0, 0}, 10);
  SpriteRenderer& s = sprite("white", {0, 0}, {1, 1});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.tint = c.tint;
    SurfacePtr shot = render();
    ASSERT_TRUE(shot);
    EXPECT_TRUE(near(pixel(shot.get(), 640, 360), c.expected)) << pixel(shot.get(), 640, 360);
  }
}

// ---- What is drawn, and in which order --------------------------------------------

TEST_F(RenderTest, SortingOrderThenDepthThenSceneOrderDecideWhatIsInFront) {
  struct Case {
    const char* name;
    int redOrder, blueOrder;
    float redZ, blueZ;
    Rgb front;  // red is created first, blue second
  };
  const Case cases[] = {
      {"higher sorting order in front", 1, 0, 0, 0, kRed},
      {"sorting order beats scene order", 0, -1, 0, 0, kRed},
      {"sorting order beats depth", 1, 0, 5, 0, kRed},
      {"same order: nearer (lower z) in front", 0, 0, -1, 0, kRed},
      {"same order: farther behind", 0, 0, 1, 0, kBlue},
      {"all equal: later in scene order in front", 0, 0, 0, 0, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rt_ = std::make_unique<Runtime>(Runtime::Options{kAssets, dataDir_});
    camera({0, 0}, 10);
    sprite("red", {0, 0, c.redZ}, {1, 1}, c.redOrder);
    sprite("blue", {0, 0, c.blueZ}, {1, 1}, c.blueOrder);
    SurfacePtr shot = render();
    ASSERT_TRUE(shot);
    EXPECT_EQ(pixel(shot.get(), 640, 360), c.front);
  }
}

TEST_F(RenderTest, HiddenObjectsAndHiddenParentsDrawNothing) {
  camera({0, 0}, 10);
  SpriteRenderer& own = sprite("red", {-2, 0}, {1, 1});
  Object& parent = rt_->createObject("Parent");
  SpriteRenderer& child = sprite("blue", {2, 0}, {1, 1});
  child.object().setParent(&parent);
  own.object().setActive(false);
  parent.setActive(false);
  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixel(shot.get(), 640 - 144, 360), kBackground);
  EXPECT_EQ(pixel(shot.get(), 640 + 144, 360), kBackground);
  parent.setActive(true);
  shot = render();
  EXPECT_EQ(pixel(shot.get(), 640 + 144, 360), kBlue);
}

TEST_F(RenderTest, AnAnimatorsCurrentFrameReplacesTheSprite) {
  camera({0, 0}, 10);
  SpriteRenderer& s = sprite("red", {0, 0}, {1, 1});
  auto& animator = s.object().add<Animator>();
  animator.setGraph({AnimatorState{"idle", {"blue", "nested/blue"}, 0, true, {}}}, {});
  EXPECT_EQ(s.shownSprite(), "blue");
  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixel(shot.get(), 640, 360), kBlue);
  // A state with no frames leaves the sprite's own picture.
  animator.setGraph({AnimatorState{"empty", {}, 0, true, {}}}, {});
  EXPECT_EQ(s.shownSprite(), "red");
  shot = render();
  EXPECT_EQ(pixel(shot.get(), 640, 360), kRed);
}

TEST_F(RenderTest, TheInterfaceDrawsOverTheWorldInSceneOrder) {
  camera({0, 0}, 10);
  sprite("red", {0, 0}, {4, 4}, 1000);  // however high its order
  auto& first = rt_->createObject("Panel").add<RenderUiProbe>();
  first.rect = {600, 320, 80, 80};
  first.color = {0, 1, 0, 1};
  auto& second = rt_->createObject("Icon").add<RenderUiProbe>();
  second.rect = {640, 360, 80, 80};
  second.color = {1, 1, 0, 1};
  EXPECT_EQ(Renderer::current(), nullptr);
  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixel(shot.get(), 610, 330), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel(shot.get(), 670, 390), (Rgb{255, 255, 0}));  // the later one on top
  EXPECT_EQ(pixel(shot.get(), 560, 300), kRed);
  EXPECT_NE(first.seen, nullptr);  // the pass's renderer was current while drawing
  EXPECT_EQ(first.seen, second.seen);
  EXPECT_EQ(Renderer::current(), nullptr);  // and only then
}

TEST_F(RenderTest, ASceneFileDrawsThroughItsFieldTables) {
  ASSERT_TRUE(rt_->loadSceneNow("render_scene")) << rt_->lastError();
  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  // Front (order 1) over Back, both at (-2, 0).
  EXPECT_EQ(pixel(shot.get(), 640 - 144, 360), kRed);
  EXPECT_EQ(pixel(shot.get(), 640 - 144 + 54, 360), kBlue);
  // Flipped halves at (3, 2): blue now on the left.
  EXPECT_EQ(pixel(shot.get(), 640 + 216 - 36, 360 - 144), kBlue);
  EXPECT_EQ(pixel(shot.get(), 640 + 216 + 36, 360 - 144), kRed);
  // The hidden white sprite at (3, -2).
  EXPECT_EQ(pixel(shot.get(), 640 + 216, 360 + 144), kBackground);
}

// ---- The canvas ----------------------------------------------------------------------

// 16:9 and narrower windows show the 1280x720 canvas with bars where it
// does not fit; wider ones widen the canvas (more world sideways, anchors at
// the real edges) up to the widest shape, past which bars come back.
TEST(Canvas, LetterboxMapsWindowPixelsToTheCanvas) {
  struct Case {
    const char* name;
    int w, h;
    float width, scale;
    Vec2 offset;
  };
  const Case cases[] = {
      {"the canvas itself", 1280, 720, 1280, 1, {0, 0}},
      {"twice as large", 2560, 1440, 1280, 2, {0, 0}},
      {"square: bars top and bottom", 1000, 1000, 1280, 0.78125f, {0, 218.75f}},
      {"a 20:9 phone: wider, no bars", 2400, 1080, 1600, 1.5f, {0, 0}},
      {"a 21:9 monitor: wider, no bars", 2560, 1080, 2560.0f / 1.5f, 1.5f, {0, 0}},
      {"wider than the widest: bars left and right", 2000, 720, 1728, 1, {136, 0}},
      {"phone portrait", 720, 1280, 1280, 0.5625f, {0, 437.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Canvas canvas(c.w, c.h);
    EXPECT_FLOAT_EQ(canvas.ownWidth(), c.width);
    EXPECT_FLOAT_EQ(canvas.scale(), c.scale);
    EXPECT_NEAR(canvas.offset().x, c.offset.x, 1e-3);
    EXPECT_NEAR(canvas.offset().y, c.offset.y, 1e-3);
    // The canvas corners map onto the inner corners of the bars.
    const Vec2 topLeft = canvas.toCanvas(c.offset);
    EXPECT_NEAR(topLeft.x, 0, 1e-3);
    EXPECT_NEAR(topLeft.y, 0, 1e-3);
    const Vec2 bottomRight = canvas.toCanvas({c.w - c.offset.x, c.h - c.offset.y});
    EXPECT_NEAR(bottomRight.x, c.width, 1e-3);
    EXPECT_NEAR(bottomRight.y, Canvas::kHeight, 1e-3);
    // A window pixel in a bar is off the canvas.
    if (c.offset.y > 0) {
      EXPECT_LT(canvas.toCanvas({c.w / 2.0f, c.offset.y / 2}).y, 0);
    }
    if (c.offset.x > 0) {
      EXPECT_LT(canvas.toCanvas({c.offset.x / 2, c.h / 2.0f}).x, 0);
    }
    // And back again.
    const Rect r = canvas.toWindow(Rect{100, 50, 200, 100});
    EXPECT_NEAR(r.x, c.offset.x + 100 * c.scale, 1e-3);
    EXPECT_NEAR(r.y, c.offset.y + 50 * c.scale, 1e-3);
    EXPECT_NEAR(r.w, 200 * c.scale, 1e-3);
    EXPECT_NEAR(r.h, 100 * c.scale, 1e-3);
    const Vec2 p = canvas.toWindow(canvas.toCanvas({123, 456}));
    EXPECT_NEAR(p.x, 123, 1e-3);
    EXPECT_NEAR(p.y, 456, 1e-3);
  }
}

TEST(Canvas, AWindowWithNoAreaShowsNoCanvas) {
  const Canvas canvas(0, 0);
  EXPECT_FLOAT_EQ(canvas.scale(), 0);
  const Vec2 p = canvas.toCanvas({0, 0});
  EXPECT_FALSE((Rect{0, 0, Canvas::kWidth, Canvas::kHeight}.contains(p)));
}

TEST(Canvas, RectContainsItsTopLeftEdgeButNotItsBottomRight) {
  const Rect r{10, 20, 30, 40};
  EXPECT_TRUE(r.contains({10, 20}));
  EXPECT_TRUE(r.contains({39.9f, 59.9f}));
  EXPECT_FALSE(r.contains({40, 30}));
  EXPECT_FALSE(r.contains({20, 60}));
  EXPECT_FALSE(r.contains({9.9f, 30}));
}

// ---- Particles ---------------------------------------------------------------------------

TEST_F(RenderTest, ParticlesLiveTheirLifetimeOnGameTime) {
  camera({0, 0}, 10);
  Object* o = rt_->instantiate(rt_->templateNamed("burst"), {1, 2});
  ASSERT_NE(o, nullptr);
  auto* burst = o->get<ParticleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->alive(), 12u);  // flung on creation
  for (const auto& p : burst->particles()) EXPECT_EQ(p.position, (Vec2{1, 2}));

  // Paused: nothing ages or moves.
  rt_->time().setScale(0);
  for (int i = 0; i < 60; ++i) rt_->frame(0.05);
  EXPECT_EQ(burst->alive(), 12u);
  for (const auto& p : burst->particles()) EXPECT_EQ(p.position, (Vec2{1, 2}));

  rt_->time().setScale(1);
  for (int i = 0; i < 4; ++i) rt_->frame(0.1);  // 0.4 s of the 0.5 s
  EXPECT_EQ(burst->alive(), 12u);
  float meanY = 0;
  for (const auto& p : burst->particles()) meanY += p.position.y / 12;
  EXPECT_LT(meanY, 2 - 0.3f);  // gravity pulled them down on average
  for (int i = 0; i < 2; ++i) rt_->frame(0.1);
  EXPECT_EQ(burst->alive(), 0u);
  EXPECT_TRUE(rt_->find("Burst"));  // the object goes later, at "removeAfter"
  for (int i = 0; i < 5; ++i) rt_->frame(0.1);
  EXPECT_EQ(rt_->find("Burst"), nullptr);
}

TEST_F(RenderTest, ParticlesAreDrawnAndFadeTowardTheirEndColour) {
  camera({0, 0}, 10);
  Object* o = rt_->instantiate(rt_->templateNamed("still_burst"), {-2, 0});
  ASSERT_NE(o, nullptr);
  auto* burst = o->get<ParticleBurst>();
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->alive(), 4u);
  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  EXPECT_EQ(pixel(shot.get(), 640 - 144, 360), (Rgb{0, 255, 0}));  // a circle 72 pixels across
  EXPECT_EQ(pixel(shot.get(), 640 - 144 + 40, 360), kBackground);
  // Halfway through its life: halfway from green to blue.
  for (int i = 0; i < 5; ++i) rt_->frame(0.1);
  shot = render();
  EXPECT_TRUE(near(pixel(shot.get(), 640 - 144, 360), Rgb{0, 128, 128}, 4)) << pixel(shot.get(), 640 - 144, 360);
  const Color half = burst->colorAt(0.5f);
  EXPECT_NEAR(half.g, 0.5f, 1e-4);
  EXPECT_NEAR(half.b, 0.5f, 1e-4);
  // Without an end colour a particle fades out in its own colour.
  burst->endColor.value.reset();
  EXPECT_NEAR(burst->colorAt(0.75f).a, 0.25f, 1e-4);
  EXPECT_NEAR(burst->colorAt(0.75f).g, 1, 1e-4);
  // A hidden burst shows nothing.
  o->setActive(false);
  shot = render();
  EXPECT_EQ(pixel(shot.get(), 640 - 144, 360), kBackground);
}

TEST_F(RenderTest, ABurstsCountIsBounded) {
  Object& o = rt_->createObject("Burst");
  auto& b = o.add<ParticleBurst>();
  b.count = 100000000;
  b.emit();
  EXPECT_GT(b.alive(), 0u);
  EXPECT_LE(b.alive(), 10000u);
  b.count = -5;
  const std::size_t before = b.alive();
  b.emit();
  EXPECT_EQ(b.alive(), before);
}

// ---- Sprites: the cache and bad files ---------------------------------------------------

class SpriteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setEcho(false);
    Log::clear();
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(surface_);
    sdl_ = SDL_CreateSoftwareRenderer(surface_.get());
    ASSERT_NE(sdl_, nullptr) << SDL_GetError();
    renderer_ = std::make_unique<Renderer>(sdl_, kAssets / "sprites");
  }
  void TearDown() override {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    Log::setEcho(true);
  }
  SurfacePtr surface_;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(SpriteCacheTest, OneTexturePerNameAndSize) {
  SDL_Texture* a = renderer_->sprite("red", 72, 72);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(renderer_->sprite("red", 72, 72), a);
  EXPECT_EQ(renderer_->spritesMade(), 1u);
  int w = 0, h = 0;
  SDL_QueryTexture(a, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 72);
  EXPECT_EQ(h, 72);

  SDL_Texture* b = renderer_->sprite("red", 144, 144);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  SDL_QueryTexture(b, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 144);  // rasterised at that size, not scaled from another
  EXPECT_NE(renderer_->sprite("blue", 72, 72), a);
  EXPECT_EQ(renderer_->spritesMade(), 3u);

  // Stretched to another shape, the texture covers both sides asked for.
  SDL_Texture* wide = renderer_->sprite("red", 400, 50);
  ASSERT_NE(wide, nullptr);
  SDL_QueryTexture(wide, nullptr, nullptr, &w, &h);
  EXPECT_GE(w, 400);
  EXPECT_GE(h, 50);
}

TEST_F(SpriteCacheTest, AMissingOrBrokenSpriteIsNullAndLoggedOnce) {
  const char* names[] = {"no_such_sprite", "broken", "../render_assets/sprites/red", "/etc/passwd"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Log::clear();
    EXPECT_EQ(renderer_->sprite(name, 10, 10), nullptr);
    EXPECT_EQ(renderer_->sprite(name, 20, 20), nullptr);
    EXPECT_EQ(Log::count(LogLevel::Warning), 1);
  }
  EXPECT_EQ(renderer_->spritesMade(), 0u);
}

TEST_F(SpriteCacheTest, DrawTextureCutsByFillAndNullDrawsTheTint) {
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  SDL_Texture* t = renderer_->sprite("halves", 200, 100);
  ASSERT_NE(t, nullptr);
  renderer_->drawTexture(t, {100, 100, 200, 100}, {}, 0.25f);
  renderer_->drawTexture(t, {100, 300, 200, 100}, {}, 0.25f, true);
  renderer_->drawTexture(nullptr, {500, 100, 100, 100}, {0, 1, 0, 1});
  SDL_RenderFlush(sdl_);
  SDL_Surface* s = surface_.get();
  EXPECT_EQ(pixel(s, 120, 150), kRed);
  EXPECT_EQ(pixel(s, 170, 150), kBlack);  // past a quarter
  EXPECT_EQ(pixel(s, 120, 350), kBlue);   // flipped: its left is the blue half
  EXPECT_EQ(pixel(s, 170, 350), kBlack);
  EXPECT_EQ(pixel(s, 550, 150), (Rgb{0, 255, 0}));
}

TEST_F(SpriteCacheTest, ClipsNestAndRestore) {
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  renderer_->pushClip({0, 0, 200, 200});
  renderer_->pushClip({100, 100, 400, 400});  // only 100..200 survives
  renderer_->fillRect({0, 0, 600, 600}, {1, 0, 0, 1});
  renderer_->popClip();
  renderer_->popClip();
  renderer_->fillRect({300, 300, 10, 10}, {0, 0, 1, 1});
  SDL_RenderFlush(sdl_);
  SDL_Surface* s = surface_.get();
  EXPECT_EQ(pixel(s, 150, 150), kRed);
  EXPECT_EQ(pixel(s, 50, 50), kBlack);
  EXPECT_EQ(pixel(s, 250, 250), kBlack);
  EXPECT_EQ(pixel(s, 305, 305), kBlue);
}

// ---- Screenshots ---------------------------------------------------------------------------

TEST_F(RenderTest, AScreenshotIsAPngOfTheFrame) {
  camera({0, 0}, 10);
  sprite("red", {2, 1}, {1, 1});
  const auto file = dataDir_ / "shot.png";
  std::string error;
  ASSERT_TRUE(saveScreenshot(*rt_, file, &error)) << error;
  SurfacePtr read(IMG_Load(file.string().c_str()));
  ASSERT_TRUE(read) << IMG_GetError();
  SurfacePtr rgba(SDL_ConvertSurfaceFormat(read.get(), SDL_PIXELFORMAT_RGBA32, 0));
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->w, 1280);
  EXPECT_EQ(rgba->h, 720);
  EXPECT_EQ(pixel(rgba.get(), 784, 288), kRed);
  EXPECT_EQ(pixel(rgba.get(), 10, 10), kBackground);
}

TEST_F(RenderTest, AScreenshotThatCannotBeWrittenSaysWhy) {
  struct Case {
    const char* name;
    std::filesystem::path file;
    int w, h;
  };
  const Case cases[] = {
      {"no such directory", dataDir_ / "missing" / "dir" / "shot.png", 64, 36},
      {"no pixels", dataDir_ / "empty.png", 0, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(saveScreenshot(*rt_, c.file, &error, c.w, c.h));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(c.file));
  }
}

// ---- The sandbox scene ---------------------------------------------------------------

TEST_F(RenderTest, TheSandboxSceneRunsAndDraws) {
  rt_ = std::make_unique<Runtime>(Runtime::Options{KAGE_SOURCE_ASSETS, dataDir_});
  ASSERT_TRUE(rt_->loadSceneNow("sandbox")) << rt_->lastError();
  Object* fill = rt_->findPath("Canvas/Timer/Fill");
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(fill->get<FillDrain>(), nullptr);
  const float startFill = fill->get<Image>()->fillAmount();
  for (int i = 0; i < 300; ++i) rt_->frame();

  // The crates fell and came to rest on the ground, whose top is at y = -2.
  int crates = 0;
  for (Object* c : rt_->findPath("Crates")->children()) {
    ++crates;
    EXPECT_GT(c->position().y, -2) << c->name();
    EXPECT_LT(c->position().y, 0) << c->name();
  }
  EXPECT_GE(crates, 3);
  EXPECT_NE(fill->get<Image>()->fillAmount(), startFill);  // the bar drains
  for (const char* control : {"Jump", "Crouch", "Shuriken"}) {
    Object* o = rt_->find(control);
    ASSERT_NE(o, nullptr) << control;
    ASSERT_NE(o->get<OnScreenControl>(), nullptr) << control;
    EXPECT_EQ(o->get<OnScreenControl>()->button, control);
  }
  // The button plays its click through the sound registry.
  Button* button = rt_->findPath("Canvas/Click Button")->get<Button>();
  ASSERT_NE(button, nullptr);
  const std::size_t before = rt_->soundsPlayed().size();
  EXPECT_TRUE(button->click());
  ASSERT_EQ(rt_->soundsPlayed().size(), before + 1);
  EXPECT_EQ(rt_->soundsPlayed().back().clip, "click");

  SurfacePtr shot = render();
  ASSERT_TRUE(shot);
  const Rgb sky = pixel(shot.get(), 640, 300), ground = pixel(shot.get(), 640, 700);
  EXPECT_NE(sky, ground);
  EXPECT_NE(ground, kBlack);
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
  EXPECT_FALSE(Log::contains(LogLevel::Warning, "Sprite:"));  // every sprite it names exists
}

}  // namespace
}  // namespace kage
