// The exploring search on an open field with scattered rocks: a typical 20-cell leg, and the
// worst case, a goal sealed in a small room that the literal engine searches until its closed
// list overflows. Each case runs the game's find_path and the literal engine of the route
// tests on the same world, so the two figures sit side by side.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "rules/pathfinding.h"
#include "tests/support/literal_paths.h"
#include "world/blockage.h"
#include "script/global_tables.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

void build_field() {
  construct_global_tables();
  game_mode = game_mode_exploring;
  current_zone_map().bounds = int_rect{0, 0, 127, 127};
  std::mt19937 rng(20);
  std::bernoulli_distribution rock(0.08);
  for (int x = 0; x < path_cells_per_side; ++x)
    for (int y = 0; y < path_cells_per_side; ++y)
      if (rock(rng)) set_path_cell_blocked(x, y, false);
  // Clear lines for the typical leg's ends and a sealed room round the worst case's goal.
  for (int x = 95; x < 125; ++x)
    for (int y = 95; y < 105; ++y) clear_path_cell(x, y);
  for (int x = 290; x <= 310; ++x)
    for (int y = 290; y <= 310; ++y) clear_path_cell(x, y);
  for (int d = -2; d <= 2; ++d) {
    set_path_cell_blocked(300 + d, 298, false);
    set_path_cell_blocked(300 + d, 302, false);
    set_path_cell_blocked(298, 300 + d, false);
    set_path_cell_blocked(302, 300 + d, false);
  }
  // A long wall between the walled case's ends: its goal is open to the world, so nothing
  // rejects it early, and the search fills its lists before the cost cap ends it.
  for (int x = 190; x <= 210; ++x)
    for (int y = 150; y <= 250; ++y) clear_path_cell(x, y);
  for (int y = 150; y <= 250; ++y) set_path_cell_blocked(200, y, false);
}

struct leg {
  int32_t sx, sy, gx, gy;
};
// A typical leg: 20 cells across the field, two-cell steps.
constexpr leg typical{100 * 64, 100 * 64, 120 * 64, 103 * 64};
// The worst case: the goal sealed in a 3 x 3 room 10 cells away.
constexpr leg sealed{290 * 64, 300 * 64, 300 * 64, 300 * 64};
// Behind the long wall, 10 cells away and 50 around: no route within the caps.
constexpr leg walled{195 * 64, 200 * 64, 205 * 64, 200 * 64};

void game_find_path(benchmark::State& state, leg l) {
  build_field();
  const bool expect = find_path(l.sx, l.sy, l.gx, l.gy, 64, 2, 2, true);
  for (auto _ : state) benchmark::DoNotOptimize(find_path(l.sx, l.sy, l.gx, l.gy, 64, 2, 2, true));
  state.counters["found"] = expect ? 1 : 0;
  state.counters["route"] = route_length;
}

void literal_find_path(benchmark::State& state, leg l) {
  build_field();
  std::vector<point> route;
  for (auto _ : state)
    benchmark::DoNotOptimize(test_support::literal_find_path(l.sx, l.sy, l.gx, l.gy, 2, 2, true, route));
  state.counters["route"] = static_cast<double>(route.size());
}

BENCHMARK_CAPTURE(game_find_path, typical_20_cells, typical);
BENCHMARK_CAPTURE(literal_find_path, typical_20_cells, typical);
BENCHMARK_CAPTURE(game_find_path, sealed_goal_worst_case, sealed);
BENCHMARK_CAPTURE(literal_find_path, sealed_goal_worst_case, sealed);
BENCHMARK_CAPTURE(game_find_path, walled_goal, walled);
BENCHMARK_CAPTURE(literal_find_path, walled_goal, walled);

}  // namespace
