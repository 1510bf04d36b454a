// Blockage on a dense zone: the full rebuild that zone entry and loading run, and the line
// test that sight, movement and targeting call constantly.
#include <benchmark/benchmark.h>

#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/global_tables.h"
#include "world/map_objects.h"
#include "world/zone.h"

namespace {

// Walls on every third tile of every other row, water in between, rubble floors and a door
// every few tiles: every block holds many rectangles and most cannot merge.
void build_dense_zone() {
  construct_global_tables();
  terrain_types[1].block_rect1 = int_rect{0, 0, 256, 256};
  terrain_types[1].blockage_type1 = blockage_both;
  terrain_types[2].block_rect1 = int_rect{64, 64, 192, 192};
  terrain_types[2].blockage_type1 = blockage_both;
  floor_types[3].block_rect1 = int_rect{0, 0, 64, 64};
  floor_types[3].blockage_type1 = blockage_movement;
  floor_types[3].block_rect2 = int_rect{192, 192, 256, 256};
  floor_types[3].blockage_type2 = blockage_sight;
  object_types[4].blockage_type = blockage_both;
  object_types[4].width = 128;
  object_types[4].height = 32;
  zone_map& m = current_zone_map();
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) {
      if (y % 2 == 0 && x % 3 == 0) m.terrain[x][y] = 1;
      else if ((x + y) % 5 == 0) m.terrain[x][y] = 2;
      else if ((x * 7 + y) % 11 == 0) m.floor_layer[x][y] = 1 << 3;
      m.floor[x][y] = (x + 2 * y) % 4 == 0 ? 3 : 1;
    }
  for (int i = 0; i < map_object_slots; ++i)
    init_object_of_type(map_objects[i], 4, (i % 25) * 1300 + 70, (i / 25) * 1300 + 100, 0, "", 0);
  clear_blockage();
}

void rebuild_whole_zone(benchmark::State& state) {
  build_dense_zone();
  for (auto _ : state) {
    rebuild_blockage(zone_world_area);
    benchmark::DoNotOptimize(cell_flags[1000]);
  }
}
BENCHMARK(rebuild_whole_zone)->Unit(benchmark::kMillisecond);

void rebuild_one_tile(benchmark::State& state) {
  build_dense_zone();
  rebuild_blockage(zone_world_area);
  for (auto _ : state) {
    mark_blockage_dirty(get_tile_rect(60, 61));
    refresh_dirty_blockage();
  }
}
BENCHMARK(rebuild_one_tile)->Unit(benchmark::kMicrosecond);

void sight_lines(benchmark::State& state) {
  build_dense_zone();
  rebuild_blockage(zone_world_area);
  const int32_t length = static_cast<int32_t>(state.range(0));
  int32_t i = 0;
  for (auto _ : state) {
    const int32_t x = 2000 + (i * 397) % 28000, y = 2000 + (i * 211) % 28000;
    benchmark::DoNotOptimize(line_is_blocked(x, y, x + length, y + length / 2, 2, true, 0, 0));
    ++i;
  }
}
BENCHMARK(sight_lines)->Arg(256)->Arg(1536)->Arg(3600);

}  // namespace
