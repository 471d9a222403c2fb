// Bad input through the real binary, one row per kind of fault: at start
// the run stops with code 2 and one "kage:" line; bad saved data reads as
// the default with an error line and the run goes on; a scene change to bad
// data in the middle of a game leaves the game running. Never a signal,
// and never a hang: every run has a time limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/SavedKeys.h"

namespace kage {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kAssets = fs::path(KAGE_FIXTURES) / "bad_data";
constexpr auto kTimeLimit = std::chrono::seconds(20);

// A folder for one run, made on construction and removed with everything in it on destruction.
// Pass it by reference: a copy would hold the same path and remove the folder as soon as it went
// out of scope.
class Scratch {
 public:
  Scratch() {
    // The process id keeps test processes running side by side apart, and the counter keeps
    // folders within one process apart: the first two in process 4242 end in "-4242-1" and
    // "-4242-2".
    static int counter = 0;
    path_ = fs::temp_directory_path() / ("kage-bad-data-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // Process ids come round again, so a folder left by a run that was killed may already have
    // this name; its old files must not reach the new case.
    fs::remove_all(path_);
    fs::create_directories(path_ / "data");
  }
  ~Scratch() { fs::remove_all(path_); }
  fs::path operator/(const std::string& p) const { return path_ / p; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as "", so a missing stderr file counts as no lines, while a
// missing dump makes Json::parse throw and fails the test.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes by the string's length in binary mode, so NUL bytes inside the content reach the file
// unchanged.
void writeFile(const fs::path& file, const std::string& content) {
  std::ofstream out(file, std::ios::binary);
  out << content;
}

// A final newline adds no empty entry: "a\n" gives one line and "" gives none, but a blank line in
// the middle does count. The check for exactly one line rests on this.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

// How a run ended. A normal exit sets code and leaves signal at 0; a death by signal leaves code
// at -1. A run killed at the time limit has both hung and signal set, as SIGKILL is what ended it.
struct Ran {
  bool hung = false;
  int signal = 0;  // the signal that ended it, or 0
  int code = -1;
  std::string err;
};

// Runs the binary with `args` in `cwd`, stdout and stderr to files, with
// HOME and XDG_DATA_HOME as given ("" unsets them); killed at the time limit.
Ran runKage(const std::vector<std::string>& args, const Scratch& tmp, const char* home = nullptr) {
  const fs::path err = tmp / "stderr.txt";
  const pid_t child = ::fork();
  if (child == 0) {
    // Opened for both reading and writing because it serves as stdin and as stdout; what the game
    // prints to stdout is dropped, and stderr alone is kept.
    const int devnull = ::open("/dev/null", O_RDWR);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(devnull, 0);
    ::dup2(devnull, 1);
    ::dup2(errFd, 2);
    // With a null home the child inherits both variables as they are. Otherwise XDG_DATA_HOME goes
    // too, so that it cannot supply the folder that the case means to be absent.
    if (home) {
      if (*home) ::setenv("HOME", home, 1); else ::unsetenv("HOME");
      ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // execv wants pointers to writable characters, ended by a null pointer. They point into binary
    // and copies, so both strings and vector must stay alive and unchanged until the call.
    std::vector<char*> argv;
    std::string binary = KAGE_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  Ran r;
  // The steady clock does not jump when the machine's time is set, so the limit holds whatever
  // happens to the wall clock.
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  for (;;) {
    // WNOHANG makes waitpid return 0 while the child still runs. Asking before looking at the
    // deadline means a child that has just ended counts as ended, not as hung.
    if (::waitpid(child, &status, WNOHANG) == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      r.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One of these two holds for a child that has been waited for. Code 127 means that execv itself
  // failed and the game did not start.
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
  // Read after the child has been reaped, so its last line is already in the file.
  r.err = readFile(err);
  return r;
}

// The arguments shared by most cases. Callers append further options such as --script or --dump at
// the end.
std::vector<std::string> headless(const Scratch& tmp, const std::string& scene, int frames = 1) {
  return {"--headless", "--frames", std::to_string(frames), "--data-dir", (tmp / "data").string(), "--assets",
          kAssets.string(), "--scene-file", scene};
}

std::string sceneFile(const char* name) { return (kAssets / "scenes" / name).string(); }

// Builds the text with loops, so the depth costs no stack here. nested(2) gives {"objects":
// [{"children": [{"children": []}]}]}; each step adds an object and an array, hence two levels of
// JSON nesting.
std::string nested(int depth) {
  std::string s = "{\"objects\": [";
  for (int i = 0; i < depth; ++i) s += "{\"children\": [";
  for (int i = 0; i < depth; ++i) s += "]}";
  return s + "]}";
}

TEST(BadData, AtStartEachFaultStopsWithOneLineAndCodeTwo) {
  struct Case {
    const char* fault;
    // Writes what the case needs into the scratch folder; returns the
    // arguments.
    std::function<std::vector<std::string>(const Scratch&)> args;
    // Pieces that must all occur in the one error line; their order is not checked.
    std::vector<std::string> says;
    const char* home = nullptr;  // set: HOME as given ("" unset), XDG_DATA_HOME unset
  };
  const Case cases[] = {
      {"a number too large for a double in a scene", [](auto& t) { return headless(t, sceneFile("overflow.json")); },
       {"overflow.json: malformed JSON", "1e999"}},
      {"the same in a template", [](auto& t) { return headless(t, sceneFile("template_overflow.json")); },
       {"Overflow.json: malformed JSON"}},
      {"the same in a script",
       [](auto& t) {
         auto a = headless(t, sceneFile("start.json"));
         a.insert(a.end(), {"--script", (kAssets / "script_overflow.json").string()});
         return a;
       },
       {"script_overflow.json: malformed JSON"}},
      {"a template name longer than a file name",
       [](auto& t) {
         // 300 characters is over the 255 bytes that common file systems allow for a name. The
         // expected pieces show the name's start and a closing "...", so the message has to
         // shorten it.
         writeFile(t / "long.json", "{\"objects\": [{\"template\": \"" + std::string(300, 't') + "\"}]}");
         return headless(t, (t / "long.json").string());
       },
       {"long.json: no template \"tttt", "...\""}},
      {"a sound clip name longer than a file name",
       [](auto& t) {
         writeFile(t / "clip.json", "{\"objects\": [{\"name\": \"Speaker\", \"components\": [{\"type\": \"AudioSource\", "
                                    "\"clip\": \"" + std::string(300, 'c') + "\"}]}]}");
         return headless(t, (t / "clip.json").string());
       },
       {"clip.json: object \"Speaker\": component \"AudioSource\": field \"clip\""}},
      {"a sound clip file that is a FIFO",
       [](auto& t) {
         // This case needs an assets folder of its own to hold the FIFO, so it spells out the
         // arguments instead of using headless(), which passes kAssets. Opening a FIFO to read
         // normally blocks until a writer comes, which would show up here as a hang.
         fs::create_directories(t / "assets/sounds");
         // EXPECT, because ASSERT returns without a value and this lambda must return the
         // arguments.
         EXPECT_EQ(::mkfifo((t / "assets/sounds/Hum.json").c_str(), 0644), 0);
         writeFile(t / "hum.json", "{\"objects\": [{\"name\": \"Speaker\", \"components\": [{\"type\": \"AudioSource\", "
                                   "\"clip\": \"Hum\"}]}]}");
         return std::vector<std::string>{"--headless", "--frames", "1", "--data-dir", (t / "data").string(), "--assets",
                                         (t / "assets").string(), "--scene-file", (t / "hum.json").string()};
       },
       {"Hum.json: is not a regular file"}},
      {"a --scene name longer than a file name",
       [](auto& t) {
         return std::vector<std::string>{"--headless", "--frames", "1", "--data-dir", (t / "data").string(),
                                         "--assets", kAssets.string(), "--scene", std::string(300, 's')};
       },
       {"no such scene"}},
      {"--script naming a folder",
       [](auto& t) {
         auto a = headless(t, sceneFile("start.json"));
         a.insert(a.end(), {"--script", (t / "data").string()});
         return a;
       },
       {"is a folder"}},
      {"a template that copies itself", [](auto& t) { return headless(t, sceneFile("self_copy.json")); },
       {"the templates copy each other: \"Mirror\" -> \"Mirror\""}},
      {"two templates that copy each other", [](auto& t) { return headless(t, sceneFile("mutual_copy.json")); },
       {"\"Ping\" -> \"Pong\" -> \"Ping\""}},
      {"children nested 100,000 deep",
       [](auto& t) {
         // Far past the limit of 256 named in the message. A parser that recursed all the way down
         // could exhaust its stack and die by a signal instead of exiting with code 2.
         writeFile(t / "deep.json", nested(100000));
         return headless(t, (t / "deep.json").string());
       },
       {"deep.json: malformed JSON at byte", "nested deeper than 256"}},
      {"a position too large for a float", [](auto& t) { return headless(t, sceneFile("huge_position.json")); },
       {"object \"Crate\": field \"position\": the number 1e+39 is too large"}},
      {"a box size too large for a float", [](auto& t) { return headless(t, sceneFile("huge_box.json")); },
       {"component \"BoxCollider\": field \"size\": the number 1e+39 is too large"}},
      {"a finite gravity out of range", [](auto& t) { return headless(t, sceneFile("huge_gravity.json")); },
       {"\"gravity\": the number 3e+38 is outside the field's range"}},
      {"a finite mass out of range", [](auto& t) { return headless(t, sceneFile("huge_mass.json")); },
       {"component \"Body\": field \"mass\": the number 3e+38 is outside"}},
      {"a layer number that does not fit", [](auto& t) { return headless(t, sceneFile("layer_overflow.json")); },
       {"field \"layer\": no layer 4294967297"}},
      {"a scene file over 16 MiB",
       [](auto& t) {
         // 17 << 20 is 17,825,792 spaces, past the limit of 16,777,216 bytes. Spaces are valid
         // between JSON tokens, so size is the sole fault.
         writeFile(t / "big.json", "{\"objects\": []" + std::string(17 << 20, ' ') + "}");
         return headless(t, (t / "big.json").string());
       },
       {"big.json: is larger than 16777216 bytes"}},
      {"junk after a NUL byte", [](auto& t) {
         // The length is given because a plain literal would end at the NUL and leave a valid
         // file. The object takes 15 bytes, the NUL is byte 16 counted from 1, as the message
         // says, and "junk" brings the total to 20.
         writeFile(t / "nul.json", std::string("{\"objects\": []}\0junk", 20));
         return headless(t, (t / "nul.json").string());
       },
       {"nul.json: malformed JSON at byte 16: a NUL byte"}},
      {"no home and no --data-dir",
       [](auto&) {
         return std::vector<std::string>{"--headless", "--frames", "1", "--assets", kAssets.string(), "--scene-file",
                                         sceneFile("start.json")};
       },
       {"no folder for saved data", "--data-dir"}, ""},
      {"a relative home and no --data-dir",
       [](auto&) {
         return std::vector<std::string>{"--headless", "--frames", "1", "--assets", kAssets.string(), "--scene-file",
                                         sceneFile("start.json")};
       },
       {"no folder for saved data"}, "relative/home"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Made anew for each row, so no file or FIFO from one case is seen by the next.
    Scratch tmp;
    // c.args(tmp) writes the case's files while the arguments are evaluated, before the child is
    // started.
    Ran r = runKage(c.args(tmp), tmp, c.home);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.code, 2);
    auto lines = linesOf(r.err);
    // ASSERT, since lines[0] is read below. It leaves the whole test, so the rows after a failing
    // one do not run.
    ASSERT_EQ(lines.size(), 1u) << r.err;
    // Searching backwards from position 0 can match there alone, which makes this a test for how
    // the line starts.
    EXPECT_EQ(lines[0].rfind("kage: ", 0), 0u) << lines[0];
    EXPECT_LT(lines[0].size(), 600u) << "quotes too much of the bad value";
    for (auto& part : c.says) EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0];
  }
}

// The key's file holds what a careless or hostile hand put there; the game
// reads the default (0 coins), logs an error naming the key and runs on.
TEST(BadData, BadSavedDataReadsAsTheDefaultWithAnErrorLine) {
  struct Case {
    const char* fault;
    std::function<void(const fs::path& data)> write;
    std::string says;
  };
  // The key serves as the file's name inside the data folder. The lambdas capture this string by
  // reference, so it must outlive the table.
  const std::string coins = kCoinsKey;
  const Case cases[] = {
      {"a value nested 100,000 deep",
       [&](auto& d) { writeFile(d / coins, std::string(100000, '[') + std::string(100000, ']')); },
       "SaveStore: could not read \"Moedas\""},
      {"a list nested deeper than 256 in a small file",
       [&](auto& d) { writeFile(d / coins, std::string(300, '[') + std::string(300, ']')); },
       "nested deeper than 256"},
      {"a value followed by a NUL and junk",
       [&](auto& d) { writeFile(d / coins, std::string("\xEF\xBB\xBF" "12\0junk", 10)); }, "a NUL byte"},
      {"a value followed by junk", [&](auto& d) { writeFile(d / coins, "12 13"); }, "could not read \"Moedas\""},
      {"a FIFO", [&](auto& d) { ASSERT_EQ(::mkfifo((d / coins).c_str(), 0644), 0); }, "is not a regular file"},
      {"a link to /dev/zero", [&](auto& d) { fs::create_symlink("/dev/zero", d / coins); }, "is not a regular file"},
      {"a game-services record that is a FIFO",
       [&](auto& d) {
         // A good coins value, so that the record below is the one bad file. The literal is split
         // because a hex escape takes every hex digit that follows: unsplit, the 0 would become
         // part of \xBF.
         writeFile(d / coins, "\xEF\xBB\xBF" "0");
         // A failed ASSERT here leaves just the lambda; the run below still starts, and the
         // missing error line then fails the case as well.
         ASSERT_EQ(::mkfifo((d / "gameservices.json").c_str(), 0644), 0);
       },
       "gameservices.json is not a file"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.fault);
    Scratch tmp;
    c.write(tmp / "data");
    auto args = headless(tmp, sceneFile("saved.json"), 2);
    args.insert(args.end(), {"--dump", (tmp / "dump.json").string()});
    Ran r = runKage(args, tmp);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.signal, 0);
    // Stops before the dump is read, as a run that failed may not have written one.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("[error] "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    Json end = Json::parse(readFile(tmp / "dump.json"))["dumps"].back();
    // Without this flag a dump that lacks the GameManager object or its component would pass with
    // the coins unchecked.
    bool found = false;
    for (auto& o : end["objects"])
      if (o["path"] == "GameManager")
        for (auto& comp : o["components"])
          if (comp["type"] == "gameManager") {
            found = true;
            EXPECT_EQ(comp["fields"]["QuantidadeCoins"], 0);
          }
    EXPECT_TRUE(found);
  }
}

// A button whose scene change meets bad data: the game stays in its scene,
// running, with the reason in the log.
TEST(BadData, ASceneChangeToBadDataMidGameKeepsTheRunningScene) {
  Scratch tmp;
  auto args = headless(tmp, sceneFile("start.json"), 6);
  // The script drives the click during the run, and the dump shows the state afterwards.
  args.insert(args.end(), {"--script", (kAssets / "click_back.json").string(), "--dump", (tmp / "dump.json").string()});
  Ran r = runKage(args, tmp);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.signal, 0);
  ASSERT_EQ(r.code, 0) << r.err;
  Json end = Json::parse(readFile(tmp / "dump.json"))["dumps"].back();
  EXPECT_EQ(end["scene"], "start");
  // All six frames asked for were reached, so the game kept running after the refused change.
  EXPECT_EQ(end["frame"], 6);
  bool logged = false;
  // One matching entry is enough. The reason is looked for in the dump's log, together with its
  // level, rather than in stderr.
  for (auto& l : end["log"])
    logged |= l["level"] == "error" && l["text"].get<std::string>().find("overflow.json: malformed JSON") != std::string::npos;
  EXPECT_TRUE(logged) << end["log"].dump();
}

}  // namespace
}  // namespace kage
