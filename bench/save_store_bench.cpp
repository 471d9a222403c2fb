// What the save store costs over touching the same file by hand. The menu
// and every skin card test and read a key each fixed step, so load and
// exists must stay close to a plain read; a save is rarer (a kill, a death,
// a purchase) and pays for its fsync and rename so that no crash loses a
// value: the synced plain write shows how much of its time that is.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/Clock.h"
#include "core/Log.h"
#include "services/SaveStore.h"

namespace {

using kage::DateTime;
using kage::SaveStore;

const std::string kBytes = "\xEF\xBB\xBF" "1250";
const std::string kDateBytes = "\xEF\xBB\xBF" "\"2026-12-23T10:03:58.1234567+01:00\"";

// One scratch data directory for the whole run, holding a small saved file.
struct Scratch {
  std::string dir;
  Scratch() {
    char pattern[] = "/tmp/kage-save-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir = pattern;
    kage::Log::setEcho(false);
    SaveStore::setDirectory(dir);
    std::ofstream(dir + "/Moedas", std::ios::binary) << kBytes;
    std::ofstream(dir + "/PropagandaAssistida", std::ios::binary) << kDateBytes;
    std::ofstream(dir + "/plain", std::ios::binary) << kBytes;
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

void StoreLoadInt(benchmark::State& state) {
  scratch();
  for (auto _ : state) benchmark::DoNotOptimize(SaveStore::loadInt("Moedas", 0));
}
BENCHMARK(StoreLoadInt);

void StoreLoadDateTime(benchmark::State& state) {
  scratch();
  const DateTime fallback{};
  for (auto _ : state) benchmark::DoNotOptimize(SaveStore::loadDateTime("PropagandaAssistida", fallback));
}
BENCHMARK(StoreLoadDateTime);

void StoreExists(benchmark::State& state) {
  scratch();
  for (auto _ : state) benchmark::DoNotOptimize(SaveStore::exists("Moedas"));
}
BENCHMARK(StoreExists);

void PlainRead(benchmark::State& state) {
  const std::string path = scratch().dir + "/plain";
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(PlainRead);

void StoreSaveInt(benchmark::State& state) {
  scratch();
  for (auto _ : state) SaveStore::saveInt("Moedas", 1250);
}
BENCHMARK(StoreSaveInt);

void PlainWrite(benchmark::State& state) {
  const std::string path = scratch().dir + "/plain";
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kBytes;
  }
}
BENCHMARK(PlainWrite);

void PlainWriteSynced(benchmark::State& state) {
  const std::string path = scratch().dir + "/plain";
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    benchmark::DoNotOptimize(::write(fd, kBytes.data(), kBytes.size()));
    benchmark::DoNotOptimize(::fsync(fd));
    ::close(fd);
  }
}
BENCHMARK(PlainWriteSynced);

}  // namespace

BENCHMARK_MAIN();
