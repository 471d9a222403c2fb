// The headless driver: the command line, the script player and the dump, in
// process on small scenes built in the test, and through the real `kage`
// binary on tests/fixtures/headless_scene.json.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Dump.h"
#include "core/Fields.h"
#include "app/Headless.h"
#include "core/Log.h"
#include "core/Runtime.h"
#include "app/Script.h"
#include "game/SavedKeys.h"
#include "services/RewardedVideo.h"

namespace kage {

// A button that counts its clicks and can refuse them, as a widget does when
// it is not interactable.
class HeadlessButton : public Component, public Clickable {
  // Defined at kage namespace scope, outside the anonymous namespace, along with its registration;
  // the tests below add it to objects by type.
  KAGE_COMPONENT(HeadlessButton)
 public:
  static void describe(Fields<HeadlessButton>& f) {
    f.field("interactable", &HeadlessButton::interactable).state("clicks", &HeadlessButton::clicks);
  }
  bool interactable = true;
  int clicks = 0;
  // Returns whether the click was taken. A false answer leaves the count alone and makes the
  // script player log "the button refused the click" as a warning, which
  // ClicksReachShownButtonsOnly looks for.
  bool click() override {
    if (!interactable) return false;
    ++clicks;
    return true;
  }
};
KAGE_REGISTER(HeadlessButton)

// Notes the wall clock every frame.
class HeadlessClockProbe : public Component {
  KAGE_COMPONENT(HeadlessClockProbe)
 public:
  static void describe(Fields<HeadlessClockProbe>&) {}
  // Grows by one entry per frame, so its size tells how many frames the run played and entry i
  // belongs to frame i + 1.
  std::vector<DateTime> seen;
  void onFrame() override { seen.push_back(Clock::now()); }
};
KAGE_REGISTER(HeadlessClockProbe)

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The two paths below are built from this one. Globals of one source file are initialised in the
// order they are defined, so this must stay first.
const fs::path kFixtures = KAGE_FIXTURES;
const fs::path kScene = kFixtures / "headless_scene.json";
const fs::path kScript = kFixtures / "headless_script.json";

// A fresh folder under the system's temporary directory, removed at the end.
class TempDir {
 public:
  // mkdtemp writes the chosen name over the six X's in the buffer it is given, so the pattern has
  // to be a string of our own, and path_ is taken from it after the call. If that fails the
  // constructor throws and no destructor runs, so nothing is deleted.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kage-headless-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  // The error_code form of remove_all reports through ec instead of throwing, as an exception
  // leaving a destructor would end the test program. A folder that can't be removed is left
  // behind.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Joins the names and does not touch the disk; tests use it for files that must be missing as
  // well.
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Makes the parent folders first, so a test can write "assets/scenes/build.json" into an empty
// folder in one call. Binary mode keeps the bytes as given, which the byte-order mark and raw data
// tests depend on.
void writeFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// A missing or empty file gives an empty string. A dump that was not written therefore shows up as
// a parse error in the test that reads it.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A newline ends a line rather than starting another: "a\n" gives one line, and empty text gives
// none. The checks for exactly one line of error output count on this.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

// ---- The binary ------------------------------------------------------------

struct Ran {
  // Stays -1 unless the command exited normally, so it can't be mistaken for one of the exit codes
  // 0, 1 and 2 that the tests expect.
  int code = -1;
  std::string out;
  std::string err;
};

// Wraps an argument for the shell. Inside single quotes the shell leaves everything as it is
// except the quote itself, so each quote closes the string, adds an escaped quote and opens it
// again: it's becomes 'it'\''s'.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char ch : arg) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return q + "'";
}

// Runs the binary through the shell and waits for it. Both output streams go to files in tmp,
// which the next run with the same folder overwrites, so they are read into the result before
// returning. Input comes from /dev/null so that the program can't wait on a terminal.
Ran runKage(const std::vector<std::string>& args, const TempDir& tmp) {
  std::string command = quoted(KAGE_BINARY);
  for (auto& a : args) command += " " + quoted(a);
  fs::path out = tmp / "stdout.txt", err = tmp / "stderr.txt";
  command += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
  int status = std::system(command.c_str());
  Ran r;
  // std::system returns a wait status, not the exit code: the code is packed inside it and is
  // meaningful after a normal exit, hence the check before unpacking.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(out);
  r.err = readFile(err);
  return r;
}

// Returns a pointer into the given dump, or nullptr when no object has that path. The dump must
// outlive the pointer and stay unchanged, so pass a named value and not a temporary. It must have
// an "objects" key, as [] on a const Json does not add a missing one.
const Json* objectNamed(const Json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}

// Gives a null Json when the object has no such component or the component no such field, so a
// comparison with the expected value fails in the test instead of throwing. With two components of
// one type, the first one answers.
Json fieldOf(const Json& object, const std::string& type, const std::string& field) {
  for (auto& c : object["components"])
    if (c["type"] == type) return c["fields"].value(field, Json());
  return Json();
}

// The level must match exactly and the text may sit anywhere in the message. A negative frame
// accepts an entry from any frame.
bool logHas(const Json& dump, const std::string& level, const std::string& text, long frame) {
  for (auto& l : dump["log"])
    if (l["level"] == level && l["text"].get<std::string>().find(text) != std::string::npos &&
        (frame < 0 || l["frame"] == frame))
      return true;
  return false;
}

TEST(HeadlessRun, ScriptedRunDumpsWhatEachFrameDid) {
  TempDir tmp;
  fs::path data = tmp / "data", dumpFile = tmp / "out.json";
  // The literal is split because a hex escape takes in as many hex digits as follow: in "\xBF12"
  // the digits of the coin count would become part of the escape.
  writeFile(data / kCoinsKey, "\xEF\xBB\xBF" "12");
  // The length is given because the second byte is NUL; built from the bare literal, the string
  // would stop after one byte.
  writeFile(data / "blob", std::string("\xFF\x00\x01", 3));
  // The scene comes from --scene-file, so this folder can be empty, but it has to exist: a missing
  // assets folder stops the run with code 2.
  fs::create_directories(tmp / "assets");

  Ran r = runKage({"--headless", "--scene-file", kScene.string(), "--script", kScript.string(), "--frames", "120",
                   "--dump", dumpFile.string(), "--data-dir", data.string(), "--assets", (tmp / "assets").string(),
                   "--seed", "7"},
                  tmp);
  ASSERT_EQ(r.code, 0) << r.err;
  Json file = Json::parse(readFile(dumpFile));
  const Json& dumps = file["dumps"];
  // Two dump steps ran and the end dump follows them. The step labelled "too-late" waits for frame
  // 200 of a 120-frame run and adds nothing here; it appears as a warning in the log instead.
  ASSERT_EQ(dumps.size(), 3u) << file.dump(1);

  struct Expected {
    const char* label;
    long frame;
    bool jumpDown;
    std::vector<std::string> keys;
    std::vector<std::string> buttons;
  };
  const Expected expected[] = {
      {"pressed", 20, true, {"Z"}, {"Jump"}},  // the hidden Crouch drives nothing
      {"released", 31, false, {}, {}},         // released at 0.5 s of game time: frame 30
      {"end", 120, false, {}, {}},
  };
  // The dumps are in the order they were taken, so they are matched with the table by index. The
  // size check above must stay an ASSERT, or a short list would be read past its end.
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Json& d = dumps[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(d["label"], e.label);
    EXPECT_EQ(d["frame"], e.frame);
    // With no --dt given a frame lasts 1/60 s, so the dump at frame 20 reads 0.3333 s and the one
    // at frame 31 reads 0.5167 s.
    EXPECT_NEAR(d["time"].get<double>(), e.frame / 60.0, 1e-9);
    EXPECT_EQ(d["scene"], "headless_scene");
    EXPECT_EQ(d["timeScale"], 1.0);
    const Json* jump = objectNamed(d, "Controls/Jump");
    const Json* crouch = objectNamed(d, "Controls/Crouch");
    // Stops the test here when either object is missing, since both pointers are dereferenced
    // below.
    ASSERT_TRUE(jump && crouch);
    EXPECT_EQ(fieldOf(*jump, "OnScreenControl", "down"), e.jumpDown);
    EXPECT_EQ(fieldOf(*jump, "OnScreenControl", "button"), "Jump");
    EXPECT_EQ(fieldOf(*crouch, "OnScreenControl", "down"), true);  // pressed by name though hidden
    EXPECT_EQ((*crouch)["active"], false);
    EXPECT_EQ((*crouch)["shown"], false);
    EXPECT_EQ((*jump)["shown"], true);
    EXPECT_EQ(d["input"]["keysHeld"], Json(e.keys));
    EXPECT_EQ(d["input"]["buttonsHeld"], Json(e.buttons));
    EXPECT_EQ(d["files"][kCoinsKey], "\xEF\xBB\xBF" "12");
    // Bytes that are not valid UTF-8 can't be a JSON string, so the file is dumped as an object
    // holding base64. FF 00 01 splits into the six-bit groups 63, 48, 0 and 1, which are the
    // characters "/wAB".
    EXPECT_EQ(d["files"]["blob"], Json({{"base64", "/wAB"}}));
  }

  // The body falls, and keeps falling.
  double lastY = 5;
  // Each height has to be strictly below the one in the snapshot before it, and the first below 5.
  // The snapshots are at frames 20, 31 and 120, so this covers the whole run and not just its end.
  for (auto& d : dumps) {
    const Json* faller = objectNamed(d, "Faller");
    ASSERT_TRUE(faller);
    double y = (*faller)["position"][1].get<double>();
    EXPECT_LT(y, lastY) << d["label"];
    lastY = y;
    ASSERT_TRUE(faller->contains("velocity"));
    EXPECT_LT((*faller)["velocity"][1].get<double>(), 0);
    // An object without a velocity has no such key at all, rather than a zero, so a reader must
    // test for the key first.
    EXPECT_FALSE(objectNamed(d, "Controls")->contains("velocity"));
  }

  // Missing targets are logged at their frame and the run goes on.
  const Json& end = dumps[2];
  EXPECT_TRUE(logHas(end, "error", "\"Nowhere/Button\"): no object at that path", 40)) << end["log"].dump();
  EXPECT_TRUE(logHas(end, "error", "\"Controls/Jump\" has no button", 40));
  EXPECT_TRUE(logHas(end, "error", "no on-screen control named \"NoSuchControl\"", 41));
  EXPECT_TRUE(logHas(end, "warning", "step 11 (frame 200, dump \"too-late\") did not run", -1));
  EXPECT_FALSE(logHas(dumps[0], "error", "Nowhere", -1));  // the log of a snapshot stops at its frame
}

// Checks the length of a run through both options and both spellings, "--name value" and
// "--name=value". With no script there is one dump, the end one, whose frame and time show how far
// the run went.
TEST(HeadlessRun, FrameCountAndDurationComeFromTheCommandLine) {
  struct Case {
    std::vector<std::string> args;
    long frames;
    double time;
  };
  // A length in seconds is rounded up to whole frames: 0.25 s at 0.1 s a frame is 2.5 frames, so 3
  // are played and game time ends at 0.3 s, past what was asked. Seven frames of 0.05 s end at
  // 0.35 s.
  const Case cases[] = {
      {{"--frames", "0"}, 0, 0},  // the scene as loaded
      {{"--frames", "7", "--dt", "0.05"}, 7, 0.35},
      {{"--seconds", "0.3", "--dt", "0.1"}, 3, 0.3},
      {{"--seconds=0.25", "--dt=0.1"}, 3, 0.3},
  };
  for (auto& c : cases) {
    // A new folder for each case, so the data folder is really missing when the binary starts and
    // the last check proves that this run made it.
    TempDir tmp;
    std::vector<std::string> args = {"--headless", "--scene-file", kScene.string(), "--dump", (tmp / "d.json").string(),
                                     "--data-dir", (tmp / "data").string(), "--assets", tmp.path().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Ran r = runKage(args, tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    Json d = Json::parse(readFile(tmp / "d.json"))["dumps"];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["label"], "end");
    EXPECT_EQ(d[0]["frame"], c.frames) << c.args[0];
    EXPECT_NEAR(d[0]["time"].get<double>(), c.time, 1e-9);
    EXPECT_TRUE(fs::is_directory(tmp / "data"));  // made when missing
  }
}

// The build list names "splash" before "menu", so a run without --scene has to load splash. Each
// scene holds an object of its own, which shows that the file's contents were loaded and not just
// its name reported.
TEST(HeadlessRun, StartsAtTheFirstSceneOfTheBuildListUnlessOneIsNamed) {
  TempDir tmp;
  writeFile(tmp / "assets/scenes/build.json", R"(["splash", "menu"])");
  writeFile(tmp / "assets/scenes/splash.json", R"({"objects": [{"name": "Logo"}]})");
  writeFile(tmp / "assets/scenes/menu.json", R"({"objects": [{"name": "Title"}]})");
  struct Case {
    std::vector<std::string> args;
    const char* scene;
    const char* object;
  };
  const Case cases[] = {{{}, "splash", "Logo"}, {{"--scene", "menu"}, "menu", "Title"}};
  for (auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "2", "--dump", (tmp / "d.json").string(),
                                     "--data-dir", (tmp / "data").string(), "--assets", (tmp / "assets").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Ran r = runKage(args, tmp);
    ASSERT_EQ(r.code, 0) << r.err;
    Json end = Json::parse(readFile(tmp / "d.json"))["dumps"][0];
    EXPECT_EQ(end["scene"], c.scene);
    EXPECT_TRUE(objectNamed(end, c.object)) << c.scene;
  }
}

// Each case runs the real binary with one mistake and checks the whole contract: exit code 2,
// nothing on standard output, and a single line on standard error that starts with "kage: " and
// names the problem.
TEST(HeadlessRun, BadCommandLinesStopWithOneLineAndCodeTwo) {
  TempDir tmp;
  // The list is cut off after the comma, so it fails as JSON before any step is looked at; the
  // next two files are good JSON that fails as a script.
  writeFile(tmp / "malformed.json", R"([{"frame": 1, "keyDown": "Z"},)");
  writeFile(tmp / "unknown-step.json", R"([{"frame": 1, "keyDown": "Z"}, {"frame": 2, "jump": true}])");
  writeFile(tmp / "unknown-key.json", R"([{"frame": 1, "keyDown": "Q"}])");
  writeFile(tmp / "dumping.json", R"([{"frame": 1, "dump": "x"}])");
  // An assets folder that exists but lists no scenes. It lets the last steps of start-up be
  // reached, and gives the "empty build list" case its error.
  writeFile(tmp / "empty-assets/scenes/build.json", "[]");
  const std::string scene = kScene.string(), data = (tmp / "data").string();
  const std::string assets = (tmp / "empty-assets").string();
  // Puts the arguments that are valid in every headless case in front, so that the one mistake
  // under test is what stops the run. The two cases that need a window or a missing assets folder
  // spell out their own arguments.
  auto headless = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"--headless", "--data-dir", data, "--assets", assets};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  };
  // Several cases name no scene although the build list is empty, yet expect their own message and
  // not "no scene to start". Options are therefore checked before a start scene is looked for, and
  // moving that check would change which line is printed.
  const Case cases[] = {
      {"unknown option", headless({"--frames", "1", "--bogus"}), "unknown option --bogus"},
      {"stray argument", headless({"--frames", "1", "extra"}), "unexpected argument \"extra\""},
      {"missing value", headless({"--scene-file", scene, "--frames"}), "--frames needs a value N"},
      {"bad number", headless({"--scene-file", scene, "--frames", "ten"}), "--frames: expected a whole number"},
      {"zero dt", headless({"--scene-file", scene, "--frames", "1", "--dt", "0"}), "--dt: expected"},
      {"dt beyond the clamp", headless({"--scene-file", scene, "--frames", "1", "--dt", "0.5"}), "at most 0.1"},
      {"bad seed", headless({"--scene-file", scene, "--frames", "1", "--seed", "-3"}), "--seed"},
      {"bad clock", headless({"--scene-file", scene, "--frames", "1", "--clock", "noon"}), "--clock"},
      {"twice", headless({"--frames", "1", "--frames", "2"}), "--frames is given twice"},
      {"endless seconds", headless({"--seconds", "1e300"}), "more than 100000000 frames"},
      {"frames and seconds", headless({"--frames", "1", "--seconds", "1"}), "cannot go together"},
      {"no length", headless({"--scene-file", scene}), "--frames N or --seconds S"},
      {"two scenes", headless({"--frames", "1", "--scene", "a", "--scene-file", scene}), "cannot go together"},
      {"headless option in a window", {"--frames", "10"}, "--frames needs --headless"},
      {"window option headless", headless({"--frames", "1", "--fullscreen"}), "--fullscreen is for the window"},
      {"bad video outcome", headless({"--frames", "1", "--ads", "sometimes"}),
       "--ads: expected finished, skipped, failed or unready, got \"sometimes\""},
      {"bad reachability address", headless({"--frames", "1", "--reachability-url", "example.org"}),
       "--reachability-url: expected an http:// or https:// address"},
      {"missing scene file", headless({"--scene-file", (tmp / "nope.json").string(), "--frames", "1"}),
       "no such file"},
      {"missing scene", headless({"--scene", "nope", "--frames", "1"}), "no such scene"},
      {"bad scene data", headless({"--scene-file", (kFixtures / "headless_bad_scene.json").string(), "--frames", "1"}),
       "NoSuchComponent"},
      {"empty build list", headless({"--frames", "1"}), "no scene to start"},
      {"missing assets", {"--headless", "--frames", "1", "--data-dir", data, "--assets", (tmp / "none").string()},
       "no assets folder"},
      {"missing script", headless({"--scene-file", scene, "--frames", "1", "--script", (tmp / "x.json").string()}),
       "x.json: no such file"},
      {"malformed script", headless({"--scene-file", scene, "--frames", "1", "--script", (tmp / "malformed.json").string()}),
       "malformed.json: malformed JSON at byte"},
      {"unknown step", headless({"--scene-file", scene, "--frames", "1", "--script", (tmp / "unknown-step.json").string()}),
       "unknown-step.json: step 2: unknown key \"jump\""},
      {"unknown key", headless({"--scene-file", scene, "--frames", "1", "--script", (tmp / "unknown-key.json").string()}),
       "step 1: unknown key \"Q\""},
      {"dump step without --dump",
       headless({"--scene-file", scene, "--frames", "1", "--script", (tmp / "dumping.json").string()}),
       "no --dump FILE is given"},
      {"unwritable dump", headless({"--scene-file", scene, "--frames", "1", "--dump", (tmp / "no/dir/d.json").string()}),
       "--dump: cannot write"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ran r = runKage(c.args, tmp);
    EXPECT_EQ(r.code, 2);
    auto lines = linesOf(r.err);
    // An ASSERT, because the next lines read lines[0], which does not exist when nothing was
    // printed. It ends the whole test, so later cases are not tried.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    // rfind with position 0 can match at the very start and nowhere else, which makes it a prefix
    // test.
    EXPECT_EQ(lines[0].rfind("kage: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    EXPECT_EQ(r.out, "");
  }
}

// A value of the wrong type anywhere in scene data, a template or a script
// stops the run as other bad data does: code 2 and one line naming the
// file, the object and the field (tests/fixtures/wrong_types/, which is
// also the assets folder its templates come from).
TEST(HeadlessRun, WrongTypesInDataStopWithOneLineAndCodeTwo) {
  TempDir tmp;
  const fs::path dir = kFixtures / "wrong_types";
  struct Case {
    const char* scene;
    const char* script;  // nullptr: none
    // Every part has to be in the message: usually the place of the value, then how the value
    // found there is described.
    std::vector<std::string> says;
  };
  // An object whose name can't be read is called "Object" in the message, under its parent's path
  // if it has one, as in "Shrine/Object". A bad value inside a template is blamed on the
  // template's file, while a bad override of a template is blamed on the scene that holds it. The
  // script cases use good.json so that the scene can't be what fails.
  const Case cases[] = {
      {"name_number.json", nullptr, {"name_number.json: object \"Object\": field \"name\": ", "the number 5"}},
      {"name_null.json", nullptr, {"name_null.json: object \"Object\": field \"name\": ", "null"}},
      {"name_list.json", nullptr, {"name_list.json: object \"Object\": field \"name\": ", "a list"}},
      {"child_name_object.json", nullptr, {"object \"Shrine/Object\": field \"name\": "}},
      {"tag_number.json", nullptr, {"tag_number.json: object \"Lantern\": field \"tag\": ", "the number 7"}},
      {"active_text.json", nullptr, {"object \"Lantern\": field \"active\": "}},
      {"template_name.json", nullptr, {"NamedByNumber.json: object \"Object\": field \"name\": "}},
      {"template_tag.json", nullptr, {"TaggedByList.json: object \"Lantern\": field \"tag\": ", "a list"}},
      {"template_component.json", nullptr,
       {"SizedByText.json: object \"Lantern\": component \"BoxCollider\": field \"size\": "}},
      {"override_name.json", nullptr, {"override_name.json: object \"Lantern\": field \"name\": ", "false"}},
      {"override_position.json", nullptr, {"override_position.json: object \"Lantern\": field \"position\": "}},
      {"good.json", "script_key_list.json", {"script_key_list.json: step 1: \"keyDown\"", "a list"}},
      {"good.json", "script_frame_text.json", {"script_frame_text.json: step 1: \"frame\"", "the text \"1\""}},
      {"good.json", "script_time_null.json", {"script_time_null.json: step 1: \"time\"", "null"}},
  };
  for (auto& c : cases) {
    // The script pointer is tested before it is used, as making a std::string from nullptr is
    // undefined.
    SCOPED_TRACE(std::string(c.scene) + (c.script ? std::string(" with ") + c.script : ""));
    std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", (tmp / "data").string(),
                                     "--assets", dir.string(), "--scene-file", (dir / c.scene).string()};
    if (c.script) args.insert(args.end(), {"--script", (dir / c.script).string()});
    Ran r = runKage(args, tmp);
    EXPECT_EQ(r.code, 2);
    auto lines = linesOf(r.err);
    EXPECT_EQ(lines.size(), 1u) << r.err;
    // Goes on to the next case instead of ending the test, so one run shows every case that fails;
    // lines[0] below needs the one line to be there.
    if (lines.size() != 1) continue;
    EXPECT_EQ(lines[0].rfind("kage: ", 0), 0u) << lines[0];
    for (auto& part : c.says) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
    EXPECT_EQ(r.out, "");
  }
}

// Takes one picture from a step at frame 2 and one from --screenshot after frame 3, at different
// paths so that neither can stand in for the other.
TEST(HeadlessRun, ScreenshotsComeFromScriptStepsAndAfterTheLastFrame) {
  TempDir tmp;
  fs::path step = tmp / "step.png", last = tmp / "last.png";
  // The outer braces are the list of steps and the inner ones the pairs of a single step, giving
  // [{"frame": 2, "screenshot": "..."}]. Building it with Json also escapes the path properly.
  writeFile(tmp / "shots.json", Json::array({{{"frame", 2}, {"screenshot", step.string()}}}).dump());
  Ran r = runKage({"--headless", "--scene-file", kScene.string(), "--frames", "3", "--script",
                   (tmp / "shots.json").string(), "--screenshot", last.string(), "--data-dir",
                   (tmp / "data").string(), "--assets", tmp.path().string()},
                  tmp);
  ASSERT_EQ(r.code, 0) << r.err;
  // The first eight bytes of a PNG file are a fixed signature. A picture that was not written
  // reads as an empty string, which fails the comparison without throwing.
  for (auto& file : {step, last}) EXPECT_EQ(readFile(file).substr(0, 8), "\x89PNG\r\n\x1A\n") << file;
}

// A bad path for --dump stops the program with code 2, but a bad path for --screenshot gives code
// 1 after the frames have been played, with the dump still written.
TEST(HeadlessRun, AScreenshotThatCannotBeWrittenFailsTheRunWithCodeOne) {
  TempDir tmp;
  fs::path shot = tmp / "no-such-dir" / "last.png";
  Ran r = runKage({"--headless", "--scene-file", kScene.string(), "--frames", "3", "--screenshot", shot.string(),
                   "--dump", (tmp / "d.json").string(), "--data-dir", (tmp / "data").string(), "--assets",
                   tmp.path().string()},
                  tmp);
  EXPECT_EQ(r.code, 1);
  int mentions = 0;
  // The comparison adds 1 for a line that names the file and 0 otherwise, so this counts lines.
  // Exactly one means the failure is reported, and not once more by another layer.
  for (auto& l : linesOf(r.err)) mentions += l.find("last.png") != std::string::npos;
  EXPECT_EQ(mentions, 1) << r.err;
  // The dump is still written, and says why.
  Json end = Json::parse(readFile(tmp / "d.json"))["dumps"].back();
  // The end dump is taken after the screenshot was tried; taken earlier, its log could not hold
  // the error that the next line looks for at frame 3, the last frame.
  EXPECT_EQ(end["label"], "end");
  EXPECT_TRUE(logHas(end, "error", "--screenshot: cannot write the screenshot", 3));
}

TEST(HeadlessRun, HelpListsEveryOption) {
  TempDir tmp;
  Ran r = runKage({"--help"}, tmp);
  EXPECT_EQ(r.code, 0);
  // The space after the name matters: without it "--scene" would be found inside "--scene-file"
  // and pass even if its own line were gone. The two spaces in front tie the match to the indented
  // list of options.
  for (const char* option : {"--headless", "--scene", "--scene-file", "--frames", "--seconds", "--dt", "--seed",
                             "--data-dir", "--assets", "--script", "--dump", "--screenshot", "--clock", "--fullscreen",
                             "--reachability-url", "--ads", "--verbose"})
    EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos) << option;
}

// ---- The command line, in process --------------------------------------------

TEST(HeadlessCommandLine, ReadsEveryOption) {
  // The seed is the largest 64-bit unsigned number, 2^64 - 1. Reading it through a signed integer
  // or a double would overflow or lose its last digits.
  CommandLine c = parseCommandLine({"--headless", "--scene", "game", "--frames=90", "--dt", "0.02", "--seed",
                                    "18446744073709551615", "--data-dir", "d", "--assets", "a", "--script", "s.json",
                                    "--dump", "o.json", "--screenshot", "p.png", "--clock", "2026-01-02T10:00:00+01:00"});
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(c.scene, "game");
  EXPECT_EQ(c.frameCount(), 90);
  EXPECT_DOUBLE_EQ(c.dt, 0.02);
  EXPECT_EQ(c.seed, 18446744073709551615ull);
  EXPECT_EQ(c.dataDir, "d");
  EXPECT_EQ(c.assets, "a");
  EXPECT_EQ(c.script, "s.json");
  EXPECT_EQ(c.dump, "o.json");
  EXPECT_EQ(c.screenshot, "p.png");
  ASSERT_TRUE(c.clock);
  // The offset stays +01:00 as it was given; the instant is not turned into UTC. The fraction is
  // written with seven digits even when it is zero.
  EXPECT_EQ(c.clock->roundTrip(), "2026-01-02T10:00:00.0000000+01:00");
  EXPECT_TRUE(c.reachabilityUrl.empty()) << "the default address";
  // The mode when --ads is absent. None of the four words tried below selects it.
  EXPECT_EQ(c.ads, RewardedVideo::Mode::StandIn);

  // The network settings go with a window and with a headless run alike.
  for (bool headless : {false, true}) {
    std::vector<std::string> args = {"--reachability-url", "http://127.0.0.1:8080/ping", "--ads", "skipped"};
    // A headless run has to be given a length, so --frames comes along with --headless; in a
    // window the same option would be refused.
    if (headless) args.insert(args.end(), {"--headless", "--frames", "1"});
    CommandLine n = parseCommandLine(args);
    EXPECT_EQ(n.reachabilityUrl, "http://127.0.0.1:8080/ping");
    EXPECT_EQ(n.ads, RewardedVideo::Mode::Skipped);
  }
  const std::pair<const char*, RewardedVideo::Mode> outcomes[] = {{"finished", RewardedVideo::Mode::Finished},
                                                                  {"skipped", RewardedVideo::Mode::Skipped},
                                                                  {"failed", RewardedVideo::Mode::Failed},
                                                                  {"unready", RewardedVideo::Mode::Unready}};
  for (auto [text, mode] : outcomes) EXPECT_EQ(parseCommandLine({"--ads", text}).ads, mode) << text;

  CommandLine w = parseCommandLine({"--fullscreen", "--scene-file", "x.json"});
  EXPECT_FALSE(w.headless);
  EXPECT_TRUE(w.fullscreen);
  EXPECT_EQ(w.sceneFile, "x.json");
  // The frame length has its default even for a window, where no --dt was given.
  EXPECT_DOUBLE_EQ(w.dt, 1.0 / 60.0);
}

// Any part of a frame costs a whole one: 0.31 s at 0.1 s is 3.1 frames and gives 4, and 0.001 s at
// 1/60 s is 0.06 of a frame and gives 1. An exact multiple must not gain a frame from rounding, so
// 0.3 s at 0.1 s stays at 3, and zero seconds is zero frames.
TEST(HeadlessCommandLine, SecondsAreCoveredByWholeFrames) {
  struct Case {
    double seconds, dt;
    long frames;
  };
  const Case cases[] = {{0, 0.1, 0}, {0.3, 0.1, 3}, {0.31, 0.1, 4}, {1, 1.0 / 60, 60}, {0.001, 1.0 / 60, 1}};
  for (auto& c : cases) {
    // The fields are set directly, so this tests frameCount alone without the parser's limits on
    // dt and seconds.
    CommandLine line;
    line.seconds = c.seconds;
    line.dt = c.dt;
    EXPECT_EQ(line.frameCount(), c.frames) << c.seconds << " s of " << c.dt;
  }
}

// ---- The script, in process ----------------------------------------------------

TEST(HeadlessScript, ReadsEveryAction) {
  // One step for each action, some placed by frame and some by time. The last has a "comment" key
  // beside its action, which must be accepted and ignored.
  auto steps = parseScript(Json::parse(R"([
    {"frame": 3, "keyDown": "Down"}, {"time": 0.25, "keyUp": "Down"}, {"frame": 4, "press": "Jump"},
    {"frame": 5, "release": "Jump"}, {"frame": 6, "click": "Canvas/Play"}, {"frame": 7, "dump": "a"},
    {"time": 1, "screenshot": "x.png", "comment": "why"}])"));
  ASSERT_EQ(steps.size(), 7u);
  using A = ScriptStep::Action;
  // In the order of the steps above, as they are compared by index.
  const A actions[] = {A::KeyDown, A::KeyUp, A::Press, A::Release, A::Click, A::Dump, A::Screenshot};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Steps are numbered from 1, the way messages name them, so the step at index 0 is "step 1".
    EXPECT_EQ(steps[i].number, static_cast<int>(i + 1));
    EXPECT_EQ(steps[i].action, actions[i]);
  }
  EXPECT_EQ(steps[0].key, Key::Down);
  EXPECT_EQ(steps[0].frame, 3);
  // A step holds either a frame or a time and the other one stays empty; that is how the player
  // can tell which of the two to wait for.
  EXPECT_FALSE(steps[0].time);
  EXPECT_EQ(steps[1].time, 0.25);
  EXPECT_FALSE(steps[1].frame);
  EXPECT_EQ(steps[4].target, "Canvas/Play");
  EXPECT_EQ(steps[6].target, "x.png");
  // This text is the start of the log messages about a step, so changing its form also breaks the
  // tests that search the log for it.
  EXPECT_EQ(steps[4].describe(), "step 5 (frame 6, click \"Canvas/Play\")");
  EXPECT_EQ(steps[1].describe(), "step 2 (time 0.25, keyUp \"Down\")");
}

TEST(HeadlessScript, RejectsBadStepsNamingThem) {
  struct Case {
    const char* script;
    const char* says;
  };
  // Frames count from 1 while times may start at 0. Labels must be unique within a script, and
  // "end" is refused because the dump after the last frame carries that label.
  const Case cases[] = {
      {R"({"frame": 1})", "a script is a list of steps"},
      {R"([3])", "step 1: a step is an object"},
      {R"([{"frame": 1, "keyDown": "Z"}, {"keyDown": "Z"}])", "step 2: no \"frame\" or \"time\""},
      {R"([{"frame": 1, "time": 1, "keyDown": "Z"}])", "step 1: give \"frame\" or \"time\", not both"},
      {R"([{"frame": 0, "keyDown": "Z"}])", "step 1: \"frame\" must be a whole frame number from 1"},
      {R"([{"frame": -2, "keyDown": "Z"}])", "\"frame\" must be a whole frame number"},
      {R"([{"frame": 1.5, "keyDown": "Z"}])", "\"frame\" must be a whole frame number"},
      {R"([{"frame": "1", "keyDown": "Z"}])", "\"frame\" must be a whole frame number"},
      {R"([{"time": -0.1, "keyDown": "Z"}])", "\"time\" must be 0 or more seconds"},
      {R"([{"time": "soon", "keyDown": "Z"}])", "\"time\" must be 0 or more seconds"},
      {R"([{"frame": 1}])", "step 1: nothing to do"},
      {R"([{"frame": 1, "keyDown": "Z", "keyUp": "Z"}])", "one action per step"},
      {R"([{"frame": 1, "tap": "Z"}])", "step 1: unknown key \"tap\""},
      {R"([{"frame": 1, "keyDown": "q"}])", "step 1: unknown key \"q\" (keys: Z, X"},
      {R"([{"frame": 1, "keyDown": 5}])", "\"keyDown\" needs a non-empty text"},
      {R"([{"frame": 1, "press": ""}])", "\"press\" needs a non-empty text"},
      {R"([{"frame": 1, "dump": "end"}])", "the label \"end\" is kept"},
      {R"([{"frame": 1, "dump": "a"}, {"frame": 2, "dump": "a"}])", "step 2: the label \"a\" is already used by step 1"},
  };
  for (auto& c : cases) {
    try {
      parseScript(Json::parse(c.script));
      // Reached when no exception came. It records the failure and lets the loop go on to the
      // remaining scripts.
      ADD_FAILURE() << c.script << " was accepted";
    } catch (const ScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.script << "\n  said: " << e.what();
    }
  }
}

class HeadlessPlay : public ::testing::Test {
 protected:
  HeadlessPlay() {
    // The log is shared by the whole process. It is emptied here so that the Log::contains checks
    // can't be satisfied by a message from an earlier test.
    Log::clear();
    Log::setEcho(false);
  }
  ~HeadlessPlay() override {
    // Echo and the clock are process-wide too. A test that gives its run a clock leaves it moved,
    // and later tests would read that time if it were not put back.
    Log::setEcho(true);
    Clock::reset();
  }
  // The object and the button it drives get the same name, so a test can press "Jump" and ask the
  // input for "Jump". The runtime owns the object, and the reference returned is good as long as
  // that object is.
  OnScreenControl& control(const char* name, bool shown = true) {
    Object& o = rt.createObject(name);
    auto& c = o.add<OnScreenControl>();
    c.button = name;
    o.setActive(shown);
    return c;
  }
  HeadlessButton& button(const char* name, bool shown = true, bool interactable = true) {
    Object& o = rt.createObject(name);
    auto& b = o.add<HeadlessButton>();
    b.interactable = interactable;
    o.setActive(shown);
    return b;
  }
  static std::vector<ScriptStep> script(const char* text) { return parseScript(Json::parse(text)); }

  TempDir tmp;
  // Declared after tmp because it is built from its path. Members are destroyed in reverse order,
  // so the runtime is gone before its folder is removed.
  Runtime rt{{tmp.path(), tmp / "data"}};
};

TEST_F(HeadlessPlay, StepsRunInTheInputPhaseOfTheirFrameBeforeInputLatches) {
  OnScreenControl& jump = control("Jump");
  // Constructing the player ties it to the runtime: the loop below calls nothing but rt.frame(),
  // and the steps still run.
  ScriptPlayer player(rt, script(R"([{"frame": 3, "keyDown": "Z"}, {"frame": 3, "press": "Jump"},
                                     {"frame": 4, "keyUp": "Z"}, {"frame": 6, "release": "Jump"}])"));
  // The first call of rt.frame() is frame 1, so f is the frame number that the steps name. The key
  // goes down at 3 and up at 4, so it is held for frame 3 alone. The button is released at 6 and
  // is held for frames 3, 4 and 5. A step that ran after input latched would show up one frame
  // late.
  for (long f = 1; f <= 6; ++f) {
    rt.frame();
    SCOPED_TRACE(f);
    EXPECT_EQ(rt.input().keyPressed(Key::Z), f == 3);
    EXPECT_EQ(rt.input().keyHeld(Key::Z), f == 3);
    EXPECT_EQ(rt.input().buttonPressed("Jump"), f == 3);
    EXPECT_EQ(rt.input().buttonHeld("Jump"), f >= 3 && f < 6);
    EXPECT_EQ(jump.down(), f >= 3 && f < 6);
  }
  EXPECT_TRUE(player.pending().empty());
}

TEST_F(HeadlessPlay, TimeStepsWaitForGameTime) {
  OnScreenControl& jump = control("Jump");
  rt.time().setScale(0.5f);
  ScriptPlayer player(rt, script(R"([{"time": 0.5, "press": "Jump"}])"));
  // At half speed a frame of 1/60 s adds 1/120 s of game time. After these 59 frames it stands at
  // about 0.492 s, and the 60th brings it to 0.5 s and runs the step in that same frame, so time
  // moves on before the steps are looked at.
  for (int f = 1; f < 60; ++f) rt.frame(1.0 / 60);
  EXPECT_FALSE(jump.down()) << "0.5 s of game time at half speed takes 60 frames";
  rt.frame(1.0 / 60);
  EXPECT_TRUE(jump.down());

  rt.time().setScale(0);
  ScriptPlayer paused(rt, script(R"([{"time": 10, "press": "Jump"}])"));
  // That is 100 s of real time, ten times what the step asks for, with game time standing still.
  for (int f = 0; f < 1000; ++f) rt.frame(0.1);
  EXPECT_EQ(paused.pending().size(), 1u) << "paused game time never reaches the step";
}

TEST_F(HeadlessPlay, PressFindsHiddenControlsByNameAndMissingOnesAreLogged) {
  OnScreenControl& crouch = control("Crouch", false);
  ScriptPlayer player(rt, script(R"([{"frame": 1, "press": "Crouch"}, {"frame": 2, "press": "Shuriken"},
                                     {"frame": 3, "release": "Crouch"}])"));
  rt.frame();
  EXPECT_TRUE(crouch.down());
  EXPECT_FALSE(rt.input().buttonHeld("Crouch")) << "a hidden control drives nothing";
  rt.frame();
  // The missing control is logged with the description of its step and the script goes on; the
  // release in frame 3 below proves that.
  EXPECT_TRUE(Log::contains(LogLevel::Error, "step 2 (frame 2, press \"Shuriken\"): no on-screen control named"));
  rt.frame();
  EXPECT_FALSE(crouch.down());
}

TEST_F(HeadlessPlay, ClicksReachShownButtonsOnly) {
  HeadlessButton& play = button("Play");
  HeadlessButton& hidden = button("Hidden", false);
  HeadlessButton& locked = button("Locked", true, false);
  Object& canvas = rt.createObject("Canvas");
  Object& nested = rt.createObject("Shop", &canvas);
  auto& buy = nested.add<HeadlessButton>();
  // All seven clicks fall in frame 1 and run in order. Two clicks on one button in the same frame
  // both count, and a click that fails does not stop the ones after it.
  ScriptPlayer player(rt, script(R"([{"frame": 1, "click": "Play"}, {"frame": 1, "click": "Play"},
    {"frame": 1, "click": "Canvas/Shop"}, {"frame": 1, "click": "Hidden"}, {"frame": 1, "click": "Locked"},
    {"frame": 1, "click": "Canvas"}, {"frame": 1, "click": "Canvas/Nope"}])"));
  rt.frame();
  EXPECT_EQ(play.clicks, 2);
  EXPECT_EQ(buy.clicks, 1);
  EXPECT_EQ(hidden.clicks, 0);
  EXPECT_EQ(locked.clicks, 0);
  // A hidden button is an error and its click() is not counted, while one that refuses is a
  // warning: the first points to a wrong script, the second is an answer the button itself gave.
  EXPECT_TRUE(Log::contains(LogLevel::Error, "click \"Hidden\"): the button is hidden"));
  EXPECT_TRUE(Log::contains(LogLevel::Warning, "click \"Locked\"): the button refused the click"));
  EXPECT_TRUE(Log::contains(LogLevel::Error, "click \"Canvas\"): \"Canvas\" has no button"));
  EXPECT_TRUE(Log::contains(LogLevel::Error, "click \"Canvas/Nope\"): no object at that path"));
}

TEST_F(HeadlessPlay, CapturesAreHandedBackAfterTheirFrame) {
  ScriptPlayer player(rt, script(R"([{"frame": 2, "screenshot": "a.png"}, {"frame": 2, "dump": "two"},
                                     {"frame": 4, "dump": "four"}])"));
  rt.frame();
  EXPECT_TRUE(player.takeCaptures().empty());
  rt.frame();
  // Taking the captures also empties the player's list, so a caller has to take them after each
  // frame and keep what it gets. Those of one frame come in script order, whatever their kind.
  auto two = player.takeCaptures();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].target, "a.png");
  EXPECT_EQ(two[1].target, "two");
  EXPECT_TRUE(player.takeCaptures().empty()) << "each capture is handed back once";
  ASSERT_EQ(player.pending().size(), 1u);
  EXPECT_EQ(player.pending()[0].target, "four");
}

TEST_F(HeadlessPlay, PlayTakesSnapshotsAtTheEndOfTheirFrameAndMovesTheClock) {
  Object& probe = rt.createObject("Probe");
  auto& clock = probe.add<HeadlessClockProbe>();
  // The snapshot of frame 2 must show what frame 2 did: the object it
  // removed is gone from it.
  Object& doomed = rt.createObject("Doomed");
  // The phase callback runs every frame, and the frame check makes it use the object once: after
  // frame 2 the reference must not be touched again. The removal comes in the input phase, so a
  // snapshot taken at that point, rather than at the end of the frame, could still show the
  // object.
  rt.onPhase(Runtime::Phase::Input, [&] {
    if (rt.time().frame() == 2) rt.remove(doomed);
  });
  HeadlessRun run;
  // The third step waits for frame 9 and the run ends at 4, which is what leads to the warning
  // checked below.
  run.frames = 4;
  run.dt = 0.05;
  run.dumpEnd = true;
  run.clock = DateTime::parseRoundTrip("2026-03-01T12:00:00+00:00");
  run.script = script(R"([{"frame": 1, "dump": "one"}, {"frame": 2, "dump": "two"}, {"frame": 9, "keyDown": "Z"}])");
  HeadlessResult result = playHeadless(rt, run);
  // A step that did not run is a warning in the log and does not fail the run.
  EXPECT_FALSE(result.failed);
  // Kept in a local value because objectNamed hands out pointers into the dump it is given.
  Json dumps = result.dumps;
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0]["label"], "one");
  EXPECT_EQ(dumps[1]["label"], "two");
  EXPECT_EQ(dumps[2]["label"], "end");
  EXPECT_EQ(dumps[2]["frame"], 4);
  EXPECT_TRUE(objectNamed(dumps[0], "Doomed"));
  EXPECT_FALSE(objectNamed(dumps[1], "Doomed"));
  EXPECT_TRUE(logHas(dumps[2], "warning", "step 3 (frame 9, keyDown \"Z\") did not run: the run ended at frame 4", -1));

  // Frame 1 reads the given instant; each later frame, dt more.
  ASSERT_EQ(clock.seen.size(), 4u);
  // Frame i + 1 reads i steps of 0.05 s after the start, so the fourth and last entry is 0.15 s
  // later. The ASSERT above makes sure that a missing frame is seen as such and not as a shorter
  // list that happens to match.
  for (std::size_t i = 0; i < clock.seen.size(); ++i)
    EXPECT_NEAR((clock.seen[i] - *run.clock).totalSeconds(), 0.05 * static_cast<double>(i), 1e-6) << i;
}

// ---- The dump, in process ------------------------------------------------------

TEST(HeadlessDump, Utf8IsCheckedStrictly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xEF\xBB\xBF" "12", true},            // the save store's byte-order mark
      {"Moedas \xC3\xA9 \xE2\x82\xAC \xF0\x9F\xA5\xB7", true},  // é € 🥷
      {"\xFF", false},
      {"\xC3", false},                        // cut short
      {"\xC0\xAF", false},                    // overlong "/"
      {"\xE0\x80\xAF", false},                // overlong, three bytes
      {"\xED\xA0\x80", false},                // a surrogate
      {"\xF4\x90\x80\x80", false},            // above U+10FFFF
      {"\xC3\x28", false},                    // bad continuation
      {std::string("a\0b", 3), true},         // NUL is a character
  };
  // The bytes are shown as base64 when a case fails, since several of them are not valid text and
  // nlohmann's JSON throws when it has to write such a string.
  for (auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << Json(base64(c.bytes));
}

TEST(HeadlessDump, Base64FollowsTheStandard) {
  // Every three bytes become four characters and the rest is padded to four: one byte left over
  // gives "==", two give "=", none gives no padding.
  const std::pair<const char*, const char*> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (auto& [in, out] : cases) EXPECT_EQ(base64(in), out) << in;
  // Covers the "/" character and a NUL byte at the end, which must be encoded and not taken for
  // the end of the string. FF FE 00 splits into 63, 63, 56 and 0, which gives "//4A".
  EXPECT_EQ(base64(std::string("\xFF\xFE\x00", 3)), "//4A");
}

TEST(HeadlessDump, FilesAreTextOrBase64BySubPath) {
  TempDir tmp;
  writeFile(tmp / kRecordKey, "\xEF\xBB\xBF" "40");
  writeFile(tmp / "leaderboard/best.json", "{\"score\":40}");
  // 0x89 can't begin a UTF-8 character, so this file has to come out as base64 though most of its
  // other bytes are plain ASCII.
  writeFile(tmp / "raw", std::string("\x89PNG\r\n\x1A\n", 8));
  Json files = filesSnapshot(tmp.path());
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files[kRecordKey], "\xEF\xBB\xBF" "40");
  EXPECT_EQ(files["leaderboard/best.json"], "{\"score\":40}");
  EXPECT_EQ(files["raw"], decltype(files)({{"base64", "iVBORw0KGgo="}}));
  // A folder that does not exist gives an empty object, not null and not an error.
  EXPECT_EQ(filesSnapshot(tmp / "missing"), decltype(filesSnapshot(tmp.path()))::object());
}

TEST_F(HeadlessPlay, ObjectsShowTheirPlaceStateAndFields) {
  Object& panel = rt.createObject("Panel");
  panel.setPosition({1, 2, 3});
  panel.setTag("Menu");
  Object& child = rt.createObject("Jump", &panel);
  // Relative to the panel at (1, 2, 3), so the dump must show (1.5, 2, 3): positions are written
  // in world space.
  child.setLocalPosition({0.5f, 0, 0});
  auto& c = child.add<OnScreenControl>();
  c.button = "Jump";
  // Pressed while the panel is still shown. Hiding the panel afterwards does not clear the
  // control's down state, which the dump below shows as true.
  c.press();
  panel.setActive(false);

  Json d = snapshot(rt, "here");
  EXPECT_EQ(d["label"], "here");
  // No frame has been played yet, so the count is 0; the first call of rt.frame() makes it 1.
  EXPECT_EQ(d["frame"], 0);
  const Json* j = objectNamed(d, "Panel/Jump");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["name"], "Jump");
  EXPECT_EQ((*j)["tag"], "Untagged");
  EXPECT_EQ((*j)["layer"], "Default");
  EXPECT_EQ((*j)["active"], true);
  EXPECT_EQ((*j)["shown"], false);  // under a hidden parent
  EXPECT_EQ((*j)["position"], Json({1.5, 2.0, 3.0}));
  EXPECT_EQ((*j)["rotation"], 0.0);
  EXPECT_FALSE(j->contains("velocity"));
  // Compares the whole list, so a new described field on OnScreenControl has to be added here as
  // well.
  EXPECT_EQ((*j)["components"], Json::parse(R"([{"type": "OnScreenControl", "fields": {"button": "Jump", "down": true}}])"));
  EXPECT_EQ((*objectNamed(d, "Panel"))["tag"], "Menu");
  EXPECT_EQ((*objectNamed(d, "Panel"))["active"], false);
}

TEST_F(HeadlessPlay, TheDumpFileHoldsEverySnapshot) {
  DumpJson dumps = DumpJson::array({snapshot(rt, "a"), snapshot(rt, "b")});
  std::string error;
  // The error text is filled in by the call itself, which is why it can be printed when the call
  // fails.
  ASSERT_TRUE(writeDumpFile(tmp / "d.json", dumps, &error)) << error;
  // Read back in the order written: the snapshot keys lead with the label.
  std::string text = readFile(tmp / "d.json");
  EXPECT_EQ(DumpJson::parse(text), DumpJson({{"dumps", dumps}}));
  EXPECT_LT(text.find("\"label\""), text.find("\"objects\""));
  // The writer does not make missing folders, unlike the data folder of a run; it returns false
  // and says why in error.
  EXPECT_FALSE(writeDumpFile(tmp / "no/such/dir/d.json", dumps, &error));
  EXPECT_NE(error.find("cannot write the dump"), std::string::npos);
}

}  // namespace
}  // namespace kage
