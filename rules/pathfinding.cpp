/*
 * Finds routes for walkers with one A* engine run over three graphs: the path-cell grid of
 * find_path, the combat cells of find_combat_path and the zone's waypoint links of
 * find_waypoint_route. Each finder empties route_length and calls run_search, which first resets
 * the node table and buckets; the chain of node ids left in chain_ids is then turned into world
 * points in route_buffer, start first, so every call overwrites the previous route. The same code
 * builds the party's move order, spreading several movers over formation places through
 * start_move_to_loc. It also moves creatures and floor items between tile rectangles for run_port.
 */
#include "rules/pathfinding.h"
#include "world/utilities.h"
#include "rules/selection.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "render/markers.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "world/blockage.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/party_record.h"
#include "world/coordinates.h"
#include "world/tile_maps.h"
#include "world/zone.h"
#include "world/message_log.h"

// Result of the latest finder call, start first; route_length stays 0 after a failed call, because
// every finder and begin_search zero it first. formation_origin reads it right after its own
// find_path.
point route_buffer[route_buffer_size];
int16_t route_length = 0;

namespace {

// ---- the search engine ----------------------------------------------------------------------
//
// The rules of the search are those of two plain lists of 640 nodes scanned from the front: the
// open node with the least f is taken (the first in list order on ties) and its place is filled
// by the last open node; a neighbour is refused when either list holds it with a smaller g; an
// accepted one replaces its closed entry or its open entry, or is appended. Every answer,
// route and failure follows from that order, so it is kept exactly; only the bookkeeping is
// faster: each node's list, position and values sit in a table indexed by the node, and the
// least f is found through one bit set of list positions per f value.

constexpr int max_node_ids = path_cells_per_side * path_cells_per_side;
// Which list a node of the current search is in; closed nodes are only marked and counted, never
// stored in an array.
constexpr uint8_t in_none = 0, in_open = 1, in_closed = 2;

// Per-node search record, indexed by node id. Its fields belong to the current search only when
// stamp equals search_stamp; node() refreshes just list, so g, h, f, parent and pos are read only
// after this search has written them.
struct node_info {
  uint32_t stamp;
  int32_t parent;
  int16_t g, h, f;
  int16_t pos;  // position in the open list
  uint8_t list;
};
node_info nodes[max_node_ids];
// Raised by begin_search so that every record of earlier searches counts as stale without clearing
// the table.
uint32_t search_stamp = 0;

// Open list in list order: a node's position here decides ties of f, which is why removal keeps
// the fill-from-last rule.
int32_t open_ids[path_list_size];
int16_t open_count = 0;
// Closed nodes are counted against path_list_size just as the open list is, so a search fails
// where a closed list of that size would be full.
int16_t closed_count = 0;

// Bit sets of open-list positions by f; f values outside the range switch the search to a
// plain scan for the rest of its run.
constexpr int f_buckets = 4096;
constexpr int pos_words = (path_list_size + 63) / 64;
// Three levels: bit w of bucket_top marks a non-zero summary word, bit f of bucket_summary marks a
// non-empty bucket f, and bucket_bits[f] holds the open positions with that f; 64 words of 64 bits
// cover the 4096 f values. bucket_count[f] tells when a bucket empties so the upper bits can be
// cleared.
uint64_t bucket_bits[f_buckets][pos_words];
uint64_t bucket_summary[f_buckets / 64];
uint64_t bucket_top = 0;  // bit w: summary word w is not zero
int16_t bucket_count[f_buckets];
// Once set, bucket_add and bucket_remove do nothing and least_f_position scans; only clear_buckets
// at the next begin_search sets it back.
bool scan_mode = false;

// Gives the node's record, marking it as in no list when an earlier search last touched it.
node_info& node(int32_t id) {
  node_info& n = nodes[id];
  if (n.stamp != search_stamp) {
    n.stamp = search_stamp;
    n.list = in_none;
  }
  return n;
}

void bucket_add(int16_t pos, int16_t f) {
  if (scan_mode) return;
  uint64_t* bits = bucket_bits[f];
  bits[pos >> 6] |= uint64_t{1} << (pos & 63);
  // The first position put into bucket f sets its summary bit and that summary word's bit in
  // bucket_top.
  if (bucket_count[f]++ == 0) {
    bucket_summary[f >> 6] |= uint64_t{1} << (f & 63);
    bucket_top |= uint64_t{1} << (f >> 6);
  }
}

void bucket_remove(int16_t pos, int16_t f) {
  if (scan_mode) return;
  bucket_bits[f][pos >> 6] &= ~(uint64_t{1} << (pos & 63));
  if (--bucket_count[f] == 0) {
    bucket_summary[f >> 6] &= ~(uint64_t{1} << (f & 63));
    // The top bit is cleared only when every bucket of that summary word is empty.
    if (bucket_summary[f >> 6] == 0) bucket_top &= ~(uint64_t{1} << (f >> 6));
  }
}

// Empties every bucket the open list still uses.
void clear_buckets() {
  // Works because the buckets hold exactly the open list's positions; a search that returned with
  // nodes still open leaves their bits set until this runs at the next begin_search. In scan mode
  // there is nothing to remove.
  if (!scan_mode)
    for (int16_t p = 0; p < open_count; ++p) bucket_remove(p, nodes[open_ids[p]].f);
  scan_mode = false;
}

void enter_scan_mode() {
  clear_buckets();
  scan_mode = true;
}

void set_f(node_info& n) {
  n.f = static_cast<int16_t>(n.g + n.h);
  // A g + h outside 0..4095 has no bucket, so the buckets are dropped for the rest of this search
  // instead of being indexed out of range.
  if (!scan_mode && (n.f < 0 || n.f >= f_buckets)) enter_scan_mode();
}

int16_t least_f_position() {
  // Strict < keeps the first position among equal f, the same choice as the buckets' lowest set
  // bit. Example: open f values 30, 20, 20 at positions 0, 1, 2 give position 1 either way.
  if (scan_mode) {
    int16_t best = 0;
    for (int16_t p = 1; p < open_count; ++p)
      if (nodes[open_ids[p]].f < nodes[open_ids[best]].f) best = p;
    return best;
  }
  // Lowest non-empty f first, then its lowest position. Called only while open_count is above 0,
  // so bucket_top is not zero here outside scan mode.
  const int w = std::countr_zero(bucket_top);
  const int f = w * 64 + std::countr_zero(bucket_summary[w]);
  const uint64_t* bits = bucket_bits[f];
  for (int k = 0;; ++k)
    if (bits[k]) return static_cast<int16_t>(k * 64 + std::countr_zero(bits[k]));
}

// New open nodes go at the end of the list, so later arrivals lose ties of f.
void open_append(int32_t id, node_info& n) {
  n.list = in_open;
  n.pos = open_count;
  open_ids[open_count++] = id;
  bucket_add(n.pos, n.f);
}

// Takes the node at the position out; the last open node moves into its place.
void open_remove(int16_t pos) {
  node_info& n = nodes[open_ids[pos]];
  bucket_remove(pos, n.f);
  n.list = in_none;
  const int16_t last = static_cast<int16_t>(--open_count);
  if (pos == last) return;
  // The moved node changes position, so its bucket bit moves from last to pos.
  const int32_t moved = open_ids[last];
  node_info& m = nodes[moved];
  bucket_remove(last, m.f);
  open_ids[pos] = moved;
  m.pos = pos;
  bucket_add(pos, m.f);
}

void begin_search() {
  clear_buckets();
  // On wrap-around every stamp is zeroed and counting restarts at 1, so no old record can match
  // the new stamp.
  if (++search_stamp == 0) {
    std::memset(nodes, 0, sizeof nodes);
    search_stamp = 1;
  }
  open_count = 0;
  closed_count = 0;
  route_length = 0;
}

enum class walk_result { found, failed, too_long };

// The chain from the start to the node, start first, into chain (at most route_buffer_size).
walk_result walk_back(int32_t id, int32_t start, int32_t* chain, int16_t& length) {
  // back collects the goal first, then its parents; it is reversed into chain at the end.
  int32_t back[route_buffer_size];
  int n = 0;
  back[n++] = id;
  int32_t cur = id;
  int links = 0;
  // Stops at the start or at the node whose parent is the start, which is appended below. Example:
  // goal G with parent A, whose parent is start S, gives back G, A, S and chain S, A, G of length
  // 3; a goal equal to the start gives a chain of 1.
  while (cur != start && nodes[cur].parent != start) {
    const int32_t p = nodes[cur].parent;
    // More than 100 parent links, or a parent that is in no list of this search, ends the walk as
    // a failure instead of following stale records.
    if (++links > 100) return walk_result::failed;
    if (nodes[p].stamp != search_stamp || nodes[p].list == in_none) return walk_result::failed;
    if (n == route_buffer_size) return walk_result::too_long;
    back[n++] = p;
    cur = p;
  }
  if (id != start) {
    if (n == route_buffer_size) return walk_result::too_long;
    back[n++] = start;
  }
  // A chain of route_buffer_size points or more is too_long, so a found chain holds at most
  // route_buffer_size - 1 points.
  if (n >= route_buffer_size) return walk_result::too_long;
  for (int k = 0; k < n; ++k) chain[k] = back[n - 1 - k];
  length = static_cast<int16_t>(n);
  return walk_result::found;
}

// The engine. The graph gives: start_h(), goal(id), neighbour(id, k, out id, out cost) for
// proposals k = 0..7 (false: none), cost_ok(g), h(id), enter_ok(from, to) (its own tests).
template <class graph>
walk_result run_search(graph& gr, int32_t start, int32_t* chain, int16_t& length) {
  // The start's parent is itself; its g is 0, so its f is its heuristic alone.
  begin_search();
  node_info& s = node(start);
  s.parent = start;
  s.g = 0;
  s.h = gr.start_h();
  set_f(s);
  open_append(start, s);
  int32_t accepted = 0;
  // path_accept_limit counts accepted neighbours, not removed nodes; reaching it fails the search
  // just as an empty open list does.
  while (open_count > 0 && accepted < path_accept_limit) {
    const int16_t pos = least_f_position();
    const int32_t id = open_ids[pos];
    open_remove(pos);
    // The goal test is made when a node leaves the open list, not when it is proposed, so the goal
    // node taken first has the least f among the open nodes.
    if (gr.goal(id)) return walk_back(id, start, chain, length);
    const int16_t g = nodes[id].g;
    for (int k = 0; k < 8; ++k) {
      int32_t nid;
      int16_t cost;
      if (!gr.neighbour(id, k, nid, cost)) continue;
      const int16_t g2 = static_cast<int16_t>(g + cost);
      if (!gr.cost_ok(g2)) continue;
      node_info& m = node(nid);
      // Equal g is not refused: the node is accepted again, takes this parent and counts toward
      // path_accept_limit.
      if (m.list != in_none && m.g < g2) continue;
      if (!gr.enter_ok(id, nid)) continue;
      ++accepted;
      m.parent = id;
      m.g = g2;
      m.h = gr.h(nid);
      // An open node keeps its list position; only its f bucket changes.
      if (m.list == in_open) {
        bucket_remove(m.pos, m.f);
        set_f(m);
        bucket_add(m.pos, m.f);
        continue;
      }
      // A closed node goes back to the open list, so it stops counting as closed.
      if (m.list == in_closed) --closed_count;
      set_f(m);
      // A full open list ends the search as a failure, even when the goal is still reachable.
      if (open_count == path_list_size) return walk_result::failed;
      open_append(nid, m);
    }
    // The same holds when the closed count would pass path_list_size; the node taken is closed
    // only after all eight proposals.
    if (closed_count == path_list_size) return walk_result::failed;
    ++closed_count;
    nodes[id].list = in_closed;
  }
  return walk_result::failed;
}

// Costs are in sixteenths of a cell: 16 per cell for an orthogonal move, and the distance table's
// entry at (16n, 16n) for a diagonal of n cells.
int16_t step_cost(int32_t n, bool diagonal) {
  if (!diagonal) return static_cast<int16_t>(16 * n);
  return distance_table()[16 * n * distance_table_side + 16 * n];
}

// The heuristic on the same scale as step_cost, so g + h compares like with like.
int16_t cell_h(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return static_cast<int16_t>(dist_approx(ax, ay, bx, by) * 16);
}

// ---- the path-cell grid ---------------------------------------------------------------------

// Whether any path cell of [x0, x1) x [y0, y1) is blocked; cells off the grid are.
bool area_blocked(const uint8_t* map, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The map packs eight x cells per byte: cell (x, y) is bit x mod 8 of byte (x / 8) *
  // path_cells_per_side + y. A box reaching past the grid counts as blocked.
  if (x0 < 0 || y0 < 0 || x1 > path_cells_per_side || y1 > path_cells_per_side) return true;
  for (int32_t bx = x0 >> 3; bx <= (x1 - 1) >> 3; ++bx) {
    const int lo = bx * 8 < x0 ? x0 - bx * 8 : 0;
    const int hi = bx * 8 + 8 > x1 ? x1 - bx * 8 : 8;
    // Bits lo to hi - 1 of this byte column. Example: x0 = 5, x1 = 11 gives mask 0xe0 for column 0
    // (x 5 to 7) and 0x07 for column 1 (x 8 to 10).
    const uint8_t mask = static_cast<uint8_t>((0xff << lo) & (0xff >> (8 - hi)));
    const uint8_t* column = map + bx * path_cells_per_side;
    int32_t y = y0;
    for (; y + 8 <= y1; y += 8) {
      uint64_t v;
      std::memcpy(&v, column + y, 8);
      // Eight y rows at once, with the mask copied into each of the eight bytes; the remaining
      // rows go one byte at a time.
      if (v & (mask * 0x0101010101010101ull)) return true;
    }
    for (; y < y1; ++y)
      if (column[y] & mask) return true;
  }
  return false;
}

// Grid of path cells with id = x * path_cells_per_side + y, goal cell (gx, gy), a footprint of bw
// by bh cells, moves of step cells and a cap on g in whole cells.
struct path_graph {
  const uint8_t* map;
  int32_t gx, gy, bw, bh, step;
  int16_t cap, start_hv;
  int16_t orth, diag;

  int16_t start_h() const { return start_hv; }
  // h is 0 wherever goal() holds, matching the goal test.
  int16_t hv(int32_t x, int32_t y) const {
    return dist_max_axis(x, y, gx, gy) < step ? int16_t{0} : cell_h(x, y, gx, gy);
  }
  int16_t h(int32_t id) const { return hv(id / path_cells_per_side, id % path_cells_per_side); }
  // With step 2 the cells reachable from the start may skip the goal cell, so any cell within step
  // - 1 of it on both axes counts; find_path then appends the exact goal.
  bool goal(int32_t id) const {
    return dist_max_axis(id / path_cells_per_side, id % path_cells_per_side, gx, gy) < step;
  }
  bool neighbour(int32_t id, int k, int32_t& nid, int16_t& cost) const {
    const point p =
        offset_loc_by_dir(id / path_cells_per_side, id % path_cells_per_side, static_cast<int16_t>(k), step);
    if (p.x < 0 || p.y < 0 || p.x >= path_cells_per_side || p.y >= path_cells_per_side) return false;
    nid = p.x * path_cells_per_side + p.y;
    // Odd proposals take the diagonal cost, even ones the orthogonal cost.
    cost = (k & 1) ? diag : orth;
    return true;
  }
  // g >> 4 turns sixteenths back into cells; find_path sets the cap to 32 cells for step 1 and 48
  // for step 2.
  bool cost_ok(int16_t g) const { return (g >> 4) < cap; }
  bool enter_ok(int32_t from, int32_t to) const {
    const int32_t ax = from / path_cells_per_side, ay = from % path_cells_per_side;
    const int32_t bx = to / path_cells_per_side, by = to % path_cells_per_side;
    // Tests the box from the smaller corner of the two cells to the larger one plus the footprint,
    // so the footprint at both ends and between them must be clear. Example: from (10, 10) to (12,
    // 12) with a 2 by 2 footprint tests cells 10 to 13 on both axes. The box is the same in either
    // direction.
    return !area_blocked(map, ax < bx ? ax : bx, ay < by ? ay : by, (ax > bx ? ax : bx) + bw, (ay > by ? ay : by) + bh);
  }
};

// Early rejection: the set of nodes that pass the goal test is flooded backwards through the
// same moves; when the flood ends (within a small budget) without meeting the start, no search
// can reach the goal, whatever its caps. A goal sealed in a small room is answered at once
// instead of filling both lists.
constexpr int flood_budget = 40;
uint32_t flood_marks[max_node_ids];
uint32_t flood_stamp = 0;

// Stamped like the node table, so each flood starts with no marks.
bool goal_is_sealed(const path_graph& gr, int32_t sx, int32_t sy) {
  if (++flood_stamp == 0) {
    std::memset(flood_marks, 0, sizeof flood_marks);
    flood_stamp = 1;
  }
  int32_t queue[flood_budget];
  int n = 0;
  // Seeds are the goal cells on the start's lattice, whose differences from the start divide by
  // step; for steps 1 and 2 that is at most nine, within flood_budget. Seeds whose footprint is
  // blocked are skipped, and a flood with no seed reports the goal sealed.
  for (int32_t x = gr.gx - gr.step + 1; x < gr.gx + gr.step; ++x)
    for (int32_t y = gr.gy - gr.step + 1; y < gr.gy + gr.step; ++y) {
      if ((x - sx) % gr.step != 0 || (y - sy) % gr.step != 0) continue;
      if (x < 0 || y < 0 || x >= path_cells_per_side || y >= path_cells_per_side) continue;
      if (x == sx && y == sy) return false;
      if (area_blocked(gr.map, x, y, x + gr.bw, y + gr.bh)) continue;
      const int32_t id = x * path_cells_per_side + y;
      if (flood_marks[id] == flood_stamp) continue;
      flood_marks[id] = flood_stamp;
      queue[n++] = id;
    }
  const int32_t start = sx * path_cells_per_side + sy;
  for (int head = 0; head < n; ++head) {
    const int32_t id = queue[head];
    for (int k = 0; k < 8; ++k) {
      int32_t nid;
      int16_t cost;
      if (!gr.neighbour(id, k, nid, cost) || flood_marks[nid] == flood_stamp) continue;
      // The entry box does not depend on direction, so a backward step passes exactly when the
      // forward one would.
      if (!gr.enter_ok(id, nid)) continue;
      if (nid == start) return false;
      // Out of budget: the goal may still be reachable, so the flood reports it open and lets the
      // search decide.
      if (n == flood_budget) return false;
      flood_marks[nid] = flood_stamp;
      queue[n++] = nid;
    }
  }
  // The flood ran dry without meeting the start, so no sequence of moves joins them.
  return true;
}

bool path_box_clear(const uint8_t* map, int32_t x, int32_t y, int32_t w, int32_t h) {
  return !area_blocked(map, x, y, x + w, y + h);
}

// Chain of node ids shared by all three finders, valid only until the next search.
int32_t chain_ids[route_buffer_size];

}  // namespace

// Route for a box of w by h cells from world point (sx, sy) to (gx, gy) on a grid of cell_size
// units; terrain_only picks terrain_path_cells over occupied_path_cells. Every refusal returns
// false with route_length 0.
bool find_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int16_t cell_size, int16_t w, int16_t h,
               bool terrain_only) {
  route_length = 0;
  if (cell_size <= 0) cell_size = 64;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  int32_t cx = sx / cell_size, cy = sy / cell_size;
  const int32_t tx = gx / cell_size, ty = gy / cell_size;
  // When the start point cannot move straight to its own cell's corner, the cell one further on
  // both axes is tried instead, and the route fails if that one cannot be reached either.
  if (!can_move_straight(sx, sy, cx * cell_size, cy * cell_size, w * cell_size, h * cell_size, true)) {
    ++cx;
    ++cy;
    if (!can_move_straight(sx, sy, cx * cell_size, cy * cell_size, w * cell_size, h * cell_size, true)) return false;
  }
  if (!loc_in_map_bounds(tx * cell_size, ty * cell_size)) return false;
  if (path_cell_is_blocked(tx, ty, terrain_only)) return false;
  // The goal cell needs at least one of its four even-direction neighbours unblocked.
  bool open_side = false;
  for (int16_t d = 0; d < 8; d += 2) {
    const point n = offset_loc_by_dir(tx, ty, d, 1);
    if (!path_cell_is_blocked(n.x, n.y, terrain_only)) open_side = true;
  }
  if (!open_side) return false;
  const int32_t near_limit = game_mode == game_mode_combat ? 6 : 4;
  const int32_t far = dist_max_axis(tx, ty, cx, cy);
  // Goals farther than near_limit cells on either axis are searched in 2-cell moves. Example: a
  // goal 5 cells away uses step 1 in combat, where the limit is 6, and step 2 otherwise, where it
  // is 4.
  const int32_t step = far <= near_limit ? 1 : 2;
  if (far >= path_distance_limit) return false;
  if (tx == cx && ty == cy) {
    route_buffer[0] = point{tx * cell_size, ty * cell_size};
    route_length = 1;
    return true;
  }
  const uint8_t* map = terrain_only ? terrain_path_cells : occupied_path_cells;
  // A start whose footprint is blocked moves to the first neighbour cell, in direction order 0 to
  // 7, whose footprint is clear; with none the route fails.
  if (!path_box_clear(map, cx, cy, w, h)) {
    bool moved = false;
    for (int16_t d = 0; d < 8 && !moved; ++d) {
      const point n = offset_loc_by_dir(cx, cy, d, 1);
      if (path_box_clear(map, n.x, n.y, w, h)) {
        cx = n.x;
        cy = n.y;
        moved = true;
      }
    }
    if (!moved) return false;
  }
  path_graph gr{map,
                tx,
                ty,
                w,
                h,
                step,
                static_cast<int16_t>(step == 1 ? 32 : 48),
                0,
                step_cost(step, false),
                step_cost(step, true)};
  gr.start_hv = gr.hv(cx, cy);
  // The flood test is skipped when the start already passes the goal test.
  if (!gr.goal(cx * path_cells_per_side + cy) && goal_is_sealed(gr, cx, cy)) return false;
  int16_t n = 0;
  if (run_search(gr, cx * path_cells_per_side + cy, chain_ids, n) != walk_result::found) return false;
  for (int16_t k = 0; k < n; ++k)
    route_buffer[k] =
        point{chain_ids[k] / path_cells_per_side * cell_size, chain_ids[k] % path_cells_per_side * cell_size};
  const int32_t last = chain_ids[n - 1];
  // The search stopped at a cell near the goal, so the exact goal cell is added as the last point
  // when there is room.
  if (last != tx * path_cells_per_side + ty) {
    if (n == route_buffer_size) return false;
    route_buffer[n++] = point{tx * cell_size, ty * cell_size};
  }
  route_length = n;
  return true;
}

namespace {

// Grid of combat cells with id = x * cells_per_side + y: the goal is the exact cell, moves are 1
// cell, g is capped at 48 cells and there is no flood pre-check.
struct combat_graph {
  int32_t gx, gy;
  int16_t avoid, start_hv;

  int16_t start_h() const { return start_hv; }
  int16_t hv(int32_t x, int32_t y) const { return x == gx && y == gy ? int16_t{0} : cell_h(x, y, gx, gy); }
  int16_t h(int32_t id) const { return hv(id / cells_per_side, id % cells_per_side); }
  bool goal(int32_t id) const { return id == gx * cells_per_side + gy; }
  bool neighbour(int32_t id, int k, int32_t& nid, int16_t& cost) const {
    const point p = offset_loc_by_dir(id / cells_per_side, id % cells_per_side, static_cast<int16_t>(k), 1);
    if (p.x < 0 || p.y < 0 || p.x >= cells_per_side || p.y >= cells_per_side) return false;
    nid = p.x * cells_per_side + p.y;
    cost = (k & 1) ? step_cost(1, true) : step_cost(1, false);
    return true;
  }
  bool cost_ok(int16_t g) const { return (g >> 4) < 48; }
  bool enter_ok(int32_t, int32_t to) const {
    const int32_t x = to / cells_per_side, y = to % cells_per_side;
    if (cell_is_blocked(x, y)) return false;
    // The goal cell is exempt from the foe tests, so avoid never refuses the goal itself.
    if (x == gx && y == gy) return true;
    // avoid 1 and 2 refuse cells for which cell_next_to_foe holds with arguments 0 and 2; avoid 0
    // tests only blockage.
    if (avoid == 1 && cell_next_to_foe(x, y, 0)) return false;
    if (avoid == 2 && cell_next_to_foe(x, y, 2)) return false;
    return true;
  }
};

}  // namespace

// Route points are cell corners from get_cell_corner. The goal must be in bounds, unblocked and
// nearer than path_distance_limit cells; a start in the goal cell gives a one-point route before
// the start's range is checked.
bool find_combat_path(int32_t sx, int32_t sy, int32_t gx, int32_t gy, int16_t avoid) {
  route_length = 0;
  const point s = world_to_cell(sx, sy), g = world_to_cell(gx, gy);
  if (!loc_in_map_bounds(gx, gy) || cell_is_blocked(g.x, g.y)) return false;
  if (dist_max_axis(g.x, g.y, s.x, s.y) >= path_distance_limit) return false;
  if (g.x == s.x && g.y == s.y) {
    route_buffer[0] = get_cell_corner(g.x, g.y);
    route_length = 1;
    return true;
  }
  if (!cell_in_range(s.x, s.y)) return false;
  combat_graph gr{g.x, g.y, avoid, 0};
  gr.start_hv = gr.hv(s.x, s.y);
  int16_t n = 0;
  if (run_search(gr, s.x * cells_per_side + s.y, chain_ids, n) != walk_result::found) return false;
  for (int16_t k = 0; k < n; ++k)
    route_buffer[k] = get_cell_corner(chain_ids[k] / cells_per_side, chain_ids[k] % cells_per_side);
  route_length = n;
  return true;
}

namespace {

bool waypoint_usable(const waypoint& w, bool explored_only) {
  if (w.in_use <= 0) return false;
  return !explored_only || tile_is_explored(w.tile.x, w.tile.y);
}

// Waypoint ids are table indices; costs and h are plain dist_approx tile distances, not
// sixteenths, and there are no caps or entry tests beyond the link checks.
struct waypoint_graph {
  const waypoint* wps;
  int32_t goal_id;
  bool explored_only;
  int16_t start_hv;

  int16_t start_h() const { return start_hv; }
  int16_t h(int32_t id) const {
    const point a = wps[id].tile, b = wps[goal_id].tile;
    return static_cast<int16_t>(dist_approx(a.x, a.y, b.x, b.y));
  }
  bool goal(int32_t id) const { return id == goal_id; }
  bool neighbour(int32_t id, int k, int32_t& nid, int16_t& cost) const {
    const int16_t link = wps[id].links[k];
    // Links come from the campaign file: one past the table is no link, and neither is a link
    // of a waypoint to itself, which would put the node in both lists at once.
    if (link < 0 || link >= zone_waypoints || link == id) return false;
    if (explored_only && !tile_is_explored(wps[link].tile.x, wps[link].tile.y)) return false;
    nid = link;
    const point a = wps[id].tile, b = wps[link].tile;
    cost = static_cast<int16_t>(dist_approx(a.x, a.y, b.x, b.y));
    return true;
  }
  bool cost_ok(int16_t) const { return true; }
  bool enter_ok(int32_t, int32_t) const { return true; }
};

// Tile coordinates times 256 plus 64 on each axis.
point waypoint_point(const waypoint& w) { return point{w.tile.x * 256 + 64, w.tile.y * 256 + 64}; }

}  // namespace

// Index of the waypoint nearest (x, y) by exact tile distance, among those within 8 tiles on both
// axes whose line from tile * 256 + 128 to (x, y) is not blocked; ties keep the lower index.
// line_is_blocked mode 1 is tried over the whole table first and mode 0 only when that finds none;
// -1 when neither finds one.
int16_t find_nearest_waypoint(int32_t x, int32_t y, bool explored_only) {
  const zone_map& m = current_zone_map();
  const point t = world_to_tile(x, y);
  for (int16_t mode = 1; mode >= 0; --mode) {
    int16_t best = -1;
    int32_t best_d = 0;
    for (int16_t i = 0; i < zone_waypoints; ++i) {
      const waypoint& w = m.waypoints[i];
      if (!waypoint_usable(w, explored_only)) continue;
      if (dist_max_axis(w.tile.x, w.tile.y, t.x, t.y) > 8) continue;
      const int32_t d = dist_exact(w.tile.x, w.tile.y, t.x, t.y);
      // Distance is compared before the line test, so a nearer blocked waypoint does not hide a
      // farther clear one.
      if (best >= 0 && d >= best_d) continue;
      if (line_is_blocked(w.tile.x * 256 + 128, w.tile.y * 256 + 128, x, y, mode, false, 0, 0)) continue;
      best = i;
      best_d = d;
    }
    if (best >= 0) return best;
  }
  return -1;
}

bool find_waypoint_route(int32_t sx, int32_t sy, int32_t gx, int32_t gy, bool explored_only) {
  route_length = 0;
  // During a cutscene unexplored waypoints are usable too.
  if (cutscene_running) explored_only = false;
  const int16_t a = find_nearest_waypoint(sx, sy, explored_only);
  const int16_t b = find_nearest_waypoint(gx, gy, explored_only);
  if (a < 0 || b < 0) return false;
  const waypoint* wps = current_zone_map().waypoints;
  // Both ends map to the same waypoint, so the route is that one point.
  if (a == b) {
    route_buffer[0] = waypoint_point(wps[a]);
    route_length = 1;
    return true;
  }
  waypoint_graph gr{wps, b, explored_only, 0};
  gr.start_hv = gr.h(a);
  int16_t n = 0;
  const walk_result r = run_search(gr, a, chain_ids, n);
  // Only a chain too long for route_buffer is reported to the player; other failures are silent
  // here.
  if (r == walk_result::too_long)
    add_log_line("This destination is too far away. Please try to move somewhere closer to where you are.",
                 log_kind_red);
  if (r != walk_result::found) return false;
  for (int16_t k = 0; k < n; ++k) route_buffer[k] = waypoint_point(wps[chain_ids[k]]);
  route_length = n;
  return true;
}

// Twelve formation places; each pair, times 48, goes to offset_point_along_line with the line from
// the formation origin to the goal, and place 0 has no offset.
const int16_t formation_offsets[formation_slots][2] = {{0, 0},   {-6, -3},  {-6, 3},   {-12, 0}, {-12, -6}, {-12, 6},
                                                       {-18, 3}, {-18, -3}, {-18, -9}, {-18, 9}, {-20, -3}, {-30, 3}};

// ---- the party's move order -------------------------------------------------------------------

namespace {

constexpr int16_t status_immobile = 21;

// A mover with any of these four statuses above 0 is skipped by the formation loop and gets no
// order.
bool left_out_of_formation(const creature_record& c) {
  return c.statuses[11] > 0 || c.statuses[13] > 0 || c.statuses[14] > 0 || c.statuses[15] > 0;
}

// The point the travel direction of a formation starts from: the first mover's position, or,
// when it cannot see the goal, a point of its path near the goal.
point formation_origin(const creature_record& first, point p) {
  point from = first.body.position;
  const int32_t half = int_rect_width(first.body.box) / 2;
  // A clear line to the goal, a goal more than 3072 units away on an axis, no terrain path or a
  // route of one point all give the mover's own position.
  if (!line_is_blocked(from.x, from.y, p.x, p.y, 0, false, half, half)) return from;
  if (dist_max_axis(from.x, from.y, p.x, p.y) > 3072) return from;
  const int16_t w = static_cast<int16_t>(std::max(1, int_rect_width(first.body.box) / 64));
  const int16_t h = static_cast<int16_t>(std::max(1, int_rect_height(first.body.box) / 64));
  if (!find_path(from.x, from.y, p.x, p.y, 64, w, h, true)) return from;
  const int n = route_length;
  // Example: a route of 12 points gives k = 10 and one of 18 points gives 15; 4 points give 2, the
  // point before the goal.
  int k;
  if (n > 5)
    k = n * 5 / 6;
  else if (n > 1)
    k = n - 2;
  else
    return from;
  // A route of 6 points gives k = 5, its last point: the goal itself, and a travel direction
  // of no length that would stack the whole formation on the goal. Stay one point short.
  if (k > n - 2) k = n - 2;
  from = route_buffer[k];
  while (k < n - 2 && line_is_blocked(p.x, p.y, route_buffer[k].x, route_buffer[k].y, 0, false, 32, 32)) ++k;
  // Later points are tried while the goal cannot see them; when the walk reaches n - 2, from keeps
  // the point chosen first.
  if (k < n - 2) from = route_buffer[k];
  return from;
}

// The next place after s marked usable, or formation_slots when none is left.
int next_usable(const bool* usable, int s) {
  for (int k = s + 1; k < formation_slots; ++k)
    if (usable[k]) return k;
  return formation_slots;
}

}  // namespace

void order_party_move(point p) {
  // The goal is snapped to 128 units and must be on an explored tile with its 128-unit square
  // passable; otherwise the order is dropped silently.
  snap_point_to_128(p);
  const point tile = world_to_tile(p.x, p.y);
  if (!tile_is_explored(tile.x, tile.y)) return;
  if (!rect_is_passable(int_rect{p.y, p.x, p.y + 128, p.x + 128}, nullptr, false)) return;
  select_party(0);
  int16_t movers[party_slots];
  int count = 0;
  const bool combat = game_mode == game_mode_combat;
  // In combat only the active combatant moves; out of combat every present, selected party slot
  // does, and its current action is cleared first.
  if (combat) {
    const int16_t a = active_combatant;
    if (a < 0 || a >= creature_slots) return;
    creature_record& c = creatures[a];
    // Immobile: a player-controlled combatant is told so, any other loses 1000 action points, and
    // no move starts.
    if (c.statuses[status_immobile] > 0) {
      if (char_is_player_controlled(a))
        print_message("This character is cursed with immobility.", log_kind_normal);
      else
        deduct_char_ap(c, 1000);
      return;
    }
    movers[count++] = a;
  } else {
    for (int16_t n = 0; n < party_slots; ++n)
      if (char_is_present(n) && char_is_selected(n)) {
        movers[count++] = n;
        char_clear_action(creatures[n]);
      }
  }
  if (count == 0 || !loc_in_map_bounds(p.x, p.y)) return;
  const creature_record& first = creatures[movers[0]];
  // The leader's width in 64-unit cells; the loop below never looks past the widest footprint.
  const int32_t cells = std::clamp(int_rect_width(first.body.box) / 64, 1, largest_footprint / 64);
  bool standable = false;
  // The goal may shift up and left by up to cells - 1 steps of 64 on each axis, taking the first
  // standable point with i (x) outer and j (y) inner. Example: a 128-wide leader tries offsets (0,
  // 0), (0, -64), (-64, 0) and (-64, -64).
  for (int32_t i = 0; i < cells && !standable; ++i)
    for (int32_t j = 0; j < cells && !standable; ++j)
      if (char_can_stand_at(movers[0], p.x - 64 * i, p.y - 64 * j)) {
        p = point{p.x - 64 * i, p.y - 64 * j};
        standable = true;
      }
  if (!standable) return;

  // A single mover walks to the goal with no nearby replacement; combat forces a path search,
  // otherwise one may be searched.
  if (count == 1) {
    if (start_move_to_loc(movers[0], p.x, p.y, 0, combat ? 2 : 1, 1, -1))
      place_ground_marker(movers[0], p.x, p.y, 2, 32);
    else  // the player's own click: shown in the message box while the console is hidden
      print_message("Move: Can't get there from where you are.", log_kind_red);
    return;
  }

  // Movers are flagged ignore_in_blockage from here until every move of the order has been
  // started.
  for (int i = 0; i < count; ++i) creatures[movers[i]].ignore_in_blockage = 1;
  const point from = formation_origin(first, p);
  point slots[formation_slots];
  bool usable[formation_slots];
  for (int k = 0; k < formation_slots; ++k) {
    point q = offset_point_along_line(from.x, from.y, p.x, p.y, static_cast<int16_t>(48 * formation_offsets[k][0]),
                                      static_cast<int16_t>(48 * formation_offsets[k][1]));
    snap_point_to_64(q);
    slots[k] = q;
  }
  const int16_t facing = facing_of_direction_index(get_direction_to_point(from.x, from.y, p.x, p.y));
  for (int k = 0; k < formation_slots; ++k) {
    const point q = slots[k];
    // A place is usable when it is on the map, visible from place 0 under line_is_blocked mode 1
    // with a 32-unit margin, and its 64-unit square is passable.
    usable[k] = loc_in_map_bounds(q.x, q.y) && !line_is_blocked(slots[0].x, slots[0].y, q.x, q.y, 1, false, 32, 32) &&
                rect_is_passable(int_rect{q.y, q.x, q.y + 64, q.x + 64}, nullptr, true);
  }
  for (int i = 0; i < count; ++i) {
    creature_record& c = creatures[movers[i]];
    // Actions 3, 4 and 11 are reset to 0 before any mover is placed.
    if (c.action == 3 || c.action == 4 || c.action == 11) c.action = 0;
  }
  // s is the next place to hand out; it starts at place 0 whether or not place 0 is marked usable,
  // and advances only when a mover takes it.
  int s = 0;
  for (int i = 0; i < count; ++i) {
    const int16_t m = movers[i];
    creature_record& c = creatures[m];
    if (left_out_of_formation(c)) continue;
    // Wider creatures aim up and left of the place by their width beyond 64, in whole 64s: width
    // 128 shifts 64, width 192 shifts 128, and 64 or less shifts 0.
    const int32_t shift = (int_rect_width(c.body.box) - 64) / 64 * 64;
    auto try_slot = [&](int k) {
      const point t{slots[k].x - shift, slots[k].y - shift};
      // A mover already on its place only turns to the formation's facing; a move to a place may
      // take a nearby standable goal, and either way a ground marker is placed.
      if (c.body.position.x == t.x && c.body.position.y == t.y) {
        c.facing = facing;
      } else if (!start_move_to_loc(m, t.x, t.y, 1, 1, 1, facing)) {
        return false;
      }
      place_ground_marker(m, t.x, t.y, 2, 32);
      return true;
    };
    // More movers than usable places: the rest walk to the goal itself and stand beside it,
    // rather than reading past the twelve places.
    if (s >= formation_slots) {
      if (start_move_to_loc(m, p.x, p.y, 1, 1, 1, facing)) place_ground_marker(m, p.x, p.y, 2, 32);
      continue;
    }
    if (try_slot(s)) {
      s = next_usable(usable, s);
      continue;
    }
    // When place s fails, at most two more usable places are tried; s itself does not advance, so
    // the next mover starts again from the same place.
    int failed = 1;
    for (int k = next_usable(usable, s); k < formation_slots && failed < 3; k = next_usable(usable, k)) {
      if (try_slot(k)) break;
      ++failed;
    }
  }
  for (int i = 0; i < count; ++i) creatures[movers[i]].ignore_in_blockage = 0;
}

// ---- teleporting rectangles -------------------------------------------------------------------

void run_port(int16_t src_top, int16_t src_left, int16_t src_bottom, int16_t src_right, int16_t dst_top,
              int16_t dst_left, int16_t dst_bottom, int16_t dst_right) {
  // Both rectangles come from a script: a rectangle off the map or turned inside out is
  // refused rather than rolled over.
  auto good = [](int16_t t, int16_t l, int16_t b, int16_t r) {
    // Rectangles are in tiles, inclusive on all sides, and must lie within 0 to zone_tiles - 1.
    return t >= 0 && l >= 0 && b < zone_tiles && r < zone_tiles && t <= b && l <= r;
  };
  if (!good(src_top, src_left, src_bottom, src_right) || !good(dst_top, dst_left, dst_bottom, dst_right)) {
    add_log_line("Error: Bad rectangle for run_port.", log_kind_red);
    return;
  }
  const int_rect src{src_top, src_left, src_bottom, src_right};
  auto random_centre = [&]() {
    const int16_t x = get_ran(1, dst_left, dst_right), y = get_ran(1, dst_top, dst_bottom);
    return get_tile_center(x, y);
  };
  for (int16_t n = 0; n < creature_slots; ++n) {
    const creature_record& c = creatures[n];
    if (!char_is_present(n)) continue;
    // Every present party slot moves wherever it stands; other creatures move when their tile lies
    // inside the source rectangle or when a party slot summoned them.
    const bool summoned_by_party = c.summon_level > 0 && c.summoner >= 0 && c.summoner < party_slots;
    if (n >= party_slots && !point_in_int_rect_inclusive(c.body.tile.x, c.body.tile.y, src) && !summoned_by_party)
      continue;
    // Up to 100 random tile centres of the destination are tried; a creature that fits none stays
    // where it was.
    for (int tries = 0; tries < 100; ++tries) {
      const point q = random_centre();
      if (relocate_char(n, q.x, q.y)) break;
    }
  }
  // Only items on the current layer whose tile lies in the source rectangle move, and they land on
  // party.current_layer.
  for (item_record& item : floor_items) {
    if (!item_on_current_layer(item) || !point_in_int_rect_inclusive(item.body.tile.x, item.body.tile.y, src)) continue;
    // The item's record is emptied before its copy is placed, and it gets the copy back when no
    // try places it.
    const item_record copy = item;
    construct_item_record(item);
    bool placed = false;
    for (int tries = 0; tries < 100 && !placed; ++tries) {
      const point q = random_centre();
      placed = place_floor_item(copy, q.x, q.y, nullptr, party.current_layer, false);
    }
    if (!placed) item = copy;
  }
}
