// A full frame of the demo's start zone at 1280 x 800, lit, with 50 animated creatures, 100
// special effects and 50 missiles, on each drawing back end (argument: renderer kind), warm
// (the first frame is drawn before timing). The draw list is rebuilt every frame, as it is when
// the world tick moved something. BM_ReplayCrowdedFrame sends the same frame's recorded
// drawing calls straight to the back end: the cost of the drawing alone.
// BM_DrawCrowdedFrameScrolling moves the view every frame by the mouse's edge-scrolling step
// (16 pixels down, 32 across), back and forth, so no frame's floor is the last one's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/demo_zone.h"
#include "ui/screen_drawing.h"
#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "script/definition_files.h"
#include "ui/program_entry.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

constexpr int frame_width = 1280, frame_height = 800;
constexpr int16_t crowd_types[] = {1, 6, 11, 16, 22, 30, 31, 32, 33, 34, 40, 41};

std::unique_ptr<kit::window> open_crowded_zone(benchmark::State& state, int kind) {
  auto window = bench_support::open_demo_zone(state, kind, frame_width, frame_height);
  if (!window) return nullptr;
  load_font_sheet();
  frames_last_second = 60;
  loop_now = 100000;
  seed_rolls(5);

  // 50 creatures walking in a loose crowd around the view centre, the first eight the party.
  for (int16_t n = 0; n < 50; ++n) {
    const int16_t slot = static_cast<int16_t>(n < 8 ? n : n + 2);
    creature_record& c = creatures[slot];
    reset_char(c);
    c.slot = slot;
    c.type = crowd_types[n % 12];
    init_char_from_type(c, true);
    c.health = c.max_health = 20;
    c.presence = n < 8 ? 2 : 0;
    c.attitude = n < 8 ? 0 : 10;
    c.body.layer = 0;
    const graphic_template_record& t = graphic_templates[get_char_template(c)];
    const int32_t x = 64 * 256 + ((n % 10) - 5) * 300, y = 64 * 256 + ((n / 10) - 2) * 400 + (n % 3) * 60;
    place_map_body(c.body, static_cast<int16_t>(x), static_cast<int16_t>(y), 64, 64, t.icon_width, t.icon_height);
    start_anim(c.anim, loop_now, 1, 8, 1, 0, 100);
    c.facing = static_cast<int16_t>(n % 8);
  }
  // 100 effects of the five demo kinds spread over the view.
  for (int16_t n = 0; n < 100; ++n) {
    const int32_t x = 64 * 256 + ((n % 10) - 5) * 330 + 90, y = 64 * 256 + ((n / 10) - 5) * 200;
    make_sfx(sfx_table[n], static_cast<int16_t>(n % 5), -1, x, y, 0, "", 0, n % 3 == 0 ? 3 : 0);
  }
  // 50 missiles in flight between the creatures.
  for (int16_t n = 0; n < 50; ++n) {
    const creature_record& from = creatures[n < 8 ? n : n + 2];
    const creature_record& to = creatures[(n + 17) % 50 < 8 ? (n + 17) % 50 : (n + 17) % 50 + 2];
    launch_missile(missile_table[n], static_cast<int16_t>(n % 4), to.body.position.x, to.body.position.y, &from.body,
                   -1, 0, 0);
    for (int t = 0; t < 4; ++t) move_missile(missile_table[n]);
  }
  return window;
}

// Moves every animation, effect and missile frame on, as a running game would.
void animate(int frame) {
  for (creature_record& c : creatures)
    if (c.type >= 0) c.anim.frame = static_cast<int16_t>((c.anim.frame + 1) % 8);
  for (int n = 0; n < 100; ++n) sfx_table[n].count = static_cast<int16_t>((frame + n) % 8);
  for (int n = 0; n < 50; ++n) missile_table[n].tick = static_cast<int16_t>(frame);
}

void crowded_frame(int frame) {
  animate(frame);
  build_draw_list();
  draw_screen();
}

void BM_DrawCrowdedFrame(benchmark::State& state) {
  auto window = open_crowded_zone(state, static_cast<int>(state.range(0)));
  if (!window) return;
  int frame = 0;
  // Warm: every sheet in the cache, and the sheets the demo lacks found missing (each costs
  // a reset of the cache the first time it is asked for).
  for (; frame < 4; ++frame) crowded_frame(frame);
  for (auto _ : state) crowded_frame(frame++);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["entries"] = draw_list_count;
  bench_support::close_demo_zone(window);
}
BENCHMARK(BM_DrawCrowdedFrame)
    ->Arg(kit::renderer_2d)
    ->Arg(kit::renderer_opengl)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_DrawCrowdedFrameScrolling(benchmark::State& state) {
  auto window = open_crowded_zone(state, static_cast<int>(state.range(0)));
  if (!window) return;
  int frame = 0;
  for (; frame < 4; ++frame) crowded_frame(frame);
  for (auto _ : state) {
    const int way = (frame / 16) % 2 == 0 ? 1 : -1;
    scroll_view(32 * way, 16 * way);
    crowded_frame(frame++);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  bench_support::close_demo_zone(window);
}
BENCHMARK(BM_DrawCrowdedFrameScrolling)
    ->Arg(kit::renderer_2d)
    ->Arg(kit::renderer_opengl)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ReplayCrowdedFrame(benchmark::State& state) {
  auto window = open_crowded_zone(state, static_cast<int>(state.range(0)));
  if (!window) return;
  for (int frame = 0; frame < 4; ++frame) crowded_frame(frame);
  window->start_recording();
  crowded_frame(4);
  window->stop_recording();
  for (auto _ : state) {
    window->set_view(0, 0, 0, 1, true);
    window->replay_recording();
    window->flip();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["calls"] = static_cast<double>(window->recorded_calls());
  bench_support::close_demo_zone(window);
}
BENCHMARK(BM_ReplayCrowdedFrame)
    ->Arg(kit::renderer_2d)
    ->Arg(kit::renderer_opengl)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
