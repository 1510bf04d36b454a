#pragma once
// Procedures as they were first written, cell by cell and exchange by exchange, before they
// were made fast. The tests compare the game's procedures with these on generated worlds, and
// the benchmarks time both in one run. Header-only, so the benchmarks can use it too.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "render/draw_list.h"
#include "world/blockage.h"
#include "world/coordinates.h"

namespace test_support {

// The exchange sort as it was first written: at each position, the first later entry that must
// be drawn before it is exchanged with it and the scan starts again after the position. The
// game's sort must leave every list exactly as this does, exchange cap included.
inline void literal_draw_list_sort() {
  auto exchange = [](int a, int b) {
    std::swap(draw_list_id[a], draw_list_id[b]);
    std::swap(draw_list_kind[a], draw_list_kind[b]);
    std::swap(draw_list_depth[a], draw_list_depth[b]);
    std::swap(draw_list_box[a], draw_list_box[b]);
    std::swap(draw_list_fits_tile[a], draw_list_fits_tile[b]);
  };
  auto spans_meet = [](const int_rect& a, const int_rect& b) {
    return int64_t{a.left} - a.bottom < int64_t{b.right} - b.top &&
           int64_t{b.left} - b.bottom < int64_t{a.right} - a.top;
  };
  const int n = draw_list_count;
  int32_t exchanges = 0;
  for (int s = 0; s + 1 < n; ++s) {
    int k = s + 1;
    while (k < n) {
      const bool compared = draw_list_depth[s] == draw_list_depth[k] || spans_meet(draw_list_box[s], draw_list_box[k]);
      if (compared && must_draw_before(s, k)) {
        exchange(s, k);
        if (++exchanges > draw_list_max_exchanges) {
          draw_list_last_exchanges = exchanges;
          return;
        }
        k = s + 1;
        continue;
      }
      ++k;
    }
  }
  draw_list_last_exchanges = exchanges;
}

// The cell maps as they were first rebuilt: every path cell and every cell asks the movement
// rectangles, and then the creatures, about its own box. The game stamps the rectangles and the
// creature boxes on the grids instead; the maps must come out the same.
inline void literal_cell_map_rebuild(const int_rect& r) {
  const int x0 = std::max(0, r.left / 64), x1 = std::min(r.right / 64, path_cells_per_side - 1);
  const int y0 = std::max(0, r.top / 64), y1 = std::min(r.bottom / 64, path_cells_per_side - 1);
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      clear_path_cell(x, y);
      const int_rect box{y * 64, x * 64, (y + 1) * 64, (x + 1) * 64};
      if (!rect_is_passable(box, nullptr, false))
        set_path_cell_blocked(x, y, false);
      else if (get_char_in_rect(box, nullptr))
        set_path_cell_blocked(x, y, true);
    }
  const int cx0 = std::max(0, r.left / 128), cx1 = std::min(r.right / 128, cells_per_side - 1);
  const int cy0 = std::max(0, r.top / 128), cy1 = std::min(r.bottom / 128, cells_per_side - 1);
  for (int cx = cx0; cx <= cx1; ++cx)
    for (int cy = cy0; cy <= cy1; ++cy)
      cell_flags[cx * cells_per_side + cy] =
          rect_is_passable(get_cell_rect(cx, cy), nullptr, false) ? 0 : cell_flag_wall;
}

}  // namespace test_support
