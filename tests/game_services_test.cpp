// The local game-services client and the game's wrapper over it: best
// scores and achievements kept per identifier and read back by a new
// client, scores reaching it exactly as the record was, the wrapper's start
// and its log lines, the screen that opens over the menu (signed in or not)
// and the ways to close it, and a file that is replaced whole or not at all.
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Fields.h"
#include "ui/Button.h"
#include "core/Clock.h"
#include "services/GameServices.h"
#include "services/GameServicesScreen.h"
#include "core/Input.h"
#include "core/Log.h"
#include "ui/Pointer.h"
#include "core/Runtime.h"
#include "render/Screenshot.h"
#include "ui/Widget.h"
#include "game/GPGSIds.h"
#include "game/PlayGamesScript.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// A second identifier so that tests can tell one board from another. The row test also relies on
// it sorting before leaderboard_recorde: a changed prefix could swap rows[0] and rows[1] there.
constexpr const char* kOtherBoard = "CgkIotherBoard0001";
constexpr Vec2 kMenuButton{640, 360};  // the centre of the fixture's leaderboard button
const std::string kClosePath = std::string(GameServicesScreen::kObjectName) + "/" + GameServicesScreen::kCloseName;

fs::path fixture(const char* name) { return fs::path(KAGE_FIXTURES) / name; }

// Takes the round-trip form with seven fraction digits and an offset. Text that does not parse
// throws, so a mistyped date stops the test at once instead of being compared as some other time.
DateTime at(const char* text) {
  const auto parsed = DateTime::parseRoundTrip(text);
  if (!parsed) throw std::logic_error(std::string("bad date-time in test: ") + text);
  return *parsed;
}

// A file that is missing or cannot be opened reads as an empty string, not as an error, so a
// caller that cares about the difference checks fs::exists as well.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Dot files are listed too, which is how a leftover temporary file shows up. The error_code
// overload makes a missing directory an empty set instead of an exception.
std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) names.insert(entry.path().filename().string());
  return names;
}

int linesEqualTo(std::string_view text) {
  int n = 0;
  for (const LogLine& l : Log::lines()) n += l.text == text ? 1 : 0;
  return n;
}

int linesStartingWith(std::string_view text) {
  int n = 0;
  for (const LogLine& l : Log::lines()) n += l.text.starts_with(text) ? 1 : 0;
  return n;
}

// Index of the first line holding `text`, or -1.
long firstLineWith(std::string_view text) {
  const auto& lines = Log::lines();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].text.find(text) != std::string::npos) return static_cast<long>(i);
  return -1;
}

// What a completion callback was told.
struct Outcome {
  int calls = 0;
  bool success = false;
  // The callback holds a pointer to this Outcome, so the Outcome must stay where it is until the
  // call is over. Since success starts out false, a refusal and a callback that was not called
  // look alike; tests check calls as well.
  GameServices::Completion callback() {
    return [this](bool ok) {
      ++calls;
      success = ok;
    };
  }
};

// The walk starts at the object itself, so the root counts as inside its own subtree. A null
// object, as when the pointer hits nothing, gives false.
bool inSubtree(const Object* o, const Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

// Gives each test a temporary directory, at most one runtime, and global state put back to its
// starting point. The log, the clock and the shared client belong to the whole process, so
// whatever one test leaves in them would reach the next; clients that a test declares itself are
// separate objects that meet the shared one only through the file.
class GameServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kage-game-services-test-XXXXXX";
    // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    Log::setEcho(false);
    Log::clear();
    Clock::reset();
    resetShared();
  }

  void TearDown() override {
    // Taken down in reverse order of use: the runtime goes first, while the client it worked with
    // and the directory it was given still exist.
    runtime_.reset();
    resetShared();
    Clock::reset();
    Log::setEcho(true);
    fs::remove_all(root_);
  }

  // Runs both before and after a test, because a sign-in set to fail or a replace hook would
  // outlive the test that set it. A test that wants a failing sign-in sets it after this and
  // before startMenu(), whose first frame already signs in.
  static void resetShared() {
    GameServices& shared = GameServices::shared();
    shared.shutdown();
    shared.setSignInSucceeds(true);
    shared.setBeforeReplaceHook({});
  }

  // A runtime on a data directory of its own; one runtime at a time.
  Runtime& start(const std::string& data = "data") {
    // Dropped explicitly because make_unique builds the new runtime before the assignment destroys
    // the old one; without this line two would be alive for a moment.
    runtime_.reset();
    runtime_ = std::make_unique<Runtime>(Runtime::Options{KAGE_SOURCE_ASSETS, root_ / data});
    return *runtime_;
  }

  // The menu fixture after its first frame, in which the wrapper configured
  // the shared client and signed in.
  Runtime& startMenu(const std::string& data = "data") {
    Runtime& rt = start(data);
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and this function has
    // to return the runtime.
    EXPECT_TRUE(rt.loadSceneFileNow(fixture("game_services_menu.json"))) << rt.lastError();
    rt.frame();
    return rt;
  }

  fs::path dataDir(const std::string& data = "data") const { return root_ / data; }
  fs::path dataFile(const std::string& data = "data") const { return root_ / data / GameServices::kFileName; }

  Object* screenObject() const { return runtime_->find(GameServicesScreen::kObjectName); }
  GameServicesScreen* screen() const {
    Object* o = screenObject();
    return o ? o->get<GameServicesScreen>() : nullptr;
  }

  fs::path root_;
  std::unique_ptr<Runtime> runtime_;
};

TEST_F(GameServicesTest, TheBestScoreIsKeptPerLeaderboardWithItsDatesAndOutlivesTheClient) {
  // A client is handed no path: its file goes into the data directory of the running runtime, so
  // start() comes before the client even though no scene is loaded.
  start();
  GameServices client;
  client.initialize(GameServicesConfig{});

  struct Step {
    const char* when;
    std::int64_t score;
    std::int64_t best;
    const char* bestWhen;
  };
  // 10 sets the best, 5 leaves both the best and its date of 1 March alone, and 12 replaces both.
  // The last score and its date follow each step, and submissions counts 1, 2, 3, the losing 5
  // included.
  const Step steps[] = {
      {"2026-03-01T10:00:00.0000000+01:00", 10, 10, "2026-03-01T10:00:00.0000000+01:00"},
      {"2026-03-02T11:30:00.0000000+01:00", 5, 10, "2026-03-01T10:00:00.0000000+01:00"},
      {"2026-03-03T09:15:00.0000000+01:00", 12, 12, "2026-03-03T09:15:00.0000000+01:00"},
  };
  int sent = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("score " + std::to_string(s.score));
    Clock::fix(at(s.when));
    Outcome outcome;
    client.reportScore(s.score, GPGSIds::leaderboard_recorde, outcome.callback());
    ++sent;
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    auto r = client.leaderboard(GPGSIds::leaderboard_recorde);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->best, s.best);
    EXPECT_EQ(r->bestDate, at(s.bestWhen).roundTrip());
    EXPECT_EQ(r->last, s.score);
    EXPECT_EQ(r->lastDate, at(s.when).roundTrip());
    EXPECT_EQ(r->submissions, sent);
  }

  // Another leaderboard keeps its own best, even a lower one.
  client.reportScore(3, kOtherBoard, nullptr);
  EXPECT_EQ(client.leaderboard(kOtherBoard)->best, 3);
  EXPECT_EQ(client.leaderboard(GPGSIds::leaderboard_recorde)->best, 12);

  // The first client is still alive and was not shut down, so what this one reads must have been
  // written when the scores were reported.
  GameServices later;
  later.initialize(GameServicesConfig{});
  // The loop below walks the first client's boards and would not notice an extra one in the
  // second, so the size is compared first.
  ASSERT_EQ(later.leaderboards().size(), 2u);
  for (const auto& kept : client.leaderboards()) {
    SCOPED_TRACE(kept.id);
    auto read = later.leaderboard(kept.id);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->best, kept.best);
    EXPECT_EQ(read->bestDate, kept.bestDate);
    EXPECT_EQ(read->last, kept.last);
    EXPECT_EQ(read->lastDate, kept.lastDate);
    EXPECT_EQ(read->submissions, kept.submissions);
  }
}

TEST_F(GameServicesTest, TheRecordReachesTheLeaderboardAsItWasSignExtendedTo64Bits) {
  struct Case {
    const char* name;
    std::int32_t record;
  };
  const Case cases[] = {
      {"a death with a record of 0 still submits 0", 0},
      {"-1 stays -1", -1},
      {"the lowest 32-bit record", std::numeric_limits<std::int32_t>::min()},
      {"the highest 32-bit record", std::numeric_limits<std::int32_t>::max()},
      {"an ordinary record", 1234},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own directory because a best only rises: in a shared file the record of
    // -1 would come after 0 and the best would stay 0. The submission count of 1 below confirms
    // that nothing carried over through the shared client.
    const std::string data = "data-" + std::to_string(++n);
    startMenu(data);
    // As the death sequence hands it over: the 32-bit record, widened by the call.
    PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, c.record);

    GameServices reader;
    reader.initialize(GameServicesConfig{});
    auto r = reader.leaderboard(GPGSIds::leaderboard_recorde);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->best, static_cast<std::int64_t>(c.record));
    EXPECT_EQ(r->last, static_cast<std::int64_t>(c.record));
    EXPECT_EQ(r->submissions, 1);

    // Looks at the file itself, past the reader's own conversion: the value must be a JSON
    // integer, not text or a fraction. Widened without its sign, -1 would appear here as
    // 4294967295.
    const auto file = nlohmann::json::parse(readBytes(dataFile(data)));
    const auto& best = file["leaderboards"][GPGSIds::leaderboard_recorde]["best"];
    ASSERT_TRUE(best.is_number_integer());
    EXPECT_EQ(best.get<std::int64_t>(), static_cast<std::int64_t>(c.record));
  }
}

TEST_F(GameServicesTest, ScoresBeyond32BitsSurviveTheFileExactly) {
  start();
  // The middle value is 9007199254740993, the first whole number a double cannot hold; on a path
  // through floating point it would come back as 9007199254740992. The two ends of the range catch
  // lost signs and overflow.
  const std::int64_t scores[] = {std::numeric_limits<std::int64_t>::min(), (std::int64_t{1} << 53) + 1,
                                 std::numeric_limits<std::int64_t>::max()};
  GameServices client;
  client.initialize(GameServicesConfig{});
  // One board per score, since a single board would keep just the highest of the three.
  for (std::int64_t s : scores) client.reportScore(s, "board-" + std::to_string(s), nullptr);
  GameServices reader;
  reader.initialize(GameServicesConfig{});
  for (std::int64_t s : scores) {
    SCOPED_TRACE(s);
    auto r = reader.leaderboard("board-" + std::to_string(s));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->best, s);
  }
}

TEST_F(GameServicesTest, TheWrapperConfiguresActivatesAndSignsInOnItsFirstFrame) {
  Runtime& rt = start();
  ASSERT_TRUE(rt.loadSceneFileNow(fixture("game_services_menu.json"))) << rt.lastError();
  GameServices& shared = GameServices::shared();
  EXPECT_FALSE(shared.initialized());  // creation alone does nothing
  EXPECT_EQ(GameServices::active(), nullptr);

  // The wrapper does its work in this frame: it configures the shared client, turns debug logging
  // on, makes the client the active platform and signs in. Code that needs the services has to run
  // a frame after loading the scene.
  rt.frame();
  EXPECT_TRUE(shared.initialized());
  EXPECT_TRUE(shared.debugLogging());
  EXPECT_EQ(GameServices::active(), &shared);
  EXPECT_TRUE(shared.authenticated());
  EXPECT_EQ(shared.playerName(), GameServices::kLocalPlayerName);
  EXPECT_EQ(shared.file(), dataFile());
  const GameServicesConfig& config = shared.config();
  EXPECT_FALSE(config.enableSavedGames || config.requestEmail || config.requestIdToken ||
               config.requestServerAuthCode || config.forceRefreshToken || config.hidePopups);
  EXPECT_TRUE(config.scopes.empty());
  // The client's own debug lines; the game itself says nothing of a sign-in.
  EXPECT_GT(linesStartingWith(GameServices::kLogPrefix), 0);
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
  EXPECT_EQ(Log::count(LogLevel::Warning), 0);
}

TEST_F(GameServicesTest, AFailedSignInIsLeftAlone) {
  // Has to come before startMenu(), because the sign-in is over by the time that returns.
  GameServices::shared().setSignInSucceeds(false);
  startMenu();
  EXPECT_FALSE(GameServices::shared().authenticated());
  EXPECT_EQ(GameServices::shared().playerName(), "");
  EXPECT_EQ(Log::count(LogLevel::Error), 0);
  EXPECT_EQ(Log::count(LogLevel::Warning), 0);
  // A score sent signed out is still kept on the device.
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 40);
  EXPECT_EQ(GameServices::shared().leaderboard(GPGSIds::leaderboard_recorde)->best, 40);
}

TEST_F(GameServicesTest, AddScoreToLeaderboardLogsItsLineThenReports) {
  startMenu();
  // Drops the lines of the first frame's start-up and sign-in, so that the counts below belong to
  // this one call.
  Log::clear();
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 7);
  EXPECT_EQ(linesEqualTo("Add to leaderboard"), 1);
  const long wrapperLine = firstLineWith("Add to leaderboard");
  const long clientLine = firstLineWith(std::string(GameServices::kLogPrefix) + "score 7");
  // firstLineWith gives -1 for a missing line, and -1 would pass or spoil the order check by
  // accident. This rules it out for the client's line, and the count above does so for the
  // wrapper's.
  ASSERT_GE(clientLine, 0);
  EXPECT_LT(wrapperLine, clientLine);
  EXPECT_EQ(GameServices::shared().leaderboard(GPGSIds::leaderboard_recorde)->best, 7);

  // With no active platform the line is still there and nothing else happens.
  GameServices::shared().shutdown();
  Log::clear();
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 9);
  EXPECT_EQ(linesEqualTo("Add to leaderboard"), 1);
  EXPECT_EQ(Log::count(LogLevel::Warning), 1);
  // Reads the file afresh because the shared client is shut down. 9 would have beaten 7, so a best
  // of 7 shows that the score was not stored.
  GameServices reader;
  reader.initialize(GameServicesConfig{});
  EXPECT_EQ(reader.leaderboard(GPGSIds::leaderboard_recorde)->best, 7);
}

TEST_F(GameServicesTest, TheMenuButtonLogsAndOpensTheLeaderboardEvenWhenSignInFailed) {
  GameServices::shared().setSignInSucceeds(false);
  Runtime& rt = startMenu();
  ASSERT_FALSE(GameServices::shared().authenticated());
  Log::clear();

  pointerDown(rt, kMouseFinger, kMenuButton);
  // No frame runs between the release and the checks: the click is handled, and the screen
  // created, inside the pointer calls.
  pointerUp(rt, kMouseFinger, kMenuButton);

  EXPECT_EQ(linesEqualTo("Show leaderboard"), 1);
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(GameServices::shared().screen(), screen());
  EXPECT_EQ(screen()->page(), GameServicesPage::Leaderboards);
  EXPECT_TRUE(screen()->playerLine().starts_with("Not signed in")) << screen()->playerLine();
}

TEST_F(GameServicesTest, TheScreenClosesByEscapeByItsCloseBoxAndByAClickLeavingTheTimeScaleAlone) {
  struct Way {
    const char* name;
    std::function<void(Runtime&)> close;
  };
  // Each way runs against a freshly loaded menu. An ASSERT inside one of these functions leaves
  // just that function, so the loop goes on to its own checks, which fail too if the screen stayed
  // open.
  const Way ways[] = {
      {"Escape",
       [](Runtime& rt) {
         rt.input().keyDown(Key::Escape);
         rt.frame();
         rt.input().keyUp(Key::Escape);
       }},
      {"the close box, pressed and released",
       [](Runtime& rt) {
         Object* close = rt.findPath(kClosePath);
         ASSERT_NE(close, nullptr);
         // Taken from the laid-out rectangle, so the press still lands on the box if the screen's
         // layout changes.
         const Vec2 centre = widgetRect(*close).centre();
         pointerDown(rt, kMouseFinger, centre);
         pointerUp(rt, kMouseFinger, centre);
         rt.frame();
       }},
      {"a script's click on Close",
       [](Runtime& rt) {
         Object* close = rt.findPath(kClosePath);
         ASSERT_NE(close, nullptr);
         ASSERT_NE(close->get<Button>(), nullptr);
         EXPECT_TRUE(close->get<Button>()->click());
         rt.frame();
       }},
  };
  // Neither 0 nor 1, so a screen that paused the game and one that put the scale back to normal on
  // closing would both be caught. 0.75 is exact in a float, which makes plain equality sound.
  constexpr float kScale = 0.75f;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Runtime& rt = startMenu();
    rt.time().setScale(kScale);
    Object* menuButton = rt.findPath("Canvas/Leaderboard");
    // Establishes that the button is what the pointer meets at this spot, so the different answer
    // once the screen is open is the screen's doing.
    ASSERT_EQ(pointerTarget(rt, kMenuButton), menuButton);

    PlayGamesScript::ShowLeaderBoardUI();
    rt.frame();
    ASSERT_NE(screenObject(), nullptr);
    EXPECT_EQ(rt.time().scale(), kScale);
    // Nothing under the screen can be pressed through it.
    EXPECT_TRUE(inSubtree(pointerTarget(rt, kMenuButton), *screenObject()));
    // A corner far from the menu button: the screen has to take presses over its whole area, not
    // just where its content lies.
    EXPECT_TRUE(inSubtree(pointerTarget(rt, {10, 10}), *screenObject()));

    way.close(rt);
    EXPECT_EQ(screenObject(), nullptr);
    EXPECT_EQ(GameServices::shared().screen(), nullptr);
    EXPECT_EQ(rt.time().scale(), kScale);
    EXPECT_EQ(pointerTarget(rt, kMenuButton), menuButton);

    // And it opens again.
    PlayGamesScript::ShowLeaderBoardUI();
    EXPECT_NE(screenObject(), nullptr);
    EXPECT_EQ(GameServices::shared().screen(), screen());
  }
}

TEST_F(GameServicesTest, OneScreenAtATimeSwitchingPages) {
  Runtime& rt = startMenu();
  PlayGamesScript::ShowLeaderBoardUI();
  PlayGamesScript::ShowLeaderBoardUI();
  rt.frame();
  int open = 0;
  // Counts over all objects, because a lookup by name returns a single object and would hide a
  // duplicate.
  for (auto& o : rt.objects()) open += o->name() == GameServicesScreen::kObjectName ? 1 : 0;
  EXPECT_EQ(open, 1);
  GameServicesScreen* first = screen();
  ASSERT_NE(first, nullptr);

  PlayGamesScript::ShowAchievementsUI();
  // The same component as before: asking for the other page changes the open screen instead of
  // closing it and building a new one.
  EXPECT_EQ(screen(), first);
  EXPECT_EQ(first->page(), GameServicesPage::Achievements);
  EXPECT_EQ(first->title(), "Achievements");
}

TEST_F(GameServicesTest, TheScreenListsTheLocalBestsWithDatesAndFollowsNewScores) {
  Runtime& rt = startMenu();
  Clock::fix(at("2026-03-04T05:06:07.0000000+01:00"));
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 10);
  Clock::fix(at("2026-03-05T20:45:00.0000000+01:00"));
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 5);
  PlayGamesScript::AddScoreToLeaderboard(kOtherBoard, 3);

  PlayGamesScript::ShowLeaderBoardUI();
  rt.frame();
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(screen()->title(), "Leaderboards");
  EXPECT_EQ(screen()->playerLine(), std::string("Signed in as ") + GameServices::kLocalPlayerName);
  // In identifier order: "CgkIo..." before "CgkIq...".
  const auto& rows = screen()->rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, kOtherBoard);
  EXPECT_EQ(rows[1].name, GPGSIds::leaderboard_recorde);
  EXPECT_EQ(rows[1].value, "10");
  // The date of the best score of 10, with the seconds cut off. The later 5 shows up in the count
  // of 2 and in lastWhen, but does not move this date.
  EXPECT_EQ(rows[1].when, "2026-03-04 05:06");
  EXPECT_EQ(rows[1].count, "2");
  EXPECT_EQ(rows[1].lastWhen, "2026-03-05 20:45");

  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 15);
  // The open screen follows the new score within the call, with no frame in between. The clock is
  // still fixed at 20:45 on 5 March, so that becomes the date of the new best.
  EXPECT_EQ(screen()->rows()[1].value, "15");
  EXPECT_EQ(screen()->rows()[1].when, "2026-03-05 20:45");

  PlayGamesScript::UnlockAchievement("CgkIachievement001");
  PlayGamesScript::IncrementAchievement("CgkIachievement002", 3);
  GameServices::shared().reportProgress("CgkIachievement002", 25.5, nullptr);
  PlayGamesScript::ShowAchievementsUI();
  const auto& achieved = screen()->rows();
  ASSERT_EQ(achieved.size(), 2u);
  EXPECT_EQ(achieved[0].value, "Unlocked");
  EXPECT_FLOAT_EQ(achieved[0].fill, 1.0f);
  // 25.5 is cut to a whole percent for the text, not rounded to 26, while the bar keeps the
  // fraction as 0.255. The 3 steps are shown as a count of their own and add nothing to the
  // percentage.
  EXPECT_EQ(achieved[1].value, "25%");
  EXPECT_FLOAT_EQ(achieved[1].fill, 0.255f);
  EXPECT_EQ(achieved[1].count, "3");
}

TEST_F(GameServicesTest, AchievementsOnlyGoForwardAndOutliveTheClient) {
  start();
  GameServices client;
  client.initialize(GameServicesConfig{});
  struct Step {
    const char* name;
    std::function<void(GameServices&, Outcome&)> call;
    double progress;
    std::int64_t steps;
  };
  // The steps build on one another on a single achievement. Progress and steps are separate
  // tallies: 3 and then 4 steps make 7 and leave the progress at 40. 250 is held to 100, and a
  // later 0 does not take the unlock back. A call that changes nothing still reports success.
  const Step steps[] = {
      {"progress 40", [](GameServices& c, Outcome& o) { c.reportProgress("a", 40, o.callback()); }, 40, 0},
      {"a lower progress changes nothing",
       [](GameServices& c, Outcome& o) { c.reportProgress("a", 20, o.callback()); }, 40, 0},
      {"3 steps", [](GameServices& c, Outcome& o) { c.incrementAchievement("a", 3, o.callback()); }, 40, 3},
      {"4 more", [](GameServices& c, Outcome& o) { c.incrementAchievement("a", 4, o.callback()); }, 40, 7},
      {"past 100 unlocks at 100",
       [](GameServices& c, Outcome& o) { c.reportProgress("a", 250, o.callback()); }, 100, 7},
      {"unlocked stays unlocked", [](GameServices& c, Outcome& o) { c.reportProgress("a", 0, o.callback()); }, 100, 7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Outcome outcome;
    s.call(client, outcome);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    auto a = client.achievement("a");
    ASSERT_TRUE(a.has_value());
    EXPECT_DOUBLE_EQ(a->progress, s.progress);
    EXPECT_EQ(a->steps, s.steps);
  }
  EXPECT_TRUE(client.achievement("a")->unlocked());

  GameServices reader;
  reader.initialize(GameServicesConfig{});
  auto a = reader.achievement("a");
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(a->unlocked());
  EXPECT_EQ(a->steps, 7);
}

TEST_F(GameServicesTest, RefusedRequestsReportFailureAndChangeNothing) {
  start();
  struct Case {
    const char* name;
    std::function<void(GameServices&, Outcome&)> call;
  };
  const Case cases[] = {
      {"a score for no leaderboard", [](GameServices& c, Outcome& o) { c.reportScore(5, "", o.callback()); }},
      {"progress for no achievement", [](GameServices& c, Outcome& o) { c.reportProgress("", 10, o.callback()); }},
      {"progress that is not a number",
       [](GameServices& c, Outcome& o) { c.reportProgress("a", std::nan(""), o.callback()); }},
      {"infinite progress",
       [](GameServices& c, Outcome& o) {
         c.reportProgress("a", std::numeric_limits<double>::infinity(), o.callback());
       }},
      {"no steps", [](GameServices& c, Outcome& o) { c.incrementAchievement("a", 0, o.callback()); }},
      {"negative steps", [](GameServices& c, Outcome& o) { c.incrementAchievement("a", -3, o.callback()); }},
      {"steps for no achievement", [](GameServices& c, Outcome& o) { c.incrementAchievement("", 2, o.callback()); }},
  };
  GameServices client;
  client.initialize(GameServicesConfig{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome;
    c.call(client, outcome);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(client.leaderboards().empty());
    EXPECT_TRUE(client.achievements().empty());
    // Checked after each case with one client throughout: neither initialising nor a refused
    // request creates the file, so its absence shows that nothing was written.
    EXPECT_FALSE(fs::exists(dataFile()));
  }

  // A client never initialised refuses everything, with a warning.
  GameServices idle;
  Log::clear();
  Outcome signIn, score;
  idle.authenticate(signIn.callback());
  idle.reportScore(5, GPGSIds::leaderboard_recorde, score.callback());
  idle.showLeaderboardUI();
  EXPECT_EQ(signIn.calls, 1);
  EXPECT_FALSE(signIn.success);
  EXPECT_EQ(score.calls, 1);
  EXPECT_FALSE(score.success);
  EXPECT_EQ(idle.screen(), nullptr);
  // Three requests, three warnings. showLeaderboardUI takes no callback, so its refusal shows just
  // here and in the missing screen.
  EXPECT_EQ(Log::count(LogLevel::Warning), 3);
  EXPECT_FALSE(fs::exists(dataFile()));
}

TEST_F(GameServicesTest, TheFileIsReplacedWholeOrNotAtAll) {
  start();
  GameServices client;
  client.initialize(GameServicesConfig{});
  client.reportScore(10, GPGSIds::leaderboard_recorde, nullptr);
  client.reportProgress("a", 50, nullptr);
  client.incrementAchievement("a", 2, nullptr);
  // After an ordinary write the directory holds the one file, so the temporary copy was renamed
  // and not left behind.
  EXPECT_EQ(namesIn(dataDir()), std::set<std::string>{GameServices::kFileName});
  const std::string before = readBytes(dataFile());

  // A crash between writing the new contents and the rename.
  fs::path stray;
  // The hook gets the path of the finished temporary file just before it would replace the real
  // one; returning false stops there. The path is kept so that the leftover can be examined.
  client.setBeforeReplaceHook([&](const fs::path& temporary) {
    stray = temporary;
    return false;
  });
  Outcome outcome;
  client.reportScore(99, GPGSIds::leaderboard_recorde, outcome.callback());
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(Log::count(LogLevel::Error), 1);
  EXPECT_EQ(readBytes(dataFile()), before);
  ASSERT_FALSE(stray.empty());
  // The temporary file lies beside the real one because a rename replaces a file in one step only
  // within one file system.
  EXPECT_EQ(stray.parent_path(), dataDir());
  EXPECT_TRUE(fs::exists(stray));
  EXPECT_TRUE(stray.filename().string().starts_with("."));  // never taken for a saved key

  // The next client finds the old contents and sweeps the leftover away.
  GameServices reader;
  // Initialising is what sweeps: the leftover holding 99 is deleted, not adopted, and the best
  // stays at the 10 that was last saved.
  reader.initialize(GameServicesConfig{});
  EXPECT_EQ(reader.leaderboard(GPGSIds::leaderboard_recorde)->best, 10);
  EXPECT_EQ(namesIn(dataDir()), std::set<std::string>{GameServices::kFileName});

  // Initialising again, as the next scene with the services does, keeps the
  // change in memory; it goes to the disk with the next write.
  client.initialize(GameServicesConfig{});
  // The failed write was reported as a failure, yet the score of 99 stayed in this client's
  // memory, and initialising again does not replace it with the older 10 from the file.
  EXPECT_EQ(client.leaderboard(GPGSIds::leaderboard_recorde)->best, 99);
  client.setBeforeReplaceHook({});
  Outcome next;
  // A score of 1 cannot become the best, but it still causes a write, and a write carries the
  // client's whole state, so the 99 reaches the disk with it.
  client.reportScore(1, GPGSIds::leaderboard_recorde, next.callback());
  EXPECT_TRUE(next.success);
  GameServices after;
  after.initialize(GameServicesConfig{});
  EXPECT_EQ(after.leaderboard(GPGSIds::leaderboard_recorde)->best, 99);
  EXPECT_EQ(namesIn(dataDir()), std::set<std::string>{GameServices::kFileName});
}

TEST_F(GameServicesTest, AnUnreadableFileIsSetAsideAndABadEntryLeftOut) {
  start();
  fs::create_directories(dataDir());
  const std::string garbage = "{\"leaderboards\": {";
  // The stream is a temporary, closed at the end of the statement, so the contents are on file
  // before the client opens it.
  std::ofstream(dataFile(), std::ios::binary) << garbage;

  GameServices client;
  client.initialize(GameServicesConfig{});
  EXPECT_EQ(Log::count(LogLevel::Error), 1);
  EXPECT_TRUE(client.leaderboards().empty());
  const fs::path aside = dataFile().string() + ".unreadable";
  EXPECT_EQ(readBytes(aside), garbage);
  // The bad file was moved, not copied, which leaves the name free for the next write.
  EXPECT_FALSE(fs::exists(dataFile()));
  client.reportScore(4, GPGSIds::leaderboard_recorde, nullptr);
  EXPECT_EQ(readBytes(aside), garbage);

  // A second bad file is kept beside the first, under the next number.
  std::ofstream(dataFile(), std::ios::binary | std::ios::trunc) << "[[[";
  {
    GameServices second;
    second.initialize(GameServicesConfig{});
  }
  EXPECT_EQ(readBytes(aside), garbage);
  EXPECT_EQ(readBytes(aside.string() + ".2"), "[[[");
  // Unlike the unfinished texts before it, this one opens with a complete JSON value; what follows
  // that value makes the file as a whole unreadable, and it is set aside as number 3.
  std::ofstream(dataFile(), std::ios::binary | std::ios::trunc) << "1 2";
  {
    GameServices third;
    third.initialize(GameServicesConfig{});
  }
  EXPECT_EQ(readBytes(aside.string() + ".3"), "1 2");
  // The first client still has its board in memory, so this write puts a readable file back for
  // the next part to edit.
  client.reportScore(4, GPGSIds::leaderboard_recorde, nullptr);

  // One entry of the wrong shape costs that entry only.
  Log::clear();
  auto file = nlohmann::json::parse(readBytes(dataFile()));
  // Text where a number is expected, in a file that is otherwise valid JSON. The reader logs one
  // error for it and still loads the good board with its best of 4.
  file["leaderboards"]["broken"] = {{"best", "lots"}};
  std::ofstream(dataFile(), std::ios::binary | std::ios::trunc) << file.dump();
  Log::clear();
  GameServices reader;
  reader.initialize(GameServicesConfig{});
  EXPECT_EQ(Log::count(LogLevel::Error), 1);
  EXPECT_FALSE(reader.leaderboard("broken").has_value());
  ASSERT_TRUE(reader.leaderboard(GPGSIds::leaderboard_recorde).has_value());
  EXPECT_EQ(reader.leaderboard(GPGSIds::leaderboard_recorde)->best, 4);
}

TEST_F(GameServicesTest, DebugLinesFollowTheSwitch) {
  start();
  GameServices client;
  client.initialize(GameServicesConfig{});
  // The final false shows that the switch also turns the lines off again after they were on, not
  // just that they start off. While on, the sign-in and the score give two prefixed lines between
  // them.
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    client.setDebugLogging(on);
    Log::clear();
    client.authenticate(nullptr);
    client.reportScore(1, GPGSIds::leaderboard_recorde, nullptr);
    for (const LogLine& l : Log::lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
    EXPECT_EQ(linesStartingWith(GameServices::kLogPrefix), on ? 2 : 0);
  }
}

TEST_F(GameServicesTest, TheScreenDrawsOverTheScene) {
  Runtime& rt = startMenu();
  PlayGamesScript::AddScoreToLeaderboard(GPGSIds::leaderboard_recorde, 321);
  std::string error;
  // Drawn before the screen opens, as the reference for comparing the same points afterwards.
  SurfacePtr plain = renderToSurface(rt, 1280, 720, &error);
  ASSERT_TRUE(plain) << error;
  PlayGamesScript::ShowLeaderBoardUI();
  rt.frame();
  SurfacePtr shown = renderToSurface(rt, 1280, 720, &error);
  ASSERT_TRUE(shown) << error;
  EXPECT_EQ(Log::count(LogLevel::Error), 0);

  auto pixel = [](SDL_Surface* s, int x, int y) {
    // Rows are stepped by pitch, not by width times 4, because a surface may pad its rows. Four
    // bytes per pixel are assumed, and the first three are compared.
    const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  // The veil darkens the menu around the card...
  const auto menu = pixel(plain.get(), 20, 20);
  const auto veiled = pixel(shown.get(), 20, 20);
  // The veiled pixel must have less than half the menu's value in the same channel: from 100 it
  // has to fall to 49 or lower.
  EXPECT_LT(veiled[2] * 2, menu[2]);
  // ...and the card covers the menu's button (a point of it clear of its caption).
  const auto button = pixel(plain.get(), 500, 330);
  const auto card = pixel(shown.get(), 500, 330);
  // Sums of the three channels, so their order does not matter. A button pixel adding up to 600
  // needs a card pixel below 200, too large a drop for the veil's halving alone to be the measure.
  EXPECT_LT(card[0] + card[1] + card[2], (button[0] + button[1] + button[2]) / 3);
}

}  // namespace
}  // namespace kage
