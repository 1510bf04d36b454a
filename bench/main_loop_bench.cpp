// The main loop's hot paths: one world-tick pass over a full world (230 creatures and 600 map
// objects, every one with a script), and the program's start to its first title frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kit/clock.h"
#include "ui/screen_drawing.h"
#include "kit/window.h"
#include "render/draw.h"
#include "render/map_drawing.h"
#include "rules/main_loop.h"
#include "script/instances.h"
#include "ui/program_entry.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

namespace fs = std::filesystem;

// A clock that moves only when the benchmark moves it.
uint32_t bench_now = 100000;
uint32_t bench_clock_now() { return bench_now; }
void bench_clock_sleep(uint32_t ms) { bench_now += ms; }
const clock_source bench_clock{bench_clock_now, bench_clock_sleep};

constexpr const char* creature_script =
    "begincreaturescript; variables; int steps; body;\n"
    "beginstate init_state; break;\n"
    "beginstate start_state; steps = steps + 1; if (steps > 100) steps = 0; break;\n";
constexpr const char* object_script =
    "beginobjectscript; variables; int ticks; body;\n"
    "beginstate init_state; break;\n"
    "beginstate start_state; ticks = ticks + 1; if (ticks % 7 == 3) ticks = ticks + 2; break;\n";

// Every creature slot and map object filled, 12 tiles around the middle of the map, each with
// its own script instance; the scripts come from a scratch data folder. A crowd of `sixteenths`
// fills that many sixteenths of the slots, over the same ground.
void fill_world(const std::string& folder, int sixteenths = 16) {
  construct_global_tables();
  fs::create_directories(folder + "/Scripts");
  std::ofstream(folder + "/Scripts/benchcr.txt") << creature_script;
  std::ofstream(folder + "/Scripts/benchob.txt") << object_script;
  data_folder = folder + "/";
  set_rect(window_rect, 0, 0, 1024, 768);
  game_area_rect = window_rect;
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  party.current_layer = 0;
  for (int16_t i = 0; i < creature_slot_count * sixteenths / 16; ++i) {
    creature_record& c = creatures[i];
    reset_char(c);
    c.slot = i;
    c.type = 0;
    init_char_from_type(c, true);
    if (i < 8) c.presence = 2;
    c.act_at_distance = 1;
    move_map_body_to(c.body, (58 + i % 12) * 256 + 128, (58 + i / 20) * 256 + 128);
    std::snprintf(c.script_name, sizeof c.script_name, "benchcr");
    create_char_script(i);
  }
  // Classes 1, 3 and 4 (movement-step, near and always), a third each.
  object_types[1].object_type = 1;
  object_types[2].object_type = 3;
  object_types[3].object_type = 4;
  for (int16_t j = 0; j < map_object_slot_count * sixteenths / 16; ++j) {
    map_object_record& o = map_objects[j];
    init_object_of_type(o, static_cast<int16_t>(1 + j % 3), (52 + j % 24) * 256, (52 + j / 24) * 256, 0, "benchob", 0);
    o.act_at_distance = 1;
    create_object_script(j);
  }
  std::memset(visible_tiles, 2, sizeof visible_tiles);
}

// Arguments: the crowd in sixteenths of a full world, and 1 to answer the movement step's
// "anyone within a tile?" by measuring every creature (the plain search, for comparison).
void BM_WorldTickPass(benchmark::State& state) {
  set_clock_source(&bench_clock);
  const std::string folder = (fs::temp_directory_path() / "druvel_bench_world").string();
  fill_world(folder, static_cast<int>(state.range(0)));
  near_test_measures_every_creature = state.range(1) != 0;
  resync_timers();
  int scripts = 0;
  for (int16_t i = 0; i < creature_slot_count; ++i) scripts += creature_scripts[i] != nullptr;
  for (int16_t j = 0; j < map_object_slot_count; ++j) scripts += object_scripts[j] != nullptr;
  state.counters["scripts"] = scripts;
  for (auto _ : state) {
    bench_now += 16;  // a pass every 16 ms: an effect step each, a movement step every other
    loop_now = bench_now;
    run_world_tick();
  }
  near_test_measures_every_creature = false;
  construct_global_tables();
  set_clock_source(nullptr);
  data_folder.clear();
  fs::remove_all(folder);
}
BENCHMARK(BM_WorldTickPass)
    ->ArgNames({"crowd16ths", "plain"})
    ->Args({16, 0})
    ->Args({16, 1})
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// From nothing to the first title frame on the demo data: the tables, the settings, the main
// window, the game's initialisation (interface and title pictures, the font) and one frame.
void BM_StartToFirstTitleFrame(benchmark::State& state) {
  const std::string demo = std::string(DRUVEL_BINARY_DIR) + "/demo";
  double tables_ms = 0, window_ms = 0, init_ms = 0, frame_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t_start = std::chrono::steady_clock::now();
    construct_global_tables();
    tables_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_start).count();
    init_file_paths_from(demo, std::nullopt, std::nullopt);
    build_default_settings(settings, 1024, 768);
    settings.words[sw_skip_start_dialog] = 1;
    settings.words[sw_windowed] = 1;
    const auto t0 = std::chrono::steady_clock::now();
    create_main_window();
    const auto t1 = std::chrono::steady_clock::now();
    if (!kit_window || !kit_window->is_open()) {
      state.SkipWithError("no window");
      break;
    }
    init_game();
    const auto t2 = std::chrono::steady_clock::now();
    resync_timers();
    draw_screen();
    const auto t3 = std::chrono::steady_clock::now();
    window_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    init_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
    frame_ms += std::chrono::duration<double, std::milli>(t3 - t2).count();
    ++runs;
    state.PauseTiming();
    close_main_window();
    construct_global_tables();
    state.ResumeTiming();
  }
  data_folder.clear();
  if (runs > 0) {
    state.counters["tables_ms"] = tables_ms / runs;
    state.counters["window_ms"] = window_ms / runs;
    state.counters["init_ms"] = init_ms / runs;
    state.counters["frame_ms"] = frame_ms / runs;
  }
}
BENCHMARK(BM_StartToFirstTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
