// Blockage on a dense zone: the full rebuild that zone entry and loading run, and the line
// test that sight, movement and targeting call constantly.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/support/literal_procedures.h"
#include "world/blockage.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "script/global_tables.h"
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
      if (y % 2 == 0 && x % 3 == 0)
        m.terrain[x][y] = 1;
      else if ((x + y) % 5 == 0)
        m.terrain[x][y] = 2;
      else if ((x * 7 + y) % 11 == 0)
        m.floor_layer[x][y] = 1 << 3;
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

// The full rebuild with 222 creatures standing about against the same rebuild with none, and
// the cell maps rebuilt cell by cell as they first were, all in one run.
void rebuild_with_222_creatures(benchmark::State& state) {
  build_dense_zone();
  auto seconds = [](auto&& work) {
    const auto t = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  };
  auto rebuild = [] { rebuild_blockage(zone_world_area); };
  double with = 0, without = 0, literal_maps = 0;
  for (auto _ : state) {
    for (int16_t c = 0; c < creature_slots; ++c) creatures[c].type = -1;
    without += seconds(rebuild);
    // Slots from 8 up, past the party: standing creatures on the current layer.
    for (int16_t c = 8; c < 230; ++c) {
      creature_record& k = creatures[c];
      k.type = 0;
      k.slot = c;
      k.body.layer = party.current_layer;
      place_map_body(k.body, static_cast<int16_t>(500 + (c * 1423) % 31000),
                     static_cast<int16_t>(500 + (c * 2711) % 31000), 96, 96, 0, 0);
    }
    with += seconds(rebuild);
    literal_maps += seconds([] { test_support::literal_cell_map_rebuild(zone_world_area); });
  }
  state.counters["with_222_ms"] = benchmark::Counter(with * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["none_ms"] = benchmark::Counter(without * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["literal_cell_maps_ms"] = benchmark::Counter(literal_maps * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["with_vs_none"] = without > 0 ? with / without : 0;
  construct_global_tables();
}
BENCHMARK(rebuild_with_222_creatures)->Unit(benchmark::kMillisecond)->Iterations(5);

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
