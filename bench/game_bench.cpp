// The whole game, headless: the game scene under autoplay for 600 s of game
// time (36,000 frames of 1/60 s, seed 1, no sound device, no render), and
// the start of a process up to its first frame.
//
//   BM_GameAutoplay      us/frame of the whole frame, the autoplay's share
//                        (its looking and choosing, timed inside it) and the
//                        rest, and how much faster than real time the game
//                        runs without the autoplay's share
//   BM_GamePeakMemory    the peak resident memory of `kage --headless` over
//                        the same 600 s, as the system counts it
//   BM_StartUp/...       a fresh process of this benchmark, from main() to
//                        the end of the first frame of a scene: an empty
//                        scene, the game scene, and the splash scene when the
//                        build list has one; "cold" with an empty clip cache
//                        (the first start), "warm" with the cache the cold
//                        start left
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "audio/Audio.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Runtime.h"
#include "services/SaveStore.h"
#include "tools/Autoplay.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGameSeconds = 600;
constexpr double kFrame = 1.0 / 60;
constexpr const char* kStartUpChild = "--start-up-child";

Clock::time_point g_processStart;

fs::path scratch(const std::string& what) {
  fs::path dir = fs::temp_directory_path() / ("kage-game-bench-" + std::to_string(::getpid()) + "-" + what);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs a program to its end; its peak resident memory in KiB, or -1.
long runChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, std::string* out) {
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFd[1]);
  if (rc != 0) {
    close(pipeFd[0]);
    return -1;
  }
  char buffer[256];
  ssize_t n;
  while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0)
    if (out) out->append(buffer, static_cast<std::size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// ---- The game under autoplay ---------------------------------------------------

void BM_GameAutoplay(benchmark::State& state) {
  const long frames = static_cast<long>(kGameSeconds / kFrame + 0.5);
  double wall = 0, autoplay = 0;
  double distance = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kage::Log::setEcho(false);
    fs::path data = scratch("data");
    kage::SaveStore::setDirectory(data.string());
    kage::Random::seed(1);
    auto rt = std::make_unique<kage::Runtime>(kage::Runtime::Options{KAGE_SOURCE_ASSETS, data, true, false});
    if (!rt->loadSceneNow("game")) {
      state.SkipWithError(rt->lastError().c_str());
      return;
    }
    kage::HeadlessRun run;
    run.frames = frames;
    run.dt = kFrame;
    kage::Autoplay::costSeconds = 0;
    state.ResumeTiming();
    auto began = Clock::now();
    kage::playHeadless(*rt, run);
    wall += std::chrono::duration<double>(Clock::now() - began).count();
    autoplay += kage::Autoplay::costSeconds;
    state.PauseTiming();
    if (kage::Object* p = rt->find("Player")) distance = p->position().x;
    rt.reset();
    kage::Log::clear();
    fs::remove_all(data);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(frames) * static_cast<double>(state.iterations());
  state.counters["us/frame"] = wall / n * 1e6;
  state.counters["autoplay us/frame"] = autoplay / n * 1e6;
  state.counters["rest us/frame"] = (wall - autoplay) / n * 1e6;
  state.counters["x real time"] = kGameSeconds * static_cast<double>(state.iterations()) / (wall - autoplay);
  state.counters["x real time, with autoplay"] = kGameSeconds * static_cast<double>(state.iterations()) / wall;
  state.counters["player x"] = distance;
}

void BM_GamePeakMemory(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    fs::path data = scratch("memory");
    peak = runChild({KAGE_BINARY, "--headless", "--scene", "game", "--autoplay", "--seconds",
                     std::to_string(static_cast<int>(kGameSeconds)), "--seed", "1", "--data-dir", data.string()},
                    {}, nullptr);
    fs::remove_all(data);
    if (peak < 0) {
      state.SkipWithError("kage --headless failed");
      return;
    }
  }
  state.counters["peak MiB"] = static_cast<double>(peak) / 1024;
}

// ---- Start-up --------------------------------------------------------------------

// In a fresh process: main() to the end of the first frame, in ms.
int startUpChild(int argc, char** argv) {
  std::vector<std::string> args{"--headless", "--frames", "1", "--data-dir", argv[2]};
  for (int i = 3; i < argc; ++i) args.emplace_back(argv[i]);
  try {
    auto runtime = kage::startGame(kage::parseCommandLine(args));
    runtime->frame(kFrame);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - g_processStart).count();
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  // What is still being made goes into the cache, for the warm start.
  kage::Audio::finishClips();
  return 0;
}

std::string g_self;

// args: the scene arguments; cold: a new empty cache for every start.
void startUp(benchmark::State& state, std::vector<std::string> sceneArgs, bool cold) {
  fs::path cache = scratch("cache");
  fs::path data = scratch("start-data");
  std::vector<std::string> args{g_self, kStartUpChild, data.string()};
  args.insert(args.end(), sceneArgs.begin(), sceneArgs.end());
  std::vector<std::string> env{"XDG_CACHE_HOME=" + cache.string()};
  if (!cold) runChild(args, env, nullptr);  // leaves the cache warm
  double total = 0;
  for (auto _ : state) {
    if (cold) {
      fs::remove_all(cache);
      fs::create_directories(cache);
    }
    std::string out;
    if (runChild(args, env, &out) < 0) {
      state.SkipWithError("the start-up child failed");
      break;
    }
    double ms = std::atof(out.c_str());
    total += ms;
    state.SetIterationTime(ms / 1000);
  }
  state.counters["ms to first frame"] = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
  fs::remove_all(cache);
  fs::remove_all(data);
}

void registerStartUps() {
  fs::path empty = fs::path(KAGE_BENCH_RUNNER).parent_path() / "startup" / "empty.json";
  struct Scene {
    const char* name;
    std::vector<std::string> args;
  };
  std::vector<Scene> scenes{{"empty", {"--scene-file", empty.string()}}, {"game", {"--scene", "game"}}};
  if (fs::exists(fs::path(KAGE_SOURCE_ASSETS) / "scenes" / "splash.json")) scenes.push_back({"splash", {"--scene", "splash"}});
  for (const auto& s : scenes)
    for (bool cold : {true, false}) {
      std::string name = std::string("BM_StartUp/") + s.name + (cold ? "/cold" : "/warm");
      benchmark::RegisterBenchmark(name.c_str(), [args = s.args, cold](benchmark::State& st) { startUp(st, args, cold); })
          ->UseManualTime()
          ->Iterations(9)
          ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

BENCHMARK(BM_GameAutoplay)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_GamePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv) {
  g_processStart = Clock::now();
  if (argc >= 3 && std::strcmp(argv[1], kStartUpChild) == 0) return startUpChild(argc, argv);
  g_self = fs::canonical("/proc/self/exe").string();
  registerStartUps();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
