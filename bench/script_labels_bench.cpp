// What reading a long script costs: every dump label is checked against
// the others, so the check must stay linear in the number of steps (100,000
// labelled steps once took 10 s).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/Script.h"

namespace {

void BM_ParseScriptWithLabels(benchmark::State& state) {
  nlohmann::json script = nlohmann::json::array();
  for (long i = 0; i < state.range(0); ++i) script.push_back({{"frame", i + 1}, {"dump", "label" + std::to_string(i)}});
  for (auto _ : state) benchmark::DoNotOptimize(kage::parseScript(script));
}
BENCHMARK(BM_ParseScriptWithLabels)->RangeMultiplier(10)->Range(1000, 100000);

}  // namespace

BENCHMARK_MAIN();
