// A whole frame of the demo's first zone with the 2D back end into an off-screen window: the
// terrain pass, the draw list's build and sort, and the list's drawing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "script/definition_files.h"
#include "ui/program_entry.h"
#include "world/coordinates.h"
#include "world/files.h"
#include "world/global_tables.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// The demo zone loaded and fully explored, the view at its middle, in a 1024 x 768 window.
std::unique_ptr<kit::window> open_demo_zone(benchmark::State& state) {
  construct_global_tables();
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  auto window = std::make_unique<kit::window>(kit::renderer_2d);
  if (!window->create(1024, 768, 32, true, "bench")) {
    state.SkipWithError(window->last_error().c_str());
    return nullptr;
  }
  make_blank_picture();
  set_rect(window_rect, 0, 0, 1024, 768);
  game_area_rect = window_rect;
  game_mode = game_mode_exploring;
  load_scen_data();
  if (!load_interface_graphics() || !load_campaign_header() || !load_campaign_zone(0)) {
    state.SkipWithError("the demo data did not load");
    return nullptr;
  }
  party.current_layer = 0;
  std::memset(explored_tiles, 1, sizeof explored_tiles);
  std::memset(visible_tiles, 2, sizeof visible_tiles);
  rebuild_light_map();
  set_view_center(64 * 256, 64 * 256);
  return window;
}

void close_demo_zone(std::unique_ptr<kit::window>& window) {
  construct_global_tables();
  free_blank_picture();
  window.reset();
  window_rect = game_area_rect = short_rect{};
  data_folder.clear();
}

void BM_DrawDemoFrame(benchmark::State& state) {
  auto window = open_demo_zone(state);
  if (!window) return;
  build_draw_list();
  for (auto _ : state) draw_screen();
  close_demo_zone(window);
}
BENCHMARK(BM_DrawDemoFrame)->Unit(benchmark::kMillisecond);

void BM_BuildDemoDrawList(benchmark::State& state) {
  auto window = open_demo_zone(state);
  if (!window) return;
  for (auto _ : state) build_draw_list();
  close_demo_zone(window);
}
BENCHMARK(BM_BuildDemoDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
