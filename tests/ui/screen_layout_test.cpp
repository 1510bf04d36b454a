// The fixed screen rectangles: spot checks of each set's first and last entries, where an
// off-by-one in a row or column formula shows.
#include <gtest/gtest.h>

#include <cstdio>

#include "world/dialogue_records.h"
#include "ui/screen_layout.h"

namespace {

struct rect_case {
  const char* name;
  const short_rect* rect;
  int left, top, right, bottom;
};

TEST(ScreenLayout, SetsHoldTheirCorners) {
  // The rectangle sets are filled by layout_play_screen, so it must run before any entry is read.
  layout_play_screen();
  // The cases sit at the start or end of a set, or at a join between two sets (equipped place 19
  // and pack place 20 share one table), so a wrong start or stride in a layout formula moves at
  // least one edge.
  const rect_case cases[] = {
      {"ground cell 14", &ground_cell_rects[14], 620, 470, 662, 512},
      {"equipped place 0", &item_place_rects[0], 307, 152, 343, 188},
      {"equipped place 19", &item_place_rects[19], 161, 452, 197, 488},
      {"pack place 20", &item_place_rects[20], 452, 60, 494, 102},
      {"pack place 54", &item_place_rects[54], 620, 312, 662, 354},
      {"corner box of place 20", &item_corner_rects[20], 450, 88, 469, 107},
      {"statistic row 3", &stat_row_rects[3], 41, 214, 192, 235},
      {"value of row 3", &stat_value_rects[3], 124, 214, 146, 235},
      {"plus button of row 1", &stat_plus_rects[1], 173, 164, 189, 180},
      {"minus button of row 1", &stat_minus_rects[1], 153, 164, 169, 180},
      {"small cell 5", &small_cell_rects[5], 256, 313, 301, 330},
      {"skill square 12", &skill_square_rects[12], 527, 85, 574, 132},
      {"box of skill square 0", &skill_box_rects[0], 431, 476, 447, 492},
      {"talk portrait", &talk_portrait_rect, 21, 3, 71, 63},
      {"game-menu button 9", &game_menu_button_rects[9], 79, 350, 367, 373},
      {"choice line 13", &choice_line_rects[13], 78, 391, 366, 415},
      {"choice icon 23", &choice_icon_rects[23], 278, 375, 324, 421},
      {"text line 23", &text_line_rects[23], 40, 557, 226, 576},
      {"save row 0", &save_row_rects[0], 81, 87, 331, 103},
      {"save row 1", &save_row_rects[1], 81, 113, 331, 129},
      {"save slot 19", &save_slot_rects[19], 349, 470, 633, 502},
      {"text of save slot 0", &save_slot_text_rects[0], 62, 198, 346, 214},
      {"shop row 11", &shop_row_rects[11], 304, 478, 628, 516},
      {"shop price 0", &shop_price_rects[0], 588, 69, 626, 87},
      {"settings line 27", &settings_line_rects[27], 345, 50, 600, 66},
      {"settings row 25", &settings_row_rects[25], 70, 536, 640, 554},
      {"medal cell 29", &medal_cell_rects[29], 146, 391, 210, 455},
  };
  for (const rect_case& c : cases) {
    // Every failed edge then carries the case name, so the report says which rectangle is off.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rect->left, c.left);
    EXPECT_EQ(c.rect->top, c.top);
    EXPECT_EQ(c.rect->right, c.right);
    EXPECT_EQ(c.rect->bottom, c.bottom);
  }
}

// layout_play_screen also clears the dialogue nodes: a node put at index 3 beforehand is gone
// afterward.
TEST(ScreenLayout, EmptiesTheDialogueNodes) {
  dialogue_nodes[3] = std::make_unique<dialogue_node_record>();
  layout_play_screen();
  EXPECT_EQ(dialogue_nodes[3], nullptr);
}

}  // namespace
