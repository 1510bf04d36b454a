#include "world/blockage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kit/memory.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/zone.h"

int_rect zone_world_area{0, 0, 32768, 32768};
blockage_list sight_blockage[blockage_blocks][blockage_blocks]{};
blockage_list movement_blockage[blockage_blocks][blockage_blocks]{};
int_rect pending_blockage_rect;
bool pending_blockage_set = false;
uint8_t cell_flags[cells_per_side * cells_per_side];
uint8_t terrain_path_cells[path_cell_map_bytes];
uint8_t occupied_path_cells[path_cell_map_bytes];

namespace {

constexpr int_rect unused_rect{-1, -1, -1, -1};
constexpr int32_t longest_line = 4095;  // world units; longer lines are blocked outright
constexpr int status_charmed = 13;

// Block index of a world coordinate, held inside the 16 x 16 grid on both sides.
int block_of(int32_t v) { return std::clamp(v / blockage_block_size, 0, blockage_blocks - 1); }

bool in_path_grid(int32_t x, int32_t y) {
  return x >= 0 && x < path_cells_per_side && y >= 0 && y < path_cells_per_side;
}
int path_byte(int32_t x, int32_t y) { return (x / 8) * path_cells_per_side + y; }
uint8_t path_bit(int32_t x) { return static_cast<uint8_t>(1u << (x % 8)); }

void reset_list(blockage_list& l) {
  for (auto& r : l.rects) r = unused_rect;
  l.count = 0;
}

void add_rect(blockage_list& l, const int_rect& r) {
  if (l.count < blockage_list_size) l.rects[l.count++] = r;
}

// Files a rectangle by its blockage type: 1 or 3 blocks sight, 2 or 3 movement.
void add_by_type(int bx, int by, const int_rect& r, int16_t type) {
  if (type == blockage_sight || type == blockage_both) add_rect(sight_blockage[bx][by], r);
  if (type == blockage_movement || type == blockage_both) add_rect(movement_blockage[bx][by], r);
}

void add_tile_rects(int bx, int by, int tx, int ty, const int_rect& r1, const int_rect& r2, int16_t type1,
                    int16_t type2) {
  const int32_t ox = tx * 256, oy = ty * 256;
  if (r1.right > 0) add_by_type(bx, by, int_rect{r1.top + oy, r1.left + ox, r1.bottom + oy, r1.right + ox}, type1);
  if (r2.right > 0) add_by_type(bx, by, int_rect{r2.top + oy, r2.left + ox, r2.bottom + oy, r2.right + ox}, type2);
}

// Joins rectangles that share a whole edge until no pass joins any more.
void merge_list(blockage_list& l) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (int a = 0; a < l.count; ++a)
      for (int b = a + 1; b < l.count; ++b) {
        int_rect joined;
        if (!merge_adjacent_int_rects(l.rects[a], l.rects[b], joined)) continue;
        l.rects[a] = joined;
        l.rects[b] = l.rects[l.count - 1];
        l.rects[l.count - 1] = unused_rect;
        --l.count;
        merged = true;
      }
  }
}

// The terrain record of a tile's terrain number, or nullptr for a number no table holds.
const terrain_type_record* terrain_of(int terrain) {
  if (terrain < 0 || terrain >= num_terrain_types) return nullptr;
  return &terrain_types[terrain];
}

// Whether a rebuild met a terrain number no table holds (reported once per rebuild).
bool bad_terrain_seen = false;

void rebuild_block(int bx, int by) {
  reset_list(sight_blockage[bx][by]);
  reset_list(movement_blockage[bx][by]);
  const zone_map& m = current_zone_map();
  for (int tx = bx * 8; tx < bx * 8 + 8 && tx < zone_tiles; ++tx)
    for (int ty = by * 8; ty < by * 8 + 8 && ty < zone_tiles; ++ty) {
      const int terrain = m.terrain[tx][ty];
      const terrain_type_record* t = terrain_of(terrain);
      if (!t) bad_terrain_seen = true;  // the tile's terrain adds nothing and bridges nothing
      const bool bridge = t && t->terrain_trait == terrain_trait_bridge;
      if ((m.floor_layer[tx][ty] & 0x18) != 0 && !bridge) add_rect(movement_blockage[bx][by], get_tile_rect(tx, ty));
      const int floor = m.floor[tx][ty];
      if (floor > 0 && !(t && t->suppress_floor != 0) && !bridge) {
        const floor_type_record& f = floor_types[floor];
        add_tile_rects(bx, by, tx, ty, f.block_rect1, f.block_rect2, f.blockage_type1, f.blockage_type2);
      }
      if (terrain > 0 && t)
        add_tile_rects(bx, by, tx, ty, t->block_rect1, t->block_rect2, t->blockage_type1, t->blockage_type2);
    }
  merge_list(sight_blockage[bx][by]);
  merge_list(movement_blockage[bx][by]);

  // Objects come after merging and are never merged: a door must stay its own rectangle.
  const int_rect block{by * blockage_block_size, bx * blockage_block_size, (by + 1) * blockage_block_size,
                       (bx + 1) * blockage_block_size};
  for (const map_object_record& o : map_objects) {
    if (!object_on_current_layer(o) || o.blocks == 0) continue;
    if (o.type < 0 || o.type >= num_object_types) continue;
    if (!int_rects_overlap(o.body.box, block)) continue;
    add_by_type(bx, by, o.body.box, object_types[o.type].blockage_type);
  }
}

// Creatures that take part in blockage: on the current layer, without the ignore flag.
bool blocks_others(const creature_record& c) { return char_on_current_layer(c) && c.ignore_in_blockage == 0; }

bool hostile_side(const creature_record& c) {
  const bool charmed = c.statuses[status_charmed] != 0;
  return c.attitude >= 10 ? !charmed : charmed;
}

bool hits_movement(const int_rect& box) {
  for (int bx = block_of(box.left); bx <= block_of(box.right); ++bx)
    for (int by = block_of(box.top); by <= block_of(box.bottom); ++by) {
      const blockage_list& l = movement_blockage[bx][by];
      for (int i = 0; i < l.count; ++i)
        if (int_rects_overlap(l.rects[i], box)) return true;
    }
  return false;
}

bool segment_hits_list(const blockage_list& l, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (int i = 0; i < l.count; ++i)
    if (segment_hits_int_rect(x1, y1, x2, y2, l.rects[i])) return true;
  return false;
}

}  // namespace

void construct_blockage_tables() {
  zone_world_area = int_rect{0, 0, 32768, 32768};
  // The two lists are large and all zero: cleared through the kit, they cost nothing at the
  // start of a run and little after a zone that used only a few blocks.
  kit::clear_memory(sight_blockage, sizeof sight_blockage);
  kit::clear_memory(movement_blockage, sizeof movement_blockage);
  pending_blockage_rect = int_rect{};
  pending_blockage_set = false;
  std::memset(cell_flags, 0, sizeof cell_flags);
  std::memset(terrain_path_cells, 0, sizeof terrain_path_cells);
  std::memset(occupied_path_cells, 0, sizeof occupied_path_cells);
}

void clear_blockage() {
  for (int bx = 0; bx < blockage_blocks; ++bx)
    for (int by = 0; by < blockage_blocks; ++by) {
      reset_list(sight_blockage[bx][by]);
      reset_list(movement_blockage[bx][by]);
    }
  std::memset(cell_flags, 0, sizeof cell_flags);
  std::memset(terrain_path_cells, 0, sizeof terrain_path_cells);
  std::memset(occupied_path_cells, 0, sizeof occupied_path_cells);
}

void mark_blockage_dirty(const int_rect& r) {
  pending_blockage_rect = pending_blockage_set ? int_rect_union(pending_blockage_rect, r) : r;
  pending_blockage_set = true;
}

void refresh_dirty_blockage() {
  if (!pending_blockage_set) return;
  pending_blockage_set = false;
  rebuild_blockage(pending_blockage_rect);
}

void rebuild_blockage(const int_rect& r) {
  const int_rect cut = int_rect_intersection(r, zone_world_area);
  if (int_rect_is_empty(cut)) return;
  bad_terrain_seen = false;
  for (int bx = block_of(cut.left); bx <= block_of(cut.right); ++bx)
    for (int by = block_of(cut.top); by <= block_of(cut.bottom); ++by) rebuild_block(bx, by);
  if (bad_terrain_seen) add_log_line("Error: Terrain type out of range.", log_kind_red);
  rebuild_cell_maps(cut);
}

namespace {

// Floor division: world boxes may reach below 0.
int32_t floor_div(int64_t v, int32_t d) { return static_cast<int32_t>(v >= 0 ? v / d : -((-v + d - 1) / d)); }

// The cells of a grid of `size`-unit cells whose boxes a rectangle meets (the overlap test of
// int_rects_overlap), limited to [lo, hi] on each axis; false when there are none.
bool cells_met(const int_rect& r, int32_t size, const int_rect& lo_hi, int_rect& out) {
  out.left = std::max(lo_hi.left, floor_div(r.left, size));
  out.right = std::min(lo_hi.right, floor_div(int64_t{r.right} - 1, size));
  out.top = std::max(lo_hi.top, floor_div(r.top, size));
  out.bottom = std::min(lo_hi.bottom, floor_div(int64_t{r.bottom} - 1, size));
  return out.left <= out.right && out.top <= out.bottom;
}

// Marks, in `grid` (indexed [x * per_side + y], per_side cells of `size` units per side), every
// cell of the inclusive range `range` whose box meets movement blockage, as rect_is_passable
// would answer for that box. A cell's box asks the blocks from its left/top edge's block to its
// right/bottom edge's (held inside the grid), so a cell on a block's last column also asks the
// next block: each block's rectangles are stamped on exactly the cells that ask it.
void stamp_movement_blockage(uint8_t* grid, int per_side, int32_t size, const int_rect& range, uint8_t mark) {
  const int32_t per_block = blockage_block_size / size;
  for (int bx = block_of(range.left * size); bx <= block_of((range.right + 1) * size); ++bx)
    for (int by = block_of(range.top * size); by <= block_of((range.bottom + 1) * size); ++by) {
      const int_rect asking{std::max(range.top, by * per_block - 1), std::max(range.left, bx * per_block - 1),
                            std::min(range.bottom, by * per_block + per_block - 1),
                            std::min(range.right, bx * per_block + per_block - 1)};
      const blockage_list& l = movement_blockage[bx][by];
      for (int i = 0; i < l.count; ++i) {
        int_rect cells;
        if (!cells_met(l.rects[i], size, asking, cells)) continue;
        for (int32_t x = cells.left; x <= cells.right; ++x)
          std::memset(grid + x * per_side + cells.top, mark, static_cast<size_t>(cells.bottom - cells.top + 1));
      }
    }
}

// Scratch grid of the path-cell rebuild: 2 map blockage, 1 a creature only, 0 free.
uint8_t path_stamp[path_cells_per_side * path_cells_per_side];

}  // namespace

void rebuild_cell_maps(const int_rect& r) {
  // The creatures that can block, gathered once: each one's box is stamped on the cells below.
  int16_t blockers[creature_slots];
  int blocker_count = 0;
  for (int16_t n = 0; n < creature_slots; ++n)
    if (blocks_others(creatures[n])) blockers[blocker_count++] = n;

  // Each path cell's box tested against the map's movement rectangles and then the creatures,
  // done the other way round: every rectangle and every creature box marks the cells it meets.
  // Map blockage marks both maps; a creature alone only the map with creatures.
  const int x0 = std::max(0, r.left / 64), x1 = std::min(r.right / 64, path_cells_per_side - 1);
  const int y0 = std::max(0, r.top / 64), y1 = std::min(r.bottom / 64, path_cells_per_side - 1);
  if (x0 <= x1 && y0 <= y1) {
    const int_rect range{y0, x0, y1, x1};
    for (int x = x0; x <= x1; ++x)
      std::memset(path_stamp + x * path_cells_per_side + y0, 0, static_cast<size_t>(y1 - y0 + 1));
    for (int i = 0; i < blocker_count; ++i) {
      int_rect cells;
      if (!cells_met(creatures[blockers[i]].body.box, 64, range, cells)) continue;
      for (int32_t x = cells.left; x <= cells.right; ++x)
        std::memset(path_stamp + x * path_cells_per_side + cells.top, 1,
                    static_cast<size_t>(cells.bottom - cells.top + 1));
    }
    stamp_movement_blockage(path_stamp, path_cells_per_side, 64, range, 2);
    for (int x = x0; x <= x1; ++x) {
      const uint8_t bit = path_bit(x);
      const uint8_t* stamp = path_stamp + x * path_cells_per_side;
      uint8_t* terrain = terrain_path_cells + path_byte(x, 0);
      uint8_t* occupied = occupied_path_cells + path_byte(x, 0);
      for (int y = y0; y <= y1; ++y) {
        const uint8_t m = stamp[y];
        terrain[y] = static_cast<uint8_t>((terrain[y] & ~bit) | (m == 2 ? bit : 0));
        occupied[y] = static_cast<uint8_t>((occupied[y] & ~bit) | (m != 0 ? bit : 0));
      }
    }
  }

  const int cx0 = std::max(0, r.left / 128), cx1 = std::min(r.right / 128, cells_per_side - 1);
  const int cy0 = std::max(0, r.top / 128), cy1 = std::min(r.bottom / 128, cells_per_side - 1);
  if (cx0 <= cx1 && cy0 <= cy1) {
    for (int cx = cx0; cx <= cx1; ++cx)
      std::memset(cell_flags + cx * cells_per_side + cy0, 0, static_cast<size_t>(cy1 - cy0 + 1));
    stamp_movement_blockage(cell_flags, cells_per_side, 128, int_rect{cy0, cx0, cy1, cx1}, cell_flag_wall);
  }

  // Creature marks are only added: marks outside r stay until that area is rebuilt.
  for (int i = 0; i < blocker_count; ++i) {
    const creature_record& c = creatures[blockers[i]];
    const point cell = get_who_center_cell(blockers[i]);
    if (!cell_in_range(cell.x, cell.y)) continue;
    uint8_t own, near;
    if (c.attitude == 4) {
      own = cell_flag_neutral, near = 0;
    } else if (hostile_side(c)) {
      own = cell_flag_hostile, near = cell_flag_near_hostile;
    } else {
      own = cell_flag_friend, near = cell_flag_near_friend;
    }
    cell_flags[cell.x * cells_per_side + cell.y] |= own;
    if (!near) continue;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if ((dx || dy) && cell_in_range(cell.x + dx, cell.y + dy))
          cell_flags[(cell.x + dx) * cells_per_side + cell.y + dy] |= near;
  }
}

bool rect_is_passable(const int_rect& box, int16_t* who_out, bool creatures_block) {
  const int_rect cut = int_rect_intersection(box, zone_world_area);
  if (int_rect_is_empty(cut)) return true;
  if (hits_movement(cut)) {
    if (who_out) {
      const int16_t object = object_in_rect(cut);
      *who_out = object >= 0 ? object_who(object) : object;
    }
    return false;
  }
  if (!creatures_block) return true;
  int16_t slot = -1;
  if (get_char_in_rect(cut, &slot)) {
    if (who_out) *who_out = slot;
    return false;
  }
  return true;
}

bool get_char_in_rect(const int_rect& box, int16_t* slot_out) {
  for (int16_t n = 0; n < creature_slots; ++n)
    if (blocks_others(creatures[n]) && int_rects_intersect(creatures[n].body.box, box)) {
      if (slot_out) *slot_out = n;
      return true;
    }
  return false;
}

bool get_char_at_point(int32_t x, int32_t y, int16_t* slot_out) {
  for (int16_t n = 0; n < creature_slots; ++n)
    if (char_on_current_layer(creatures[n]) && point_in_int_rect(x, y, creatures[n].body.box)) {
      if (slot_out) *slot_out = n;
      return true;
    }
  if (slot_out) *slot_out = -1;
  return false;
}

bool line_is_blocked(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t mode, bool creatures_block, int32_t dx,
                     int32_t dy) {
  if (x1 == x2 && y1 == y2) return false;
  const int64_t ax = int64_t{x1} + dx, ay = int64_t{y1} + dy;
  const int64_t bx = int64_t{x2} + dx, by = int64_t{y2} + dy;
  // Too long to see or walk. Measured in full: a length that wrapped to a small 16-bit
  // number must not let a line across the world through.
  if (std::llabs(ax - bx) > longest_line || std::llabs(ay - by) > longest_line) return true;
  x1 = static_cast<int32_t>(ax), y1 = static_cast<int32_t>(ay);
  x2 = static_cast<int32_t>(bx), y2 = static_cast<int32_t>(by);
  if (dist_exact(x1, y1, x2, y2) > longest_line) return true;

  const bool movement = mode == 1 || mode == 2;
  const bool sight = mode == 0 || mode == 2;
  for (int bx_ = block_of(std::min(x1, x2)); bx_ <= block_of(std::max(x1, x2)); ++bx_)
    for (int by_ = block_of(std::min(y1, y2)); by_ <= block_of(std::max(y1, y2)); ++by_) {
      if (movement && segment_hits_list(movement_blockage[bx_][by_], x1, y1, x2, y2)) return true;
      if (sight && segment_hits_list(sight_blockage[bx_][by_], x1, y1, x2, y2)) return true;
    }
  if (creatures_block)
    for (const creature_record& c : creatures)
      if (blocks_others(c) && segment_hits_int_rect(x1, y1, x2, y2, c.body.box)) return true;
  return false;
}

bool can_move_straight(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h, bool creatures_block) {
  if (x1 == x2 && y1 == y2) return true;
  const int32_t offsets[5][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w >> 1, h >> 1}, {w - 1, h - 1}};
  for (const auto& o : offsets)
    if (line_is_blocked(x1, y1, x2, y2, 1, creatures_block, o[0], o[1])) return false;
  return true;
}

void set_path_cell_blocked(int32_t x, int32_t y, bool creature_only) {
  if (!in_path_grid(x, y)) return;
  occupied_path_cells[path_byte(x, y)] |= path_bit(x);
  if (!creature_only) terrain_path_cells[path_byte(x, y)] |= path_bit(x);
}

void clear_path_cell(int32_t x, int32_t y) {
  if (!in_path_grid(x, y)) return;
  occupied_path_cells[path_byte(x, y)] &= static_cast<uint8_t>(~path_bit(x));
  terrain_path_cells[path_byte(x, y)] &= static_cast<uint8_t>(~path_bit(x));
}

bool path_cell_is_blocked(int32_t x, int32_t y, bool terrain_only) {
  if (!in_path_grid(x, y)) return true;
  const uint8_t* map = terrain_only ? terrain_path_cells : occupied_path_cells;
  return (map[path_byte(x, y)] & path_bit(x)) != 0;
}

bool any_path_cell_blocked(int32_t x, int32_t y, int32_t w, int32_t h, bool terrain_only) {
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j)
      if (path_cell_is_blocked(x + i, y + j, terrain_only)) return true;
  return false;
}

uint8_t get_cell_flags(int32_t cx, int32_t cy) {
  if (!cell_in_range(cx, cy)) return cell_flag_wall;
  return cell_flags[cx * cells_per_side + cy];
}
