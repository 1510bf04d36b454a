// The title's menu at rest, as the main loop keeps it when nothing happens: one 32-ms interface
// step and the frame it asks for per iteration, on the demo data at 1280 x 800, with the pointer
// resting off the window, on the background or on a button (whose glow pulses and whose burst
// keeps sparkling). The 2D back end is the DirectX edition's; OpenGL is for comparison.
// `frame_ms` is the process's processor time per step and frame; `core_pct` what the title
// costs of one core at the loop's pace of a frame per step (31.25 a second).
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/demo_zone.h"
#include "ui/program_entry.h"
#include "ui/run_loop.h"
#include "ui/screen_drawing.h"
#include "ui/title_screen.h"
#include "world/game_window.h"

namespace {

constexpr int pointer_off_window = 0, pointer_on_background = 1, pointer_on_button = 2;

point pointer_at{0, 0};
point read_pointer() { return pointer_at; }

// Where the pointer rests: a button (the second, Load Game), the background left of the menu,
// or outside the window. The pointer was elsewhere when the title opened, as a player's is.
point resting_place(int place) {
  if (place == pointer_on_button) {
    const short_rect& b = title_button_rects[1];
    return point{title_origin.x + (b.left + b.right) / 2, title_origin.y + (b.top + b.bottom) / 2};
  }
  if (place == pointer_on_background) return point{(window_rect.left + window_rect.right) / 6, window_rect.bottom - 60};
  return point{-200, -200};
}

// Arguments: the renderer kind, then where the pointer rests.
void BM_TitleFrameAtRest(benchmark::State& state) {
  auto window = bench_support::open_demo_window(state, static_cast<int>(state.range(0)), 1280, 800);
  if (!window) return;
  pointer_at = point{640, 200};
  set_mouse_point_source(read_pointer);
  init_game();
  title_timer = 512;  // the intro over, the menu up
  pointer_at = resting_place(static_cast<int>(state.range(1)));
  // A second of steps first: the burst and the trail reach their steady numbers, the sheets and
  // the kept picture are made.
  for (int i = 0; i < 32; ++i) {
    run_ui_step();
    draw_screen();
  }
  double seconds = 0;
  for (auto _ : state) {
    const std::clock_t start = std::clock();
    run_ui_step();
    draw_screen();
    seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  }
  const double per_frame = seconds / static_cast<double>(state.iterations());
  state.counters["frame_ms"] = per_frame * 1e3;
  state.counters["core_pct"] = per_frame * 31.25 * 100;
  set_mouse_point_source(nullptr);
  bench_support::close_demo_zone(window);
}
BENCHMARK(BM_TitleFrameAtRest)
    ->ArgNames({"renderer", "pointer"})
    ->Args({kit::renderer_2d, pointer_off_window})
    ->Args({kit::renderer_2d, pointer_on_background})
    ->Args({kit::renderer_2d, pointer_on_button})
    ->Args({kit::renderer_opengl, pointer_on_button})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
