/*
 * Shows the client's records as a card over the running scene, with one page for leaderboards and
 * one for achievements. open() builds the objects and ties the screen to its client; refresh()
 * turns the records into rows of ready text, and drawUi() paints those rows each time without
 * asking the client. The client must therefore call refresh() after each change, or the card shows
 * old values. Closing from the button, Escape or the client itself ends in Close(), which cuts the
 * link to the client before the objects are removed.
 */
#include "services/GameServicesScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "ui/Button.h"
#include "core/Clock.h"
#include "core/Input.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "core/Runtime.h"
#include "ui/Widget.h"

namespace kage {
namespace {

// The card, on the 1280x720 canvas.
constexpr Rect kCard{140, 60, 1000, 600};
constexpr float kHeaderHeight = 110;
constexpr float kMargin = 40;
constexpr float kCloseSize = 56;
constexpr float kCloseInset = 22;
// 60 + 110 + 14 = 184 on the canvas, just under the header band.
constexpr float kColumnTop = kCard.y + kHeaderHeight + 14;
constexpr float kColumnHeight = 34;
// 184 + 34 + 6 = 224, the top of the first row.
constexpr float kRowTop = kColumnTop + kColumnHeight + 6;
constexpr float kRowHeight = 46;
// Eight rows of 46 from 224 end at 592, and the "and N more" line ends at 638, inside the card's
// bottom edge at 660. A ninth row would push that line to 684, off the card.
constexpr std::size_t kMaxRows = 8;
constexpr float kBarHeight = 8;

constexpr float kTitleSize = 40;
constexpr float kPlayerSize = 22;
constexpr float kColumnSize = 18;
constexpr float kRowSize = 22;
constexpr float kCloseCaptionSize = 30;

constexpr Color kVeil{0, 0, 0, 0.65f};
constexpr Color kCardColor{0.08f, 0.09f, 0.13f, 1};
constexpr Color kHeaderColor{0.55f, 0.09f, 0.12f, 1};
constexpr Color kStripe{1, 1, 1, 0.05f};
constexpr Color kRule{1, 1, 1, 0.18f};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kMuted{0.72f, 0.75f, 0.82f, 1};
constexpr Color kGold{1, 0.82f, 0.3f, 1};
constexpr Color kBarBack{1, 1, 1, 0.12f};
constexpr Color kBarFill{0.35f, 0.8f, 0.45f, 1};
constexpr Color kCloseNormal{0.8f, 0.18f, 0.2f, 1};
constexpr Color kClosePressed{0.6f, 0.12f, 0.14f, 1};

// Columns: x from the card's left edge and width, then alignment.
struct Column {
  float x, w;
  TextAlign align;
};
// Leaderboard columns, measured from the card's edge: name 40 to 320, value 320 to 450, date 480
// to 660, count 660 to 740, last date 770 to 960. The last one ends at the right margin, so
// widening a column means taking the space from another.
constexpr Column kName{kMargin, 280, TextAlign::Left};
constexpr Column kValue{kMargin + 280, 130, TextAlign::Right};
constexpr Column kWhen{kMargin + 440, 180, TextAlign::Left};
constexpr Column kCount{kMargin + 620, 80, TextAlign::Right};
constexpr Column kLastWhen{kMargin + 730, 190, TextAlign::Left};
// Achievements: a wider progress column holding the bar, no last date.
constexpr Column kProgress{kMargin + 300, 220, TextAlign::Right};
// Progress covers 340 to 560, steps 580 to 680 and the date 720 to 960, sharing only the name
// column with the other page.
constexpr Column kSteps{kMargin + 540, 100, TextAlign::Right};
constexpr Column kAchievedWhen{kMargin + 680, 240, TextAlign::Left};

// "2026-12-23T10:03:58.1234567+01:00" shows as "2026-12-23 10:03".
std::string shortDate(const std::string& roundTrip) {
  constexpr std::size_t kDate = 10, kTimeAt = 11, kTime = 5;
  // A date that doesn't parse is shown as stored, which also covers an empty one. The length check
  // keeps both substr() calls within the text: 16 characters are needed.
  if (!DateTime::parseRoundTrip(roundTrip) || roundTrip.size() < kTimeAt + kTime) return roundTrip;
  return roundTrip.substr(0, kDate) + " " + roundTrip.substr(kTimeAt, kTime);
}

// Rounds down because "%.0f" alone rounds to nearest: 99.7 would read "100%" while the achievement
// is still locked. It shows "99%".
std::string percent(double p) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f%%", std::floor(p));
  return text;
}

// x is relative to the card, while y is already a canvas position.
Rect cell(const Column& c, float y, float h) { return {kCard.x + c.x, y, c.w, h}; }

// Sizes and boxes are in canvas units, but the text is rendered at real pixel size to stay sharp:
// size 22 at scale 1.5 is rendered at 33 pixels. The texture's dimensions are then divided by the
// scale to place it in canvas units again.
void drawText(Renderer& r, TextTexture& t, const std::string& text, Rect box, float size, bool bold, TextAlign align,
              Color color) {
  const Canvas& canvas = r.canvas();
  const float scale = canvas.scale();
  // Written as a negation so that a NaN scale is refused along with zero and negative ones; the
  // scale is a divisor below.
  if (text.empty() || !(scale > 0)) return;
  TextStyle style;
  style.pixelSize = std::max(1, static_cast<int>(std::lround(size * scale)));
  style.bold = bold;
  style.align = align;
  SDL_Texture* texture = t.get(r.sdl(), text, style);
  if (!texture) return;
  const Vec2 drawn{static_cast<float>(t.width()) / scale, static_cast<float>(t.height()) / scale};
  // A long identifier is cut at its column rather than run into the next.
  r.pushClip(box);
  r.drawTexture(texture, placeText(canvas, box, drawn, align), color);
  r.popClip();
}

// Leaves out what a page doesn't use: achievements have no last date, and leaderboard rows carry a
// fill of -1, meaning no bar.
Json rowJson(const GameServicesScreen::Row& row) {
  Json j = {{"name", row.name}, {"value", row.value}, {"when", row.when}, {"count", row.count}};
  if (!row.lastWhen.empty()) j["lastWhen"] = row.lastWhen;
  if (row.fill >= 0) j["fill"] = row.fill;
  return j;
}

}  // namespace

void GameServicesScreen::describe(Fields<GameServicesScreen>& f) {
  f.state("page",
          [](const GameServicesScreen& s) {
            return Json(s.page_ == GameServicesPage::Leaderboards ? "leaderboards" : "achievements");
          })
      .state("title", [](const GameServicesScreen& s) { return Json(s.title_); })
      .state("player", [](const GameServicesScreen& s) { return Json(s.player_); })
      .state("rows",
             [](const GameServicesScreen& s) {
               Json rows = Json::array();
               for (const Row& row : s.rows_) rows.push_back(rowJson(row));
               return rows;
             })
      .operation("Close", &GameServicesScreen::Close);
}

// Covers a screen destroyed without Close(), for instance with its scene: the client would
// otherwise keep a dangling pointer. After Close() or detach() client_ is null and nothing is
// reported twice.
GameServicesScreen::~GameServicesScreen() {
  if (client_) client_->screenClosed(this);
}

// The caller stores the returned reference as the client's current screen; this function does not
// register it.
GameServicesScreen& GameServicesScreen::open(Runtime& runtime, GameServices& client, GameServicesPage page) {
  Object& root = runtime.createObject(kObjectName);
  Widget& placement = root.add<Widget>();
  placement.anchor = Anchor::Stretch;
  Panel& veil = root.add<Panel>();
  veil.color = kVeil;
  veil.blocksPointer = true;
  GameServicesScreen& screen = root.add<GameServicesScreen>();
  screen.client_ = &client;
  screen.page_ = page;
  // Needs client_ and page_, so it comes after both are set; without a client it would leave the
  // rows empty.
  screen.refresh();

  Object& close = runtime.createObject(kCloseName, &root);
  Widget& box = close.add<Widget>();
  box.anchor = Anchor::TopLeft;
  // x is 140 + 1000 - 22 - 56 = 1062, and y is 60 + (110 - 56) / 2 = 87, which centres the button
  // in the header's height.
  box.offset = {kCard.x + kCard.w - kCloseInset - kCloseSize, kCard.y + (kHeaderHeight - kCloseSize) / 2};
  box.size = {kCloseSize, kCloseSize};
  Button& button = close.add<Button>();
  button.normalColor = kCloseNormal;
  button.pressedColor = kClosePressed;
  button.cancel = true;  // the gamepad's B closes it as Escape does
  // The binding carries the path and names as well as the resolved target and call. Both are
  // filled in here because the screen is built in code.
  ButtonBinding binding;
  binding.object = root.path();
  binding.component = staticType().name;
  binding.operation = "Close";
  binding.target = Ref<Component>(&screen);
  binding.call = staticType().operation(binding.operation);
  button.onClick.push_back(std::move(binding));
  Object& caption = runtime.createObject("Caption", &close);
  Label& x = caption.add<Label>();
  x.setText("X");
  x.size = kCloseCaptionSize;
  x.bold = true;
  x.alignment = TextAlign::Center;
  return screen;
}

void GameServicesScreen::showPage(GameServicesPage page) {
  page_ = page;
  refresh();
}

// Rebuilds all the text from the client's current records. The rows hold copies, so they stay
// usable whatever the client does until the next refresh.
void GameServicesScreen::refresh() {
  rows_.clear();
  const bool leaderboards = page_ == GameServicesPage::Leaderboards;
  title_ = leaderboards ? "Leaderboards" : "Achievements";
  // client_ is null once the screen is closed or detached, and the heading then reads as signed
  // out.
  const std::string name = client_ ? client_->playerName() : "";
  player_ = name.empty() ? "Not signed in: scores are kept on this device" : "Signed in as " + name;
  empty_ = leaderboards ? "No scores yet" : "No achievements yet";
  if (!client_) return;
  if (leaderboards) {
    // The -1 stands for no progress bar, and the final true draws each best score in gold.
    for (const auto& r : client_->leaderboards())
      rows_.push_back({r.id, std::to_string(r.best), shortDate(r.bestDate), std::to_string(r.submissions),
                       shortDate(r.lastDate), -1, true});
  } else {
    for (const auto& a : client_->achievements()) {
      Row row;
      row.name = a.id;
      row.value = a.unlocked() ? "Unlocked" : percent(a.progress);
      row.when = shortDate(a.date);
      row.count = std::to_string(a.steps);
      // Turns the percentage into the share of the bar to paint: 37.5 becomes 0.375.
      row.fill = static_cast<float>(std::clamp(a.progress / 100.0, 0.0, 1.0));
      row.highlight = a.unlocked();
      rows_.push_back(std::move(row));
    }
  }
  // The sizes are unsigned, so 3 - 8 would wrap to a huge number; the comparison prevents that.
  // With 11 rows, 3 are hidden.
  hidden_ = rows_.size() > kMaxRows ? rows_.size() - kMaxRows : 0;
}

// closing_ makes a second call harmless, such as Escape and the close button in the same frame.
void GameServicesScreen::Close() {
  if (closing_) return;
  closing_ = true;
  // The client is told first, so it no longer returns this screen while the object is being taken
  // down. Clearing client_ afterwards keeps the destructor from telling it again.
  if (client_) client_->screenClosed(this);
  client_ = nullptr;
  object().setActive(false);
  runtime().remove(object());
}

// Called from the client's shutdown(), which has already dropped its pointer. Clearing client_
// first makes Close() skip the call back into it.
void GameServicesScreen::detach() {
  client_ = nullptr;
  Close();
}

void GameServicesScreen::onFrame() {
  if (runtime().input().keyPressed(Key::Escape)) Close();
}

// Hands out one texture per piece of text, in drawing order, and grows the list on demand. The
// textures are held by pointer, so a reference already handed out stays valid when the vector
// reallocates.
TextTexture& GameServicesScreen::text(std::size_t& next) {
  if (next == texts_.size()) texts_.push_back(std::make_unique<TextTexture>());
  return *texts_[next++];
}

void GameServicesScreen::drawUi(Renderer& r) {
  // Restarts at 0 for each drawing, so the same position in the layout gets the same texture again
  // as long as the page and rows don't change.
  std::size_t t = 0;
  const bool leaderboards = page_ == GameServicesPage::Leaderboards;

  r.fillRect(kCard, kCardColor);
  r.fillRect(Rect{kCard.x, kCard.y, kCard.w, kHeaderHeight}, kHeaderColor);
  // 864 wide, from 180 to 1044, so a long title is clipped before the close button at 1062.
  const Rect titleBox{kCard.x + kMargin, kCard.y + 12, kCard.w - 2 * kMargin - kCloseSize, 52};
  drawText(r, text(t), title_, titleBox, kTitleSize, true, TextAlign::Left, kText);
  const Rect playerBox{kCard.x + kMargin, kCard.y + 64, kCard.w - 2 * kMargin - kCloseSize, 32};
  drawText(r, text(t), player_, playerBox, kPlayerSize, false, TextAlign::Left, kMuted);

  struct Heading {
    const Column& column;
    const char* text;
  };
  const std::vector<Heading> headings =
      leaderboards ? std::vector<Heading>{{kName, "Leaderboard"},
                                          {kValue, "Best"},
                                          {kWhen, "Set on"},
                                          {kCount, "Scores"},
                                          {kLastWhen, "Last sent"}}
                   : std::vector<Heading>{{kName, "Achievement"},
                                          {kProgress, "Progress"},
                                          {kSteps, "Steps"},
                                          {kAchievedWhen, "Updated"}};
  for (const Heading& h : headings)
    drawText(r, text(t), h.text, cell(h.column, kColumnTop, kColumnHeight), kColumnSize, true, h.column.align, kMuted);
  // One unit high at 220, between the headings, which end at 218, and the first row at 224.
  r.fillRect(Rect{kCard.x + kMargin, kRowTop - 4, kCard.w - 2 * kMargin, 1}, kRule);

  if (rows_.empty()) {
    const Rect box{kCard.x, kRowTop, kCard.w, kRowHeight * 3};
    drawText(r, text(t), empty_, box, kRowSize, false, TextAlign::Center, kMuted);
    return;
  }

  const std::size_t shown = std::min(rows_.size(), kMaxRows);
  for (std::size_t i = 0; i < shown; ++i) {
    const Row& row = rows_[i];
    const float y = kRowTop + static_cast<float>(i) * kRowHeight;
    // Shades rows 0, 2, 4 and so on. The stripe reaches half a margin beyond the text on both
    // sides and is painted first, so the text lies over it.
    if (i % 2 == 0) r.fillRect(Rect{kCard.x + kMargin / 2, y, kCard.w - kMargin, kRowHeight}, kStripe);
    const Color value = row.highlight ? kGold : kText;
    drawText(r, text(t), row.name, cell(kName, y, kRowHeight), kRowSize, false, kName.align, kText);
    if (leaderboards) {
      drawText(r, text(t), row.value, cell(kValue, y, kRowHeight), kRowSize, true, kValue.align, value);
      drawText(r, text(t), row.when, cell(kWhen, y, kRowHeight), kRowSize * 0.8f, false, kWhen.align, kMuted);
      drawText(r, text(t), row.count, cell(kCount, y, kRowHeight), kRowSize, false, kCount.align, kText);
      drawText(r, text(t), row.lastWhen, cell(kLastWhen, y, kRowHeight), kRowSize * 0.8f, false, kLastWhen.align,
               kMuted);
    } else {
      // The bar sits under the percentage, across the progress column.
      const Rect bar{kCard.x + kProgress.x, y + kRowHeight - kBarHeight - 4, kProgress.w, kBarHeight};
      r.fillRect(bar, kBarBack);
      // A fill of 0.375 paints 82.5 of the 220 units; at 0 only the background shows.
      if (row.fill > 0) r.fillRect(Rect{bar.x, bar.y, bar.w * row.fill, bar.h}, kBarFill);
      drawText(r, text(t), row.value, cell(kProgress, y, kRowHeight - kBarHeight), kRowSize, true, kProgress.align,
               value);
      drawText(r, text(t), row.when, cell(kAchievedWhen, y, kRowHeight), kRowSize * 0.8f, false, kAchievedWhen.align,
               kMuted);
      drawText(r, text(t), row.count, cell(kSteps, y, kRowHeight), kRowSize, false, kSteps.align, kText);
    }
  }
  // Rows are hidden only when all eight places are taken, so this line always sits at 592.
  if (hidden_ > 0) {
    const Rect more{kCard.x, kRowTop + static_cast<float>(shown) * kRowHeight, kCard.w, kRowHeight};
    drawText(r, text(t), "and " + std::to_string(hidden_) + " more", more, kRowSize * 0.8f, false, TextAlign::Center,
             kMuted);
  }
}

KAGE_REGISTER(GameServicesScreen)

}  // namespace kage
