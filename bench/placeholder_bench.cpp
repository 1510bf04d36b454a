#include <benchmark/benchmark.h>

// Keeps the benchmark program building until the first hot path has its own benchmark.
static void empty_loop(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}
BENCHMARK(empty_loop);
