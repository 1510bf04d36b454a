// The draw list's sort on a crowded scene: 1200 entries (walls, creatures, objects, items,
// markers) packed on a 12 x 12 tile patch, every box overlapping its neighbours. The game's
// sort and the exchange sort it replaced are timed in one run; `vs_literal` is the literal's
// time over the game's, and the two orders are checked to agree. Times are the thread's CPU
// time, so other work on a busy machine does not count. With the argument 1, one map object
// in ten is an open door: doors and creatures then trade places until the exchange cap.
#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <vector>

#include "render/draw_list.h"
#include "tests/support/literal_procedures.h"
#include "script/global_tables.h"
#include "world/map_objects.h"

namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void fill_crowded_scene(bool doors) {
  for (int o = 0; o < 100; ++o) {
    map_objects[o].type = doors && o % 10 == 0 ? int16_t{85} : int16_t{0};
    map_objects[o].blocks = 0;
  }
  std::mt19937 random(5);
  draw_list_count = 0;
  for (int i = 0; i < draw_list_size; ++i) {
    const int32_t tx = static_cast<int32_t>(random() % 12), ty = static_cast<int32_t>(random() % 12);
    int32_t id = 0, depth_class = depth_class_standing;
    int_rect box{ty * 256 + static_cast<int32_t>(random() % 200), tx * 256 + static_cast<int32_t>(random() % 200), 0,
                 0};
    box.bottom = box.top + 20 + static_cast<int32_t>(random() % 100);
    box.right = box.left + 20 + static_cast<int32_t>(random() % 100);
    switch (i % 6) {
      case 0:
        id = draw_id_wall + tx * 1000 + ty, box = int_rect{ty * 256, tx * 256, ty * 256 + 256, tx * 256 + 256};
        break;
      case 1: id = draw_id_creature + i % 200; break;
      case 2:
        id = draw_id_object + i % 100, depth_class = i % 4 == 0 ? depth_class_flat_object : depth_class_standing;
        break;
      case 3: id = draw_id_item + i % 300, depth_class = depth_class_floor_item; break;
      case 4: id = draw_id_marker + i % 100, depth_class = depth_class_marker; break;
      default: id = draw_id_sfx + i % 100; break;
    }
    draw_list_id[i] = id;
    draw_list_kind[i] = id / 1000;
    draw_list_depth[i] = depth_class * 1000000 + (box.left / 256) * 1000 + box.top / 256;
    draw_list_box[i] = box;
    draw_list_fits_tile[i] = 1;
    ++draw_list_count;
  }
}

void sort_crowded_draw_list(benchmark::State& state) {
  construct_global_tables();
  const bool doors = state.range(0) != 0;
  double ours = 0, literal = 0;
  for (auto _ : state) {
    fill_crowded_scene(doors);
    double t = cpu_seconds();
    test_support::literal_draw_list_sort();
    literal += cpu_seconds() - t;
    std::vector<int32_t> expected(draw_list_id, draw_list_id + draw_list_count);
    fill_crowded_scene(doors);
    t = cpu_seconds();
    sort_draw_list();
    ours += cpu_seconds() - t;
    if (std::vector<int32_t>(draw_list_id, draw_list_id + draw_list_count) != expected) {
      state.SkipWithError("the two sorts disagree");
      break;
    }
  }
  state.counters["exchanges"] = draw_list_last_exchanges;
  state.counters["ours_ms"] = benchmark::Counter(ours * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["literal_ms"] = benchmark::Counter(literal * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["vs_literal"] = ours > 0 ? literal / ours : 0;
  construct_global_tables();
}
BENCHMARK(sort_crowded_draw_list)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
