// Saves that a kill interrupts: a child process starts as the game does
// (sweeping what an earlier crash left) and saves in a loop until it is
// killed with SIGKILL at a random moment, again and again. Every key must
// read back a value that was saved, the newest or the one before it, never
// a torn or empty one, and temporary files must not pile up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GameTest.h"

namespace kage {
namespace {

namespace fs = std::filesystem;

// The suite's number of kills; scripts/fuzz asks for more (KAGE_CRASH_KILLS).
constexpr int kKills = 40;
constexpr int kKeys = 4;
constexpr int kLongestWaitMicros = 20000;
constexpr const char* kTemporaryPrefix = ".kage-save-";

std::string keyName(int k) { return "crash" + std::to_string(k); }

int killCount() {
  if (const char* n = std::getenv("KAGE_CRASH_KILLS"); n && std::atoi(n) > 0) return std::atoi(n);
  return kKills;
}

int temporaries(const fs::path& dir) {
  int n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    n += it->path().filename().string().starts_with(kTemporaryPrefix);
  return n;
}

// The child: the game's start, then rounds of saves, each round writing
// `first`, first + 1... to every key in turn.
[[noreturn]] void saveForever(std::int32_t first) {
  SaveStore::sweepTemporaries();
  for (std::int32_t n = first;; ++n)
    for (int k = 0; k < kKeys; ++k) SaveStore::saveInt(keyName(k), n);
}

class CrashTest : public GameTest {};

TEST_F(CrashTest, KilledSavesLeaveTheOldOrTheNewValueAndNoPileOfTemporaryFiles) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> wait(0, kLongestWaitMicros);
  std::vector<std::int32_t> seen(kKeys, 0);
  const int kills = killCount();
  int interrupted = 0;
  for (int round = 0; round < kills; ++round) {
    const std::int32_t next = *std::max_element(seen.begin(), seen.end()) + 1;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(next);
    std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Keys are written in order: those this child reached read n or n - 1
    // (n for the first ones), the others still read what they did.
    std::vector<std::int32_t> now(kKeys);
    for (int k = 0; k < kKeys; ++k)
      now[k] = SaveStore::exists(keyName(k)) ? SaveStore::loadInt(keyName(k), -1) : seen[k];
    ASSERT_EQ(Log::count(LogLevel::Error), 0) << "a torn value, round " << round << ": " << Log::lines().back().text;
    for (int k = 0; k < kKeys; ++k) {
      if (now[k] < next) {
        EXPECT_EQ(now[k], seen[k]) << "key " << k << " changed to a value never saved, round " << round;
        continue;
      }
      if (k == 0) continue;
      EXPECT_LE(now[k], now[k - 1]) << "key " << k << ", round " << round;
      EXPECT_GE(now[k], now[0] - 1) << "key " << k << ", round " << round;
    }
    seen = now;
    const int left = temporaries(dataDir());
    interrupted += left;
    // At most the one save the kill cut short; the next start sweeps it.
    EXPECT_LE(left, 1) << "round " << round;
  }
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), 0) << "no save ever finished";
  RecordProperty("kills", kills);
  RecordProperty("cut_short", interrupted);
}

}  // namespace
}  // namespace kage
