#pragma once
// The demo's first zone set up for frame benchmarks: the data folder, an off-screen window of
// the back end asked for, the interface pictures and the zone loaded, every tile explored and
// seen, the view at the zone's middle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "kit/window.h"

namespace bench_support {

// Skips the benchmark with the reason and answers null when the window or the data fail.
std::unique_ptr<kit::window> open_demo_zone(benchmark::State& state, int renderer = kit::renderer_2d,
                                            int16_t width = 1024, int16_t height = 768);
// The two halves of open_demo_zone, for measuring each: the window alone, then the data and
// the zone (false, the benchmark skipped, when they fail).
std::unique_ptr<kit::window> open_demo_window(benchmark::State& state, int renderer, int16_t width, int16_t height);
bool load_demo_zone(benchmark::State& state);
// The world reset and the window closed.
void close_demo_zone(std::unique_ptr<kit::window>& window);

}  // namespace bench_support
