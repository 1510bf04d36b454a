// Tutorial hints (shown once per game, kept in stuff-done row 102) and the mouseover box,
// laid out and drawn on both back ends.
#include "ui/hints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "world/attached_effects.h"
#include "render/draw.h"
#include "render/text.h"
#include "render/fonts.h"
#include "rules/combat.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"
#include "support/world_fixtures.h"
#include "ui/character_screen.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/windows.h"
#include "world/hint_state.h"
#include "world/mouseover.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/window_slots.h"

namespace {

// A canvas made ready to draw the play screen over the demo's pictures: exploring, nothing
// under way, the windows' inset a few pixels in from the screen's edge.
::testing::AssertionResult ready_for_play(test_support::map_canvas& canvas) {
  if (!canvas.ready()) return ::testing::AssertionFailure() << canvas.error();
  if (!canvas.use_demo_data()) return ::testing::AssertionFailure() << "the demo data did not load";
  window_inset_rect = window_rect;
  inset_rect(window_inset_rect, 5, 5);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  return ::testing::AssertionSuccess();
}

class Hints : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();  // a new game: every hint flag 0
    set_window_rects(1280, 800);
    game_area_rect = window_rect;
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    test_support::make_creature(0, 0, 0);
    party.console_shown = 1;  // short red messages go to the log
  }
};

TEST_F(Hints, AForcedHintShowsInANewGameAndNeverAfterItIsDone) {
  for (int16_t n : {0, 2, 3, 5, 7, 21}) {
    ASSERT_EQ(get_flag(sdf_row_hints, n), 0);
    assert_hint(n, nullptr, true);
    EXPECT_TRUE(first_hint_box_shown()) << "hint " << n << " in a new game";
    EXPECT_EQ(get_flag(sdf_row_hints, n), 1);
    mark_hint_done(n);
    EXPECT_EQ(get_flag(sdf_row_hints, n), 2);
    assert_hint(n, nullptr, true);
    EXPECT_FALSE(first_hint_box_shown()) << "hint " << n << " again after it was done";
  }
}

// The plain calls, as the screens make them, neither show nor enable nor finish a hint that
// nothing has started.
TEST_F(Hints, PlainCallsLeaveAHintNeverEnabledAlone) {
  for (int16_t n : {0, 2, 3, 5, 7, 21}) {
    assert_hint(n);
    EXPECT_FALSE(first_hint_box_shown()) << n;
    mark_hint_done(n);
    EXPECT_EQ(get_flag(sdf_row_hints, n), 0) << n;
  }
}

TEST_F(Hints, UnforcedCallsLeaveAHintNeverEnabledAlone) {
  assert_hint(2, nullptr, false);
  EXPECT_FALSE(first_hint_box_shown());
  mark_hint_done(2, false);
  EXPECT_EQ(get_flag(sdf_row_hints, 2), 0);
  // Once enabled, an unforced call shows it.
  set_flag(sdf_row_hints, 2, 1);
  assert_hint(2, nullptr, false);
  EXPECT_TRUE(first_hint_box_shown());
}

TEST_F(Hints, OneLevelUpHintDoneMarksAllEightDone) {
  set_flag(sdf_row_hints, 22, 1);  // as the level gained leaves it
  mark_hint_done(22);
  for (int16_t n = 20; n <= 27; ++n) EXPECT_EQ(get_flag(sdf_row_hints, n), 2) << n;
  assert_hint(20);
  EXPECT_FALSE(first_hint_box_shown());
  // Out-of-range numbers change nothing.
  assert_hint(28);
  mark_hint_done(-1);
  EXPECT_FALSE(first_hint_box_shown());
}

TEST_F(Hints, TheSameHintTwiceDoesNotSparkleAgainButANewOneDoes) {
  assert_hint(5, nullptr, true);
  EXPECT_EQ(hint5_shown, 1);
  EXPECT_EQ(hint_sparkle_done, 0);
  hint_sparkle_done = 1;  // as the first drawn frame leaves it
  assert_hint(5);
  EXPECT_EQ(hint_sparkle_done, 1);
  assert_hint(7, nullptr, true);
  EXPECT_EQ(hint_sparkle_done, 0);
  EXPECT_EQ(last_hint_key, 700);
  clear_hints();
  EXPECT_EQ(hint5_shown, 0);
}

TEST_F(Hints, CombatTriggersShowTheCombatHintOnceAndAClickOnACreatureFinishesIt) {
  game_mode = game_mode_combat;
  set_flag(3, 2, 1);
  check_hint_triggers();
  EXPECT_TRUE(first_hint_box_shown());
  EXPECT_EQ(party.ui_flags[ui_flag_combat_hint], 1);
  // Finished: no box any more even when asked again.
  party.ui_flags[ui_flag_combat_hint] = 2;
  check_hint_triggers();
  EXPECT_FALSE(first_hint_box_shown());
  // Enough rounds in: the end-combat hint.
  set_flag(3, 12, 3);
  check_hint_triggers();
  EXPECT_TRUE(first_hint_box_shown());
  EXPECT_EQ(last_hint_key, 200);
  game_mode = game_mode_exploring;
}

TEST_F(Hints, APointerRunsFromTheTargetsCentreToTheBoxEdge) {
  short_rect target, box;
  set_rect(target, 100, 10, 120, 30);
  set_rect(box, 50, 100, 250, 160);
  set_hint_box(point{0, 0}, 0, target, box, 2, "Down here.");
  EXPECT_EQ(hint_boxes[0].line_start.x, 111);
  EXPECT_EQ(hint_boxes[0].line_start.y, 20);
  EXPECT_EQ(hint_boxes[0].line_end.x, 111);
  EXPECT_EQ(hint_boxes[0].line_end.y, 100);
  clear_hints();
  short_rect beside;
  set_rect(beside, 200, 0, 400, 60);
  set_hint_box(point{0, 0}, 1, target, beside, 3, "Left.");
  EXPECT_EQ(hint_boxes[1].line_end.x, 201);
  EXPECT_EQ(hint_boxes[1].line_end.y, 20);
  set_hint_box(point{0, 0}, 2, target, box, -1, "None.");
  EXPECT_EQ(hint_boxes[2].line_start.x, -1);
}

TEST_F(Hints, ABoxStandsOffThePanelsAndTheOtherBoxesAndItsPointerStillMeetsIt) {
  init_window_slots();
  // A panel where the box asks to stand: the box moves off it, the pointer follows.
  const int16_t panel = 0;
  window_slot_visible[panel] = 1;
  set_rect(window_slot_rect[panel], 40, 90, 300, 200);
  short_rect target, box;
  set_rect(target, 600, 120, 620, 140);
  set_rect(box, 50, 100, 250, 160);
  set_hint_box(point{0, 0}, 0, target, box, 3, "Off the panel.");
  const short_rect placed = hint_boxes[0].rect;
  short_rect grown = placed;
  inset_rect(grown, -4, -4);
  EXPECT_FALSE(rects_overlap(grown, window_slot_rect[panel])) << "the box stands on the panel";
  EXPECT_EQ(hint_boxes[0].line_end.x, placed.left + 1);
  EXPECT_GE(hint_boxes[0].line_end.y, placed.top);
  EXPECT_LE(hint_boxes[0].line_end.y, placed.bottom);
  // A second box asked for the same place stands clear of the first.
  set_hint_box(point{0, 0}, 1, target, box, -1, "Off the first box.");
  EXPECT_FALSE(rects_overlap(hint_boxes[1].rect, grown)) << "the boxes are stacked";
  init_window_slots();
}

// ---- the mouseover box ---------------------------------------------------------------------

TEST_F(Hints, TheBoxKeepsThirtyTwoLinesAndSaysSoOfMore) {
  reset_mouseover(nullptr, 0, 200);
  add_mouseover_line("");
  EXPECT_EQ(mouseover_box.last_line, -1) << "an empty text adds nothing";
  for (int i = 0; i < 33; ++i) add_mouseover_line("A line.");
  EXPECT_EQ(mouseover_box.last_line, 31);
  EXPECT_EQ(test_support::newest_log_line(), "Too many lines in mouseover text.");
  EXPECT_EQ(test_support::newest_log_kind(), 1);
}

TEST_F(Hints, LinePartsLeaveOutNumbersOfMinusOne) {
  struct parts_case {
    int32_t a, b;
    const char* text;
  } cases[] = {{3, 7, "Hit 3 of 7."}, {-1, 7, "Hit  of 7."}, {3, -1, "Hit 3 of ."}, {-1, -1, "Hit  of ."}};
  for (const parts_case& c : cases) {
    reset_mouseover(nullptr, 0, 200);
    add_mouseover_line_parts("Hit ", c.a, " of ", c.b, ".");
    EXPECT_STREQ(mouseover_box.lines[0].text, c.text);
  }
}

TEST_F(Hints, IndentsColoursAndSizeGoToTheLastLine) {
  short_rect r;
  set_rect(r, 10, 10, 50, 50);
  const point corner{100, 200};
  reset_mouseover(&corner, &r, 2, 200);
  EXPECT_EQ(mouseover_box.hovered.left, 110);
  EXPECT_EQ(mouseover_box.hovered.top, 210);
  set_mouseover_indent(12);
  add_mouseover_line("Indented.");
  set_mouseover_line_color(3);
  set_mouseover_line_large(true);
  indent_mouseover_line(4);
  add_mouseover_separator();
  add_mouseover_spacer(6);
  EXPECT_EQ(mouseover_box.lines[0].indent, 16);
  EXPECT_EQ(mouseover_box.lines[0].colour, 3);
  EXPECT_EQ(mouseover_box.lines[0].large, 1);
  EXPECT_EQ(mouseover_box.lines[1].kind, 1);
  EXPECT_EQ(mouseover_box.lines[2].kind, 2);
  EXPECT_EQ(mouseover_box.lines[2].indent, 6);
}

TEST_F(Hints, ABoxAboveARectangleAtTheTopOfTheWindowGoesBelowIt) {
  short_rect r;
  set_rect(r, 600, 10, 640, 30);
  reset_mouseover(&r, 0, 200);
  add_mouseover_line("First line.");
  add_mouseover_line("Second line.");
  const short_rect box = place_mouseover_box();
  EXPECT_GE(box.top, 30) << "below the hovered rectangle";
  set_rect(r, 600, 500, 640, 520);
  reset_mouseover(&r, 0, 200);
  add_mouseover_line("First line.");
  add_mouseover_line("Second line.");
  EXPECT_LE(place_mouseover_box().bottom, 500) << "room above: above it";
}

// ---- drawing on both back ends -------------------------------------------------------------

// The bar's slot where the panel layout puts it, a hint pointing at its combat button and a
// tooltip of several kinds of lines beside a hovered rectangle.
void draw_overlays() {
  init_window_slots();
  const int16_t bar_left = static_cast<int16_t>((rect_width(window_rect) - 914) / 2);
  set_rect(window_slot_rect[12], bar_left, static_cast<int16_t>(game_area_rect.bottom - 93),
           static_cast<int16_t>(bar_left + 914), static_cast<int16_t>(game_area_rect.bottom - 10));
  assert_hint(2, nullptr, true);
  hint_sparkle_done = 1;  // no particles: both pictures must agree
  draw_hint_boxes();

  short_rect hovered;
  set_rect(hovered, 120, 120, 160, 160);
  reset_mouseover(&hovered, 3, 200);
  add_mouseover_line("Iron Sword");
  set_mouseover_line_large(true);
  add_mouseover_separator();
  add_mouseover_line("Basic Attack: 2-8 damage.");
  set_mouseover_line_color(2);
  add_mouseover_spacer(4);
  set_mouseover_indent(12);
  add_mouseover_line("Can't equip this item.");
  set_mouseover_line_color(1);
  draw_mouseover_box();

  set_rect(hovered, 600, 200, 640, 240);
  reset_mouseover(&hovered, 0, 100);
  add_mouseover_line("A bare label");
  draw_mouseover_box();
}

TEST(HintDrawing, HintAndMouseoverBoxLookAlikeOnBothBackEnds) {
  constexpr int width = 1000, height = 600;
  std::vector<uint8_t> shots[2];
  short_rect hint_rect{}, tip_rect{}, bar{};
  for (int k = 0; k < 2; ++k) {
    const int kind = test_support::both_renderers[k];
    test_support::map_canvas canvas(width, height, kind);
    ASSERT_TRUE(ready_for_play(canvas));
    canvas.clear();
    // A grey ground, so the boxes' translucent black shows.
    fill_rect(window_rect, 12, 14, 12, 1.0f);
    draw_overlays();
    // Read while the canvas lives: closing it resets the window layout.
    hint_rect = hint_boxes[0].rect;
    bar = window_slot_rect[12];
    short_rect hovered;
    set_rect(hovered, 120, 120, 160, 160);
    reset_mouseover(&hovered, 3, 200);
    add_mouseover_line("Iron Sword");
    add_mouseover_line("x");
    tip_rect = place_mouseover_box();
    shots[k] = canvas.read_all();
    const std::string name = std::string(DRUVEL_BINARY_DIR) + "/hint_and_mouseover_" +
                             (kind == kit::renderer_opengl ? "opengl" : "2d") + ".png";
    EXPECT_TRUE(canvas.save_png(name));
  }
  const auto at = [&](int k, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return test_support::pixel{shots[k][i], shots[k][i + 1], shots[k][i + 2]};
  };
  // The pointer runs from the combat button's centre up to the hint box's drawn bottom edge.
  const int px = bar.left + 436 + 1;
  for (int k = 0; k < 2; ++k) {
    const int below_box = hint_rect.bottom + 4 + 10;
    EXPECT_GT(at(k, px, below_box).g, 200)
        << "the pointer, " << test_support::renderer_name(test_support::both_renderers[k]);
    EXPECT_LT(at(k, hint_rect.left + 2, hint_rect.bottom + 2).g, 40) << "the box's black";
    EXPECT_GT(at(k, hint_rect.left - 4, hint_rect.top + 3).g, 150) << "the box's white frame";
    EXPECT_GT(at(k, tip_rect.left - 8, tip_rect.top + 2).g, 150) << "the tooltip's frame, right of the rectangle";
    EXPECT_GE(tip_rect.left, 160 + 9);
  }
  // Both back ends within the drawing tolerance: text edges may differ by a pixel.
  int differ = 0;
  for (size_t i = 0; i < shots[0].size(); ++i) differ += std::abs(shots[0][i] - shots[1][i]) > 8;
  EXPECT_LT(differ, width * height / 200);
  game_mode = game_mode_title;
}

}  // namespace

namespace {

// Where a word is written, light on its dark outline, in the demo's 12-point label font (as the
// interface sheets write their labels): the centre of the first place in the rectangle where
// every pixel of the word's glyphs is light; (-1, -1) when the word is nowhere there.
point find_label(const std::vector<uint8_t>& rgba, int width, const short_rect& r, const char* word) {
  static const std::vector<uint8_t> mask = draw_font_sheet();
  const font_metric_table& f = font_metrics[font_12];
  std::vector<point> ink;
  int pen = 0;
  for (const char* t = word; *t; ++t) {
    const int g = char_glyphs[static_cast<unsigned char>(*t)];
    const glyph_metric& m = f.glyphs[g];
    const int top = glyph_row(g) * font_row_height + f.top;
    if (g != no_glyph)
      for (int dy = 0; dy < f.bottom - f.top; ++dy)
        for (int dx = 0; dx < m.right - m.left; ++dx)
          if (mask[static_cast<size_t>(top + dy) * font_sheet_width + m.left + dx]) ink.push_back(point{pen + dx, dy});
    pen += m.right - m.left + f.spacing;
  }
  int right = 0, bottom = 0;
  for (const point& p : ink) right = std::max(right, p.x), bottom = std::max(bottom, p.y);
  auto light = [&](int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return p[0] > 200 && p[1] > 200 && p[2] > 160;
  };
  for (int y = r.top; y + bottom < r.bottom; ++y)
    for (int x = r.left; x + right < r.right; ++x) {
      bool all = !ink.empty();
      for (size_t i = 0; i < ink.size() && all; ++i) all = light(x + ink[i].x, y + ink[i].y);
      if (all) return point{x + right / 2, y + bottom / 2};
    }
  return point{-1, -1};
}

// A hero who has gained a level: its roster box shows the level-up hint, "Press the Info button
// to learn how to train your character.", pointing at the box's statistics icon. The button
// with "Info" on its face is that icon: the hint points at it, and a click on it opens the
// character screen to train. The screen is kept under test_pictures.
TEST(HintPictures, TheLevelUpHintsInfoButtonOpensTraining) {
  test_support::reset_world();
  test_support::map_canvas canvas(1280, 800);
  ASSERT_TRUE(ready_for_play(canvas));
  init_window_slots();
  creature_record& hero = test_support::place_creature(0, 62 * 256, 64 * 256, 0, 40);
  hero.role = 0;
  hero.shown_health = hero.max_health;
  hero.shown_vitality = hero.max_vitality;
  hero.unspent_points = 1;
  party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
  party.map_panel[0] = 0;
  party.console_shown = 0;
  layout_hud_windows();
  assert_hint(20, nullptr, true);
  hint_sparkle_done = 1;
  canvas.clear();
  draw_windows();
  draw_hint_boxes();
  EXPECT_TRUE(canvas.save_png(std::string(DRUVEL_BINARY_DIR) + "/test_pictures/level_up_hint.png"));
  ASSERT_TRUE(first_hint_box_shown());
  EXPECT_NE(std::string(hint_boxes[0].text).find("Press the Info button"), std::string::npos);

  const short_rect box = get_roster_box(0);
  const point info = find_label(canvas.read_all(), 1280, box, "Info");
  ASSERT_GE(info.x, 0) << "no button in the roster box says Info";
  const short_rect stats_icon = corners(box.left + 6, box.top + 12, box.left + 39, box.top + 45);
  EXPECT_TRUE(point_in_rect(info.x, info.y, stats_icon))
      << "Info is written at (" << info.x - box.left << ", " << info.y - box.top << ") of the box";
  // The pointer starts at the box's right edge, level with the Info button: it crosses neither
  // the portrait nor the health bars on its way to the hint.
  EXPECT_EQ(hint_boxes[0].line_start.x - 1, box.right) << "the hint points from elsewhere";
  EXPECT_GE(hint_boxes[0].line_start.y, stats_icon.top);
  EXPECT_LT(hint_boxes[0].line_start.y, stats_icon.bottom);
  EXPECT_GE(std::min(hint_boxes[0].line_start.x, hint_boxes[0].line_end.x), box.right) << "it crosses the box";
  click_roster_box(static_cast<int16_t>(info.x - box.left), static_cast<int16_t>(info.y - box.top), 0, -1);
  EXPECT_EQ(ui_mode, ui_mode_character_screen) << "the Info button opens something else";
  EXPECT_EQ(character_screen_mode, 1) << "not the training";
  if (ui_mode == ui_mode_character_screen) close_character_screen(true);
  clear_hints();
  test_support::reset_world();
}

}  // namespace

namespace {

// A tooltip of one line stands on a dark plate just larger than its words: bare, over the button
// bar's rim or a window's frame, its words read as part of what lay under them.
TEST(HintDrawing, AOneLineTooltipStandsOnAPlate) {
  constexpr int width = 640, height = 400;
  test_support::map_canvas canvas(width, height);
  ASSERT_TRUE(ready_for_play(canvas));
  canvas.clear();
  fill_rect(window_rect, 26, 22, 16, 1.0f);  // a bright, busy-coloured ground
  short_rect hovered;
  set_rect(hovered, 300, 200, 346, 246);
  reset_mouseover(&hovered, 2, 160);
  add_mouseover_line("Empty Quick Use slot.");
  const short_rect words =
      get_text_line_rect(place_mouseover_box(), "Empty Quick Use slot.", text_centred, get_game_text_size());
  draw_mouseover_box();
  const std::vector<uint8_t> shot = canvas.read_all();
  // Just outside the words (past their outline) and inside the plate: dark.
  for (const point p :
       {point{words.left - 3, (words.top + words.bottom) / 2}, point{words.right + 2, (words.top + words.bottom) / 2},
        point{(words.left + words.right) / 2, words.bottom + 1}}) {
    const uint8_t* c = &shot[(static_cast<size_t>(p.y) * width + p.x) * 4];
    EXPECT_LT(c[0] + c[1] + c[2], 90) << "the ground shows at (" << p.x << ", " << p.y << ")";
  }
  reset_mouseover(nullptr, 0, 0);
}

}  // namespace
