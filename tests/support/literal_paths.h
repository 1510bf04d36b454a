/*
 * literal_search is one generic engine. literal_find_path (64-unit cells),
 * literal_find_combat_path (128-unit cells) and literal_find_waypoint_route (waypoint indices kept
 * in a point's x) each turn their endpoints into nodes, then supply neighbour proposals, their own
 * admission tests, a heuristic and a goal test. The engine returns 1 for a route, 2 for a chain
 * too long, and 0 otherwise. The wrappers map nodes back to world positions.
 */
#pragma once
// A plain, literal A* engine for the three searches, written straight from the rules the game's
// own engine must keep: two linear lists of 640 nodes scanned from the front, the least f taken
// first-on-ties with the last open node moved into its place, neighbours refused when either
// list holds them with a smaller g, the 10000 limit, the walk-back through the lists. The
// route tests compare the game's searches with it, and the path benchmark times it beside them.
// Header only, so the benchmark program can use it without the test support library.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/geometry.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "rules/pathfinding.h"

namespace test_support {

// g and f are in sixteenths of a cell: a straight step of n cells costs 16n, and the callers turn
// g back into cells with >>4.
struct path_node {
  point cell, parent;
  int16_t h = 0, g = 0, f = 0;
};

// Fixed-size arrays, so both lists have a hard limit of 640 nodes each.
struct literal_lists {
  path_node open[640];
  path_node closed[640];
  int open_count = 0, closed_count = 0;
};

inline bool same(point a, point b) { return a.x == b.x && a.y == b.y; }

// One search, literally. proposals(node, k, out cell, out cost) gives neighbour k (false none);
// own_ok(from, to, g') applies the search's own tests; h(cell); goal(cell). On success the
// route (start first) goes to `route`; a chain of 64 points or more is too_long.
template <class P, class O, class H, class G>
inline int literal_search(point start, int16_t start_h, P proposals, O own_ok, H h, G goal, std::vector<point>& route) {
  // One shared pair of lists, reset by their counts, so only one search can run at a time.
  static literal_lists L;
  L.open_count = L.closed_count = 0;
  route.clear();
  path_node s;
  s.cell = start;
  s.parent = start;
  s.g = 0;
  s.h = start_h;
  s.f = static_cast<int16_t>(s.g + s.h);
  L.open[L.open_count++] = s;
  int accepted = 0;
  // accepted counts admitted neighbours; the search gives up with 0 after 10000 of them.
  while (L.open_count > 0 && accepted < 10000) {
    // Strict < keeps the earliest node on ties. Moving the last open node into the hole changes
    // the order that later ties see.
    int best = 0;
    for (int i = 1; i < L.open_count; ++i)
      if (L.open[i].f < L.open[best].f) best = i;
    const path_node taken = L.open[best];
    L.open[best] = L.open[L.open_count - 1];
    --L.open_count;
    // The goal test is applied when a node is taken, not when it is proposed.
    if (goal(taken.cell)) {
      std::vector<point> chain{taken.cell};
      path_node cur = taken;
      int links = 0;
      // Walks parents until a node whose parent is start, so start itself is added after the loop.
      // Example: a goal whose parent is start gives chain {goal}, then {goal, start}, reversed to
      // {start, goal}. More than 100 links returns 0.
      while (!same(cur.cell, start) && !same(cur.parent, start)) {
        if (++links > 100) return 0;
        const path_node* found = nullptr;
        for (int i = 0; i < L.closed_count && !found; ++i)
          if (same(L.closed[i].cell, cur.parent)) found = &L.closed[i];
        for (int i = 0; i < L.open_count && !found; ++i)
          if (same(L.open[i].cell, cur.parent)) found = &L.open[i];
        if (!found) return 0;
        chain.push_back(found->cell);
        if (chain.size() >= 64) return 2;
        cur = *found;
      }
      // When the start itself passes the goal test, the chain is just the start.
      if (!same(taken.cell, start)) chain.push_back(start);
      if (chain.size() >= 64) return 2;
      route.assign(chain.rbegin(), chain.rend());
      return 1;
    }
    for (int k = 0; k < 8; ++k) {
      point n;
      int16_t cost;
      if (!proposals(taken.cell, k, n, cost)) continue;
      const int16_t g2 = static_cast<int16_t>(taken.g + cost);
      if (!own_ok(taken.cell, n, g2)) continue;
      bool refused = false;
      // A copy with strictly smaller g refuses the neighbour; an equal g lets it in again.
      for (int i = 0; i < L.open_count; ++i)
        if (same(L.open[i].cell, n) && L.open[i].g < g2) refused = true;
      for (int i = 0; i < L.closed_count; ++i)
        if (same(L.closed[i].cell, n) && L.closed[i].g < g2) refused = true;
      if (refused) continue;
      ++accepted;
      path_node m;
      m.cell = n;
      m.parent = taken.cell;
      m.g = g2;
      m.h = h(n);
      m.f = static_cast<int16_t>(m.g + m.h);
      // Removes every closed copy of the cell, so an admitted neighbour is reopened.
      for (int i = 0; i < L.closed_count;) {
        if (same(L.closed[i].cell, n)) {
          L.closed[i] = L.closed[L.closed_count - 1];
          --L.closed_count;
        } else {
          ++i;
        }
      }
      bool overwrote = false;
      // Replaces every open copy in place rather than adding a duplicate.
      for (int i = 0; i < L.open_count; ++i)
        if (same(L.open[i].cell, n)) {
          L.open[i] = m;
          overwrote = true;
        }
      if (!overwrote) {
        // A full open list ends the search as a failure.
        if (L.open_count == 640) return 0;
        L.open[L.open_count++] = m;
      }
    }
    // When closed is full, the taken node goes back to open (if there is room) and the search
    // fails.
    if (L.closed_count == 640) {
      if (L.open_count < 640) L.open[L.open_count++] = taken;
      return 0;
    }
    L.closed[L.closed_count++] = taken;
  }
  return 0;
}

// A straight step costs 16n. A diagonal step reads distance_table at offset (16n, 16n) in rows 128
// wide; for n=1 that is index 2064.
inline int16_t literal_cost(int n, bool diagonal) {
  return diagonal ? distance_table()[16 * n * 128 + 16 * n] : static_cast<int16_t>(16 * n);
}

inline bool literal_find_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int w, int h, bool terrain_only,
                              std::vector<point>& route) {
  route.clear();
  point S{sx / 64, sy / 64};
  const point G{gx / 64, gy / 64};
  // If the start's cell corner cannot be reached in a straight line, the cell one down and right
  // is tried instead.
  if (!can_move_straight(sx, sy, S.x * 64, S.y * 64, w * 64, h * 64, true)) {
    S = point{S.x + 1, S.y + 1};
    if (!can_move_straight(sx, sy, S.x * 64, S.y * 64, w * 64, h * 64, true)) return false;
  }
  if (!loc_in_map_bounds(G.x * 64, G.y * 64)) return false;
  if (path_cell_is_blocked(G.x, G.y, terrain_only)) return false;
  // A goal with all four orthogonal neighbours blocked is refused.
  if (path_cell_is_blocked(G.x, G.y - 1, terrain_only) && path_cell_is_blocked(G.x - 1, G.y, terrain_only) &&
      path_cell_is_blocked(G.x, G.y + 1, terrain_only) && path_cell_is_blocked(G.x + 1, G.y, terrain_only))
    return false;
  // Example: a goal 5 cells away takes steps of 2 with a cap of 48 while exploring; in combat it
  // takes steps of 1 with a cap of 32.
  const int near = game_mode == game_mode_combat ? 6 : 4;
  const int step = dist_max_axis(G.x, G.y, S.x, S.y) <= near ? 1 : 2;
  const int cap = step == 1 ? 32 : 48;
  if (dist_max_axis(G.x, G.y, S.x, S.y) >= 36) return false;
  if (same(G, S)) {
    route.push_back(point{G.x * 64, G.y * 64});
    return true;
  }
  // A start cell blocked for the body moves to the first free neighbour in direction order 0 to 7.
  if (any_path_cell_blocked(S.x, S.y, w, h, terrain_only)) {
    bool moved = false;
    for (int16_t d = 0; d < 8 && !moved; ++d) {
      const point n = offset_loc_by_dir(S.x, S.y, d, 1);
      if (!any_path_cell_blocked(n.x, n.y, w, h, terrain_only)) {
        S = n;
        moved = true;
      }
    }
    if (!moved) return false;
  }
  // The heuristic is 0 within one step of the goal, and otherwise distance times 16, in the same
  // units as the costs.
  auto hf = [&](point c) {
    return dist_max_axis(c.x, c.y, G.x, G.y) < step ? int16_t{0}
                                                    : static_cast<int16_t>(dist_approx(c.x, c.y, G.x, G.y) * 16);
  };
  auto proposals = [&](point c, int k, point& n, int16_t& cost) {
    n = offset_loc_by_dir(c.x, c.y, static_cast<int16_t>(k), step);
    cost = literal_cost(step, k & 1);
    return true;
  };
  auto own_ok = [&](point a, point b, int16_t g2) {
    // Example: g=512 gives 32 cells, which is refused when the cap is 32.
    if ((g2 >> 4) >= cap) return false;
    if (b.x < 0 || b.y < 0 || b.x >= 512 || b.y >= 512) return false;
    // Checks every cell in the box from the nearer corner to the further one, widened by the
    // body's w and h.
    for (int x = std::min(a.x, b.x); x < std::max(a.x, b.x) + w; ++x)
      for (int y = std::min(a.y, b.y); y < std::max(a.y, b.y) + h; ++y)
        if (path_cell_is_blocked(x, y, terrain_only)) return false;
    return true;
  };
  // The search can stop up to one step short of the goal, so G is appended afterwards when
  // missing.
  auto goal = [&](point c) { return dist_max_axis(c.x, c.y, G.x, G.y) < step; };
  std::vector<point> cells;
  if (literal_search(S, hf(S), proposals, own_ok, hf, goal, cells) != 1) return false;
  if (!same(cells.back(), G)) cells.push_back(G);
  for (const point& c : cells) route.push_back(point{c.x * 64, c.y * 64});
  return true;
}

inline bool literal_find_combat_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int avoid,
                                     std::vector<point>& route) {
  route.clear();
  const point S{sx / 128, sy / 128}, G{gx / 128, gy / 128};
  if (!loc_in_map_bounds(gx, gy) || cell_is_blocked(G.x, G.y)) return false;
  if (dist_max_axis(G.x, G.y, S.x, S.y) >= 36) return false;
  if (same(G, S)) {
    route.push_back(point{G.x * 128, G.y * 128});
    return true;
  }
  auto hf = [&](point c) {
    return same(c, G) ? int16_t{0} : static_cast<int16_t>(dist_approx(c.x, c.y, G.x, G.y) * 16);
  };
  auto proposals = [&](point c, int k, point& n, int16_t& cost) {
    n = offset_loc_by_dir(c.x, c.y, static_cast<int16_t>(k), 1);
    cost = literal_cost(1, k & 1);
    return true;
  };
  auto own_ok = [&](point, point b, int16_t g2) {
    if ((g2 >> 4) >= 48) return false;
    if (b.x < 0 || b.y < 0 || b.x >= 256 || b.y >= 256) return false;
    if (cell_is_blocked(b.x, b.y)) return false;
    // The goal cell is exempt from the foe tests. avoid 1 and 2 pass different arguments to
    // cell_next_to_foe; any other value skips the foe test.
    if (same(b, G)) return true;
    if (avoid == 1 && cell_next_to_foe(b.x, b.y, 0)) return false;
    if (avoid == 2 && cell_next_to_foe(b.x, b.y, 2)) return false;
    return true;
  };
  auto goal = [&](point c) { return same(c, G); };
  std::vector<point> cells;
  if (literal_search(S, hf(S), proposals, own_ok, hf, goal, cells) != 1) return false;
  for (const point& c : cells) route.push_back(point{c.x * 128, c.y * 128});
  return true;
}

inline int literal_nearest_waypoint(int32_t x, int32_t y, bool explored_only) {
  const zone_map& m = current_zone_map();
  // Tiles are 256 units. Mode 1 is tried first; mode 0 is tried only when no waypoint passes with
  // mode 1.
  const point t{x >> 8, y >> 8};
  for (int mode = 1; mode >= 0; --mode) {
    int best = -1, best_d = 0;
    for (int i = 0; i < 600; ++i) {
      const waypoint& w = m.waypoints[i];
      // Waypoint slots with in_use of 0 or less are skipped.
      if (w.in_use <= 0) continue;
      if (explored_only && !tile_is_explored(w.tile.x, w.tile.y)) continue;
      if (dist_max_axis(w.tile.x, w.tile.y, t.x, t.y) > 8) continue;
      if (line_is_blocked(w.tile.x * 256 + 128, w.tile.y * 256 + 128, x, y, static_cast<int16_t>(mode), false, 0, 0))
        continue;
      const int d = dist_exact(w.tile.x, w.tile.y, t.x, t.y);
      // The least exact distance wins; ties keep the lower index.
      if (best < 0 || d < best_d) {
        best = i;
        best_d = d;
      }
    }
    if (best >= 0) return best;
  }
  return -1;
}

inline bool literal_find_waypoint_route(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool explored_only,
                                        std::vector<point>& route, bool& too_far) {
  route.clear();
  too_far = false;
  const int a = literal_nearest_waypoint(sx, sy, explored_only);
  const int b = literal_nearest_waypoint(gx, gy, explored_only);
  if (a < 0 || b < 0) return false;
  const waypoint* w = current_zone_map().waypoints;
  // A waypoint's position is its tile corner plus 64 units in each axis.
  auto at = [&](int i) { return point{w[i].tile.x * 256 + 64, w[i].tile.y * 256 + 64}; };
  if (a == b) {
    route.push_back(at(a));
    return true;
  }
  // Nodes are named by waypoint index in x.
  auto hf = [&](point c) {
    return static_cast<int16_t>(dist_approx(w[c.x].tile.x, w[c.x].tile.y, w[b].tile.x, w[b].tile.y));
  };
  auto proposals = [&](point c, int k, point& n, int16_t& cost) {
    const int l = w[c.x].links[k];
    // Link slots that are negative, out of range, or point back to the same waypoint are skipped.
    if (l < 0 || l >= 600 || l == c.x) return false;
    if (explored_only && !tile_is_explored(w[l].tile.x, w[l].tile.y)) return false;
    n = point{l, 0};
    cost = static_cast<int16_t>(dist_approx(w[c.x].tile.x, w[c.x].tile.y, w[l].tile.x, w[l].tile.y));
    return true;
  };
  auto own_ok = [](point, point, int16_t) { return true; };
  auto goal = [&](point c) { return c.x == b; };
  std::vector<point> nodes;
  const int r = literal_search(point{a, 0}, hf(point{a, 0}), proposals, own_ok, hf, goal, nodes);
  // too_far is set only when the chain came out too long.
  too_far = r == 2;
  if (r != 1) return false;
  for (const point& n : nodes) route.push_back(at(n.x));
  return true;
}

}  // namespace test_support
