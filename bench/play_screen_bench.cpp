// A whole play-screen frame of the demo's first zone at 1280 x 800 on each back end: the map
// with four party members, the roster panel and its boxes, the map panel and minimap, the
// button bar and the message-log panel, against the bare map frame (no party, no panels) in
// the same run. `bare_ms` and `play_ms` are warm frames; `panels_ms` is what the panels add.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/demo_zone.h"
#include "ui/screen_drawing.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "world/message_log.h"
#include "ui/panels.h"
#include "ui/program_entry.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "script/global_tables.h"
#include "world/map_body.h"
#include "world/party_record.h"

namespace {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Four villagers of the demo as the party, standing near the view centre, with the panels at
// their starting places and a few log lines.
void seat_party() {
  for (int16_t s = 0; s < 4; ++s) {
    creature_record& c = creatures[s];
    reset_char(c);
    c.slot = s;
    c.type = 40;
    c.role = s;
    c.body.layer = party.current_layer;
    init_char_from_type(c, true);
    init_char_abilities(c);
    c.presence = 2;
    place_map_body(c.body, static_cast<int16_t>((62 + s) * 256), 64 * 256, 64, 64, 0, 0);
    c.target = -1;
  }
  party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
  party.map_panel[0] = 1, party.map_panel[1] = 980, party.map_panel[2] = 20;
  party.console_shown = 1;
  for (int n = 0; n < 8; ++n) add_log_line("The mill wheel turns slowly in the race.", log_kind_normal);
}

// Both frames warm, one after the other, each round.
void BM_PlayScreenAgainstBareMap(benchmark::State& state) {
  auto window = bench_support::open_demo_zone(state, static_cast<int>(state.range(0)), 1280, 800);
  if (!window) return;
  party.console_shown = 0;
  build_draw_list();
  draw_screen();
  double bare = 0, play = 0;
  for (auto _ : state) {
    // The bare map: nobody in the party, so the panels draw nothing and the log is hidden.
    for (int16_t s = 0; s < 4; ++s) creatures[s].type = -1;
    party.console_shown = 0;
    build_draw_list();
    double t = now_seconds();
    draw_screen();
    bare += now_seconds() - t;

    seat_party();
    build_draw_list();
    draw_screen();  // the party's sheets are loaded outside the timing
    t = now_seconds();
    draw_screen();
    play += now_seconds() - t;
  }
  state.counters["bare_ms"] = benchmark::Counter(bare * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["play_ms"] = benchmark::Counter(play * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["panels_ms"] = benchmark::Counter((play - bare) * 1e3, benchmark::Counter::kAvgIterations);
  bench_support::close_demo_zone(window);
}
BENCHMARK(BM_PlayScreenAgainstBareMap)
    ->Arg(kit::renderer_2d)
    ->Arg(kit::renderer_opengl)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
