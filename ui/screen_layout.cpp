// Fixed screen rectangles (see ui/screen_layout.h).
#include "ui/screen_layout.h"

#include "ui/screen_buttons.h"
#include "world/dialogue_records.h"

// Static storage: every rectangle here is all zeros until layout_play_screen fills it.
short_rect ground_cell_rects[15];
short_rect item_place_rects[55];
short_rect item_corner_rects[55];
short_rect stat_row_rects[4];
short_rect stat_value_rects[4];
short_rect stat_plus_rects[4];
short_rect stat_minus_rects[4];
short_rect small_cell_rects[8];
short_rect skill_square_rects[13];
short_rect skill_box_rects[13];
short_rect talk_portrait_rect;
short_rect game_menu_button_rects[10];
short_rect choice_line_rects[14];
short_rect choice_icon_rects[24];
short_rect text_line_rects[24];
short_rect save_row_rects[6];
short_rect save_slot_rects[20];
short_rect save_slot_text_rects[20];
short_rect shop_icon_rects[12];
short_rect shop_name_rects[12];
short_rect shop_second_line_rects[12];
short_rect shop_row_rects[12];
short_rect shop_price_rects[12];
short_rect settings_line_rects[54];
short_rect settings_row_rects[26];
short_rect medal_cell_rects[30];

namespace {

struct place {
  int16_t x, y;
};
// Top-left corners of item places 0-19 in index order; each place is 36 x 36.
constexpr place equipped_places[20] = {{307, 152}, {290, 95},  {114, 95}, {97, 152}, {83, 212},  {310, 269}, {116, 328},
                                       {321, 211}, {288, 328}, {232, 76}, {172, 76}, {93, 269},  {244, 452}, {286, 452},
                                       {328, 452}, {370, 452}, {35, 452}, {77, 452}, {119, 452}, {161, 452}};
// Top-left corners of the 13 skill squares, each 47 x 47.
constexpr place skill_places[13] = {{400, 432}, {526, 432}, {337, 413}, {463, 413}, {590, 413}, {337, 303}, {463, 303},
                                    {590, 303}, {337, 194}, {463, 194}, {590, 194}, {401, 85},  {527, 85}};
// Top-left corners of the 24 choice icons, each 46 x 46.
constexpr place choice_icon_places[24] = {{68, 76},   {138, 76},  {208, 76},  {278, 76},  {68, 138},  {146, 138},
                                          {238, 138}, {316, 138}, {68, 196},  {146, 196}, {238, 196}, {316, 196},
                                          {68, 254},  {146, 254}, {238, 254}, {316, 254}, {68, 312},  {146, 312},
                                          {238, 312}, {316, 312}, {68, 375},  {138, 375}, {208, 375}, {278, 375}};

void lay_out_inventory() {
  // Three rows of five 42-pixel cells; i 7 is column 2, row 1, at (536, 428).
  for (int i = 0; i < 15; ++i) ground_cell_rects[i] = sized(452 + 42 * (i % 5), 386 + 42 * (i / 5), 42, 42);
  for (int i = 0; i < 20; ++i) item_place_rects[i] = sized(equipped_places[i].x, equipped_places[i].y, 36, 36);
  // Pack places 20-54 are seven rows of five in the ground grid's columns, starting from y 60;
  // place 54 (i 34) lands at (620, 312).
  for (int i = 0; i < 35; ++i) item_place_rects[20 + i] = sized(452 + 42 * (i % 5), 60 + 42 * (i / 5), 42, 42);
  for (int i = 0; i < 55; ++i) {
    const short_rect& p = item_place_rects[i];
    // A 19 x 19 box at the place's bottom left, moved 2 left and 5 down so that it hangs past the
    // place: place 0, whose bottom is 188, gives (305, 174)-(324, 193).
    short_rect c = sized(p.left, p.bottom - 19, 19, 19);
    offset_rect(c, -2, 5);
    item_corner_rects[i] = c;
  }
}

void lay_out_character_screen() {
  for (int i = 0; i < 4; ++i) {
    // Rows are 25 apart and 21 high; the 16 x 16 minus and plus buttons sit at x 153 and 173 on
    // each row's top line.
    const int top = 139 + 25 * i, bottom = 160 + 25 * i;
    stat_row_rects[i] = corners(41, top, 192, bottom);
    stat_value_rects[i] = corners(124, top, 146, bottom);
    stat_plus_rects[i] = sized(173, top, 16, 16);
    stat_minus_rects[i] = sized(153, top, 16, 16);
  }
  // Two columns of four: j / 4 picks the column and j % 4 the row, so j 5 is at (256, 313).
  for (int j = 0; j < 8; ++j) small_cell_rects[j] = sized(124 + 132 * (j / 4), 289 + 24 * (j % 4), 45, 17);
  for (int i = 0; i < 13; ++i) {
    const short_rect s = sized(skill_places[i].x, skill_places[i].y, 47, 47);
    skill_square_rects[i] = s;
    // The box's top is 3 above the square's bottom, so it hangs 13 pixels below the square at its
    // right edge.
    skill_box_rects[i] = sized(s.right - 16, s.bottom - 3, 16, 16);
  }
}

void lay_out_dialogs_and_lists() {
  talk_portrait_rect = sized(21, 3, 50, 60);
  for (int j = 0; j < 10; ++j) game_menu_button_rects[j] = corners(79, 80 + 30 * j, 367, 103 + 30 * j);
  for (int j = 0; j < 14; ++j) choice_line_rects[j] = corners(78, 79 + 24 * j, 366, 103 + 24 * j);
  for (int j = 0; j < 24; ++j) {
    choice_icon_rects[j] = sized(choice_icon_places[j].x, choice_icon_places[j].y, 46, 46);
    text_line_rects[j] = corners(40, 74 + 21 * j, 226, 93 + 21 * j);
  }
  // Row 0 stands apart: rows 1-5 are pushed 10 lower, so row 1 starts at 113 rather than 103.
  for (int j = 0; j < 6; ++j) save_row_rects[j] = sized(81, 87 + 16 * j + (j > 0 ? 10 : 0), 250, 16);
  for (int j = 0; j < 20; ++j) {
    // Slots 0-9 fill the left column and 10-19 the right one, 294 apart; slot 13 is (349,
    // 278)-(633, 310).
    const int c = j / 10, r = j % 10;
    const short_rect slot = corners(55 + 294 * c, 182 + 32 * r, 339 + 294 * c, 214 + 32 * r);
    save_slot_rects[j] = slot;
    short_rect text = slot;
    // Shifted 7 right and 16 down, then cut back to the slot's bottom: slot 0 at (55, 182)-(339,
    // 214) gives (62, 198)-(346, 214), its lower half.
    offset_rect(text, 7, 16);
    text.bottom = slot.bottom;
    save_slot_text_rects[j] = text;
  }
  for (int j = 0; j < 12; ++j) {
    // Shop rows are 38 apart, and all five rectangles of a row move down together.
    const int d = 38 * j;
    shop_icon_rects[j] = corners(305, 60 + d, 341, 96 + d);
    shop_name_rects[j] = corners(346, 63 + d, 574, 79 + d);
    shop_second_line_rects[j] = corners(346, 79 + d, 574, 95 + d);
    shop_row_rects[j] = corners(304, 60 + d, 628, 98 + d);
    shop_price_rects[j] = corners(588, 69 + d, 626, 87 + d);
  }
  for (int j = 0; j < 54; ++j) {
    const int c = j / 27, r = j % 27;
    settings_line_rects[j] = corners(70 + 275 * c, 50 + 16 * r, 325 + 275 * c, 66 + 16 * r);
  }
  for (int j = 0; j < 26; ++j) settings_row_rects[j] = corners(70, 86 + 18 * j, 640, 104 + 18 * j);
  // Seven cells per row at an 80-pixel pitch, so the 30 cells fill four rows and two cells of a
  // fifth; cell 29 is at (146, 391).
  for (int k = 0; k < 30; ++k) medal_cell_rects[k] = sized(66 + 80 * (k % 7), 71 + 80 * (k / 7), 64, 64);
}

}  // namespace

void layout_play_screen() {
  lay_out_inventory();
  lay_out_character_screen();
  lay_out_dialogs_and_lists();
  free_dialogue_nodes();
}
