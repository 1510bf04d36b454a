// A whole frame of the demo's first zone with the 2D back end into an off-screen window: the
// terrain pass, the draw list's build and sort, and the list's drawing; warm frames, the cold
// first frame against zone entry's preload, and tinted frames against untinted ones.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "bench/demo_zone.h"
#include "ui/screen_drawing.h"
#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "script/definition_files.h"
#include "ui/program_entry.h"
#include "world/coordinates.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using bench_support::close_demo_zone;
using bench_support::open_demo_zone;

void BM_DrawDemoFrame(benchmark::State& state) {
  auto window = open_demo_zone(state);
  if (!window) return;
  build_draw_list();
  for (auto _ : state) draw_screen();
  close_demo_zone(window);
}
BENCHMARK(BM_DrawDemoFrame)->Unit(benchmark::kMillisecond);

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The peak resident memory of the process so far, in megabytes.
double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The first frame with an empty sprite cache (every sheet loaded inside the frame), against
// zone entry's preload and the first frame after it, and a warm frame, all in one run, at
// 1280 x 800 on the back end given (0 the 2D renderer, 2 OpenGL). The peak memory is the
// process's: run one back end at a time (--benchmark_filter=.../0 or .../2) to read it.
void BM_DemoFrameColdPreloadedAndWarm(benchmark::State& state) {
  auto window = open_demo_zone(state, static_cast<int>(state.range(0)), 1280, 800);
  if (!window) return;
  double cold = 0, preload = 0, first = 0, warm = 0;
  int32_t misses = 0;
  for (auto _ : state) {
    reset_sprite_cache(false);
    double t = now_seconds();
    build_draw_list();
    draw_screen();
    cold += now_seconds() - t;

    reset_sprite_cache(false);
    t = now_seconds();
    preload_zone_sheets();
    preload += now_seconds() - t;
    const int32_t before = sprite_load_misses;
    t = now_seconds();
    build_draw_list();
    draw_screen();
    first += now_seconds() - t;
    misses += sprite_load_misses - before;
    t = now_seconds();
    draw_screen();
    warm += now_seconds() - t;
  }
  auto per_round_ms = [](double s) { return benchmark::Counter(s * 1e3, benchmark::Counter::kAvgIterations); };
  state.counters["cold_first_ms"] = per_round_ms(cold);
  state.counters["preload_ms"] = per_round_ms(preload);
  state.counters["first_after_preload_ms"] = per_round_ms(first);
  state.counters["warm_ms"] = per_round_ms(warm);
  state.counters["misses_after_preload"] = benchmark::Counter(misses, benchmark::Counter::kAvgIterations);
  state.counters["sheets"] = sprite_count;
  state.counters["peak_mb"] = peak_megabytes();
  close_demo_zone(window);
}
BENCHMARK(BM_DemoFrameColdPreloadedAndWarm)
    ->Arg(kit::renderer_2d)
    ->Arg(kit::renderer_opengl)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Warm frames with the tiles tinted (ambient below 1, then above 1) against the same frame
// untinted, on the 2D back end; `lit_vs_unlit` is the unlit frame's time over the lit one's.
void BM_DemoFrameLitAgainstUnlit(benchmark::State& state) {
  auto window = open_demo_zone(state);
  if (!window) return;
  zone_map& m = current_zone_map();
  build_draw_list();
  draw_screen();
  double unlit = 0, lit = 0;
  for (auto _ : state) {
    for (int c = 0; c < 3; ++c) m.ambient[c] = 0;
    double t = now_seconds();
    draw_screen();
    draw_screen();
    unlit += now_seconds() - t;
    for (int c = 0; c < 3; ++c) m.ambient[c] = -10;
    t = now_seconds();
    draw_screen();
    lit += now_seconds() - t;
    for (int c = 0; c < 3; ++c) m.ambient[c] = 10;
    t = now_seconds();
    draw_screen();
    lit += now_seconds() - t;
  }
  for (int c = 0; c < 3; ++c) m.ambient[c] = 0;
  state.counters["unlit_ms"] = benchmark::Counter(unlit * 1e3 / 2, benchmark::Counter::kAvgIterations);
  state.counters["lit_ms"] = benchmark::Counter(lit * 1e3 / 2, benchmark::Counter::kAvgIterations);
  state.counters["lit_vs_unlit"] = lit > 0 ? unlit / lit : 0;
  close_demo_zone(window);
}
BENCHMARK(BM_DemoFrameLitAgainstUnlit)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BuildDemoDrawList(benchmark::State& state) {
  auto window = open_demo_zone(state);
  if (!window) return;
  for (auto _ : state) build_draw_list();
  close_demo_zone(window);
}
BENCHMARK(BM_BuildDemoDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
