// Text drawing on both back ends: each drawn text is compared pixel for pixel with the ink the
// font sheet says its glyphs have, at the pen positions the layout rules give.
#include "render/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/picture.h"
#include "render/draw.h"
#include "render/effect_drawing.h"
#include "render/fonts.h"
#include "support/damaged_demo.h"
#include "support/log_lines.h"
#include "support/renderer_kinds.h"
#include "support/text_canvas.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/map_body.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/attached_effects.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"

using test_support::rgb;
using test_support::text_canvas;

namespace {

short_rect rect_of(int left, int top, int right, int bottom) { return text_canvas::rect(left, top, right, bottom); }

// x of character i of text in the font, as the layout counts it.
int x_of(const std::string& text, int16_t font, int i) {
  set_current_font(font);
  std::vector<int16_t> positions(text.size());
  get_char_positions(static_cast<int>(text.size()), text.c_str(), positions.data());
  return positions[i];
}

// The width of character c's glyph in the font.
int glyph_width_of(char c, int16_t font) {
  const glyph_metric& g = font_metrics[font].glyphs[char_glyphs[static_cast<uint8_t>(c)]];
  return g.right - g.left;
}

class TextDrawing : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<text_canvas>(GetParam(), 360, 200);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
  }
  void TearDown() override { canvas_.reset(); }

  void expect_drawn_as_expected(const std::string& why) {
    canvas_->read();
    std::string first;
    EXPECT_EQ(canvas_->mismatches(first), 0) << why << ": first at " << first;
  }

  // A top-left line in each font, each glyph where the sheet's metrics put it.
  void expect_every_font_places_its_glyphs(const std::string& text) {
    for (int16_t font = 0; font < font_count; ++font) {
      canvas_->clear();
      draw_text(rect_of(10, 20, 350, 190), text.c_str(), text_top_left, font_sizes[font], 31, 31, 31);
      canvas_->expect_line(text, font, 12, 22);
      expect_drawn_as_expected("font " + std::to_string(font_sizes[font]));
    }
  }

  std::unique_ptr<text_canvas> canvas_;
};

TEST_P(TextDrawing, TopLeftLinesPlaceEachGlyphFromTheSheetInEveryFont) {
  expect_every_font_places_its_glyphs("Hg1.W=q");
}

// A font sheet that cannot be read is named once, like any picture, and the glyph designs the
// fonts' metrics come from stand in for it: text reads as it does with the demo's sheet, so the
// game can still say what is wrong.
TEST_P(TextDrawing, ADamagedFontSheetIsNamedAndItsGlyphsStandIn) {
  test_support::damaged_demo_folder demo({"Graphics Core/G290.bmp"});
  font_picture.reset();
  data_folder = demo.data_folder();
  clear_message_log();
  ::testing::internal::CaptureStderr();
  load_font_sheet();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(font_picture, nullptr);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Graphic 290 couldn't be read (Graphics Core/G290.bmp).");
  EXPECT_NE(said.find("Error: Graphic 290 couldn't be read"), std::string::npos) << said;
  expect_every_font_places_its_glyphs("Hg1.W=q");
}

TEST_P(TextDrawing, ColourTintsTheWhiteGlyphsAndIsPutBackAfterEach) {
  draw_text(rect_of(10, 10, 350, 60), "I", text_top_left, 24, 31, 0, 0);
  canvas_->read();
  // The capital I's stem: grid x 1 of font 24 lies 3 pixels in; its top line 1 below the pen.
  const rgb red = canvas_->at(12 + 3, 12 + 10);
  EXPECT_NEAR(red.r, 255, 2);
  EXPECT_NEAR(red.g, 0, 2);
  EXPECT_NEAR(red.b, 0, 2);
  for (float t : draw_tint) EXPECT_FLOAT_EQ(t, 1.0f);

  canvas_->clear();
  draw_text(rect_of(10, 10, 350, 60), "I", text_top_left, 24, 16, 16, 16);
  canvas_->read();
  EXPECT_NEAR(canvas_->at(15, 22).g, 16 * 255 / 31, 3);
}

TEST_P(TextDrawing, WrappedTextBreaksAtBarsAndBeforeTheLastSpace) {
  // A wide rectangle: the bar alone ends the first line.
  draw_text(rect_of(10, 10, 350, 190), "two words|third", text_wrapped, 12, 31, 31, 31);
  EXPECT_EQ(get_last_text_height(), 26);
  canvas_->expect_line("two words", font_12, 12, 12);
  canvas_->expect_line("third", font_12, 12, 25);
  expect_drawn_as_expected("bar");

  // A rectangle whose usable width (width - 6) ends at the first 'c': the second 'c' would
  // pass it, so the line ends before the last space.
  const std::string text = "aaa bbb ccc";
  const int width = x_of(text, font_12, 8) + 6;
  struct wrap_case {
    std::string text;
    std::vector<std::string> lines;
    int height;
  };
  const wrap_case cases[] = {
      {"aaa bbb ccc", {"aaa bbb", "ccc"}, 26},
      // A last line of two characters is not drawn, though it counts in the height.
      {"aaa bbb cc", {"aaa bbb"}, 26},
      // A lone word wider than the rectangle stays whole on its line.
      {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstuvwxyz"}, 13},
      // ... and the one-character line after it is dropped.
      {"aaa abcdefghijklmnopqrstuvwxyz x", {"aaa", "abcdefghijklmnopqrstuvwxyz"}, 39},
  };
  for (const wrap_case& c : cases) {
    canvas_->clear();
    draw_text(rect_of(10, 10, 10 + width, 190), c.text.c_str(), text_wrapped, 12, 31, 31, 31);
    EXPECT_EQ(get_last_text_height(), c.height) << c.text;
    for (size_t i = 0; i < c.lines.size(); ++i)
      canvas_->expect_line(c.lines[i], font_12, 12, 12 + 13 * static_cast<int>(i));
    expect_drawn_as_expected(c.text);
  }
}

TEST_P(TextDrawing, CentredTextIsCentredOnItsWholeLine) {
  // A small button's word and a wide title alike: as much room left of the first glyph as right
  // of the last (within the pixel an odd width leaves).
  struct centred_case {
    std::string text;
    short_rect r;
    int16_t size;
  };
  const centred_case cases[] = {{"Centre me", rect_of(20, 30, 300, 90), 16}, {"Buy", rect_of(40, 40, 78, 58), 12}};
  for (const centred_case& c : cases) {
    canvas_->clear();
    draw_text(c.r, c.text.c_str(), text_centred, c.size, 31, 31, 31);
    const int16_t font = c.size == 16 ? font_16 : font_12;
    const int last = static_cast<int>(c.text.size()) - 1;
    const int w = x_of(c.text, font, last) + glyph_width_of(c.text[last], font);
    const int left = (c.r.left + c.r.right) / 2 - w / 2;
    canvas_->expect_line(c.text, font, left, (c.r.top + c.r.bottom - (c.size + 1)) / 2 + 2);
    EXPECT_LE(std::abs((left - c.r.left) - (c.r.right - (left + w))), 1) << c.text;
    const short_rect extent = get_text_line_rect(c.r, c.text.c_str(), text_centred, c.size);
    EXPECT_EQ(extent.left, left) << c.text;
    EXPECT_EQ(extent.right, left + w) << c.text;
    expect_drawn_as_expected("centred " + c.text);
  }
  EXPECT_EQ(get_last_text_height(), 13);
}

TEST_P(TextDrawing, TopLeftTurnsWrappedAtABarAndHighBytesArePlain) {
  draw_text(rect_of(10, 10, 350, 190), "one|two", text_top_left, 12, 31, 31, 31);
  canvas_->expect_line("one", font_12, 12, 12);
  canvas_->expect_line("two", font_12, 12, 25);
  expect_drawn_as_expected("bar in a top-left text");

  canvas_->clear();
  const char raw[] = {'\xD2', 'a', '\xD3', '\xD4', '\xC4', '\xD0', '\x90', 'b', '\0'};
  draw_text(rect_of(10, 10, 350, 190), raw, text_top_left, 12, 31, 31, 31);
  canvas_->expect_line("\"a\"'-- b", font_12, 12, 12);
  expect_drawn_as_expected("high bytes");
}

TEST_P(TextDrawing, TextIsCutAtTheGameArea) {
  game_area_rect = rect_of(0, 0, 100, 200);
  draw_text(rect_of(60, 10, 350, 190), "Wide words cross the edge", text_top_left, 16, 31, 31, 31);
  canvas_->read();
  int stray = 0, missing = 0;
  for (int y = 0; y < canvas_->height(); ++y)
    for (int x = 0; x < canvas_->width(); ++x) {
      if (x >= 100 && canvas_->inked(x, y)) ++stray;
    }
  EXPECT_EQ(stray, 0);
  // Left of the edge the glyphs are whole.
  canvas_->clear();
  game_area_rect = rect_of(0, 0, 360, 200);
  draw_text(rect_of(60, 10, 350, 190), "Wide words cross the edge", text_top_left, 16, 31, 31, 31);
  canvas_->read();
  std::vector<bool> whole(static_cast<size_t>(100 * 200));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x) whole[static_cast<size_t>(y) * 100 + x] = canvas_->inked(x, y);
  canvas_->clear();
  game_area_rect = rect_of(0, 0, 100, 200);
  draw_text(rect_of(60, 10, 350, 190), "Wide words cross the edge", text_top_left, 16, 31, 31, 31);
  canvas_->read();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 100; ++x)
      if (canvas_->inked(x, y) != whole[static_cast<size_t>(y) * 100 + x]) ++missing;
  EXPECT_EQ(missing, 0);
}

TEST_P(TextDrawing, OutlineSurroundsTheGlyphInItsSchemeColours) {
  struct scheme_case {
    int16_t scheme;
    rgb text, outline;
  };
  const auto c8 = [](int v) { return v * 255 / 31; };
  const scheme_case cases[] = {
      {0, {c8(31), c8(27), c8(27)}, {0, 0, 0}},
      {1, {0, 0, 0}, {c8(31), c8(27), c8(27)}},
      {2, {c8(31), c8(17), c8(17)}, {0, 0, 0}},
      {3, {c8(21), c8(27), c8(17)}, {0, 0, 0}},
      {4, {c8(21), c8(17), c8(27)}, {0, 0, 0}},
      // Outside the table: the first scheme rather than a read past it.
      {9, {c8(31), c8(27), c8(27)}, {0, 0, 0}},
  };
  for (const scheme_case& c : cases) {
    canvas_->clear();
    // Font 12's 'l' has a one-pixel stem at grid x 1: pixel column 1 of the glyph.
    draw_outlined_text(rect_of(10, 10, 100, 40), "l", text_top_left, 12, c.scheme);
    canvas_->read();
    const int stem_x = 12 + 1, stem_y = 12 + 1 + 3;
    const rgb text = canvas_->at(stem_x, stem_y);
    const rgb left = canvas_->at(stem_x - 1, stem_y), right = canvas_->at(stem_x + 1, stem_y);
    const std::string why = "scheme " + std::to_string(c.scheme);
    EXPECT_NEAR(text.r, c.text.r, 3) << why;
    EXPECT_NEAR(text.g, c.text.g, 3) << why;
    EXPECT_NEAR(text.b, c.text.b, 3) << why;
    for (const rgb& o : {left, right}) {
      EXPECT_NEAR(o.r, c.outline.r, 3) << why;
      EXPECT_NEAR(o.g, c.outline.g, 3) << why;
      EXPECT_NEAR(o.b, c.outline.b, 3) << why;
    }
    // Two columns out there is no outline.
    EXPECT_FALSE(canvas_->inked(stem_x + 3, stem_y)) << why;
  }
}

TEST_P(TextDrawing, CaptionsNearTheWindowEdgeOrUnderAModalScreenAreNotDrawn) {
  struct caption_case {
    const char* name;
    short_rect box;
    int16_t ui;
    bool drawn;
  };
  const caption_case cases[] = {
      {"well inside", rect_of(150, 100, 190, 150), 0, true},
      {"within 15 of the top", rect_of(150, 40, 190, 90), 0, false},
      // The caption's top exactly 15 below the window's lies inside; one higher does not.
      {"15 below the top", rect_of(150, 45, 190, 95), 0, true},
      {"14 below the top", rect_of(150, 44, 190, 94), 0, false},
      {"within 15 of the right", rect_of(330, 100, 370, 150), 0, false},
      {"a modal screen open", rect_of(150, 100, 190, 150), 10, false},
  };
  for (const caption_case& c : cases) {
    canvas_->clear();
    ui_mode = c.ui;
    draw_caption_over_point(c.box, "Rat", 30, 0);
    ui_mode = 0;
    canvas_->read();
    bool any = false;
    for (int y = 0; y < canvas_->height() && !any; ++y)
      for (int x = 0; x < canvas_->width() && !any; ++x) any = canvas_->inked(x, y);
    EXPECT_EQ(any, c.drawn) << c.name;
  }
  // The drawn caption sits `rise` above the box, centred on it, at the game text size.
  canvas_->clear();
  draw_caption_over_point(rect_of(150, 100, 190, 150), "Rat", 30, 1);
  const int w = measure_text_width("Rat");
  const int x = 170 - w / 2 + 2, y = 100 - 30 + 2;
  for (const auto& m : {std::pair{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}})
    canvas_->expect_line("Rat", font_12, x + m.first, y + m.second);
  expect_drawn_as_expected("caption with its outline");
}

// Beside the corners of the 512 x 512 whole map in the middle of a 1024 x 768 game area:
// (256, 128)-(768, 640); the left-hand labels in boxes 72 pixels left of it, the right-hand
// ones 8 pixels right of it, the lower ones in boxes that end at its bottom.
TEST_P(TextDrawing, CompassLabelsSitBesideTheWholeMapsCorners) {
  canvas_.reset();  // one game window at a time
  canvas_ = std::make_unique<text_canvas>(GetParam(), 1024, 768);
  ASSERT_TRUE(canvas_->ready()) << canvas_->error();
  draw_compass_labels();
  canvas_->expect_line("West", font_16, 184 + 2, 128 + 2);
  canvas_->expect_line("North", font_16, 776 + 2, 128 + 2);
  canvas_->expect_line("East", font_16, 776 + 2, 618 + 2);
  canvas_->expect_line("South", font_16, 184 + 2, 618 + 2);
  expect_drawn_as_expected("compass");

  canvas_->clear();
  ui_mode = 10;
  draw_compass_labels();
  ui_mode = 0;
  expect_drawn_as_expected("under a modal screen");
}

// A window as wide as the game's, so the button bar lies where the panel layout puts it.
class NoticeDrawing : public TextDrawing {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<text_canvas>(GetParam(), 1000, 300);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
  }
};

TEST_P(NoticeDrawing, FloatingNoticeFadesInAboveTheButtonBar) {
  test_support::make_creature(0, 0, 1);
  game_mode = game_mode_exploring;
  party.console_shown = 0;
  clear_particles();
  // Each burst of sparks is 30 particles.
  const auto bursts = [] {
    int n = 0;
    for (const particle_record& p : particle_table) n += record_in_use(p);
    return n / 30;
  };
  // The button bar's slot where the panel layout puts it.
  init_window_slots();
  const int16_t bar_left = static_cast<int16_t>((rect_width(window_rect) - 914) / 2);
  set_rect(window_slot_rect[12], bar_left, static_cast<int16_t>(game_area_rect.bottom - 93),
           static_cast<int16_t>(bar_left + 914), static_cast<int16_t>(game_area_rect.bottom - 10));
  const int16_t log_left = static_cast<int16_t>((rect_width(window_rect) - 650) / 2);
  set_rect(window_slot_rect[13], log_left, static_cast<int16_t>(game_area_rect.bottom - 200),
           static_cast<int16_t>(log_left + 650), static_cast<int16_t>(game_area_rect.bottom - 108));
  print_message("Notice: a message for the box.", 1);

  draw_floating_notice();
  EXPECT_EQ(bursts(), 2);
  EXPECT_EQ(terrain_string_fade, 10);
  // Fade 0: neither the box nor its text yet. A box without its words is never shown: the
  // first frame may stay on the screen for seconds (an autosave, a zone change, the ending).
  canvas_->read();
  const short_rect bar = get_window_rect(15);
  const int box_bottom = bar.top, left = bar.left + 200;
  const int text_top = box_bottom - 25;
  const auto bright_pixels = [&] {
    int n = 0;
    for (int y = text_top; y < text_top + 13; ++y)
      for (int x = left; x < bar.right - 200; ++x) n += canvas_->at(x, y).g > 150;
    return n;
  };
  EXPECT_EQ(bright_pixels(), 0) << "the text at alpha 0";
  const auto background = canvas_->at(5, text_top + 5);
  EXPECT_EQ(canvas_->at(left - 4, text_top + 5).g, background.g) << "a frame round no words";
  EXPECT_EQ(canvas_->at(bar.right - 210, text_top + 5).g, background.g) << "a black box with no words";

  for (int frame = 0; frame < 12; ++frame) draw_floating_notice();
  canvas_->read();
  EXPECT_GT(bright_pixels(), 20) << "the text faded in";
  EXPECT_LT(canvas_->at(bar.right - 210, text_top + 5).g, background.g) << "the black box";
  EXPECT_GT(canvas_->at(left - 4, text_top + 5).g, 150) << "its white frame";
  EXPECT_EQ(terrain_string_fade, 100);
  EXPECT_EQ(bursts(), 2) << "sparks only on the first frame";

  // A click dismisses a message; a ranged terrain string stays.
  EXPECT_EQ(dismiss_terrain_string(), -1);
  EXPECT_EQ(terrain_string[0], '\0');
  set_terrain_string_range("A marsh.", 3, 3, 2);
  EXPECT_EQ(dismiss_terrain_string(), 2);
  EXPECT_STREQ(terrain_string, "A marsh.");
  // The party member more than two tiles away: the string goes.
  move_map_body_to(creatures[0].body, 10 * 256, 3 * 256);
  draw_floating_notice();
  EXPECT_EQ(terrain_string[0], '\0');

  // With the console shown the box sits above the message-log panel (bottom 108 above the
  // game area's), and the top string 25 below the game area's top.
  party.console_shown = 1;
  set_terrain_string_range("Shown above the log.", 0, 0, -1);
  set_top_string("Chapter One");
  for (int frame = 0; frame < 10; ++frame) {
    canvas_->clear();
    draw_floating_notice();
  }
  canvas_->read();
  const int above_log = 300 - 108 - 10 - 83 - 25;
  EXPECT_GT(canvas_->at(left - 4, above_log + 5).g, 150) << "the box above the log";
  EXPECT_LT(canvas_->at(left - 4, text_top + 5).g, 150) << "nothing at the old place";
  EXPECT_GT(canvas_->at(left - 4, 25 + 5).g, 150) << "the top string's box";
  EXPECT_EQ(draw_alpha, 1.0f);

  // The top string set again to the text it shows neither restarts its fade nor sparks anew;
  // a new text does both.
  const int bursts_before = bursts();
  set_top_string("Chapter One");
  draw_floating_notice();
  EXPECT_EQ(bursts(), bursts_before);
  EXPECT_EQ(top_string_fade, 100);
  set_top_string("Chapter Two");
  draw_floating_notice();
  EXPECT_EQ(bursts(), bursts_before + 2);
  EXPECT_EQ(top_string_fade, 10);
  party.console_shown = 0;
  game_mode = game_mode_title;
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, NoticeDrawing, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);
INSTANTIATE_TEST_SUITE_P(BothRenderers, TextDrawing, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

// ---- layout without drawing ------------------------------------------------------------------

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
  void TearDown() override { construct_global_tables(); }
};

TEST_F(TextLayout, SizeChoosesTheFontAndTheLineHeight) {
  struct size_case {
    int16_t size, font, height;
  };
  const size_case cases[] = {{10, font_12, 13}, {12, font_12, 13}, {13, font_12, 13}, {14, font_14, 15},
                             {15, font_15, 16}, {16, font_16, 17}, {18, font_16, 17}, {17, font_12, 13},
                             {20, font_24, 25}, {22, font_24, 25}, {24, font_24, 25}, {23, font_12, 13}};
  for (const size_case& c : cases) {
    draw_text(rect_of(0, 0, 600, 100), "One line", text_wrapped, c.size, 31, 31, 31);
    EXPECT_EQ(current_font, c.font) << c.size;
    EXPECT_EQ(get_last_text_height(), c.height) << c.size;
  }
}

TEST_F(TextLayout, GameTextSizeFollowsTheSetting) {
  settings.words[sw_text_size] = 0;
  EXPECT_EQ(get_game_text_size(), 10);
  settings.words[sw_text_size] = 1;
  EXPECT_EQ(get_game_text_size(), 15);
  settings.words[sw_text_size] = 0;
}

TEST_F(TextLayout, PositionsAddWidthAndSpacing) {
  set_current_font(font_12);
  int16_t positions[4] = {-1, -1, -1, -1};
  EXPECT_EQ(get_char_positions(3, "AB C", positions), 3);
  const font_metric_table& f = font_metrics[font_12];
  const int a = f.glyphs[0].right - f.glyphs[0].left, b = f.glyphs[1].right - f.glyphs[1].left;
  EXPECT_EQ(positions[0], 0);
  EXPECT_EQ(positions[1], a + 1);
  EXPECT_EQ(positions[2], a + 1 + b + 1);
  EXPECT_EQ(positions[3], -1) << "no more than asked for";

  set_current_font(font_24);
  EXPECT_EQ(measure_text_width(""), 0);
  EXPECT_EQ(measure_text_width("W"), 0);
  EXPECT_EQ(measure_text_width("AB"), a + 1);
  EXPECT_EQ(current_font, font_12);
  // A space advances by glyph 94's width.
  const int space = f.glyphs[no_glyph].right - f.glyphs[no_glyph].left;
  EXPECT_EQ(measure_text_width("A B"), a + 1 + space + 1);
}

TEST_F(TextLayout, CodesBecomeTheMainCharactersNameAndPronouns) {
  creature_record& helper = test_support::make_creature(0, 0, 12);
  std::snprintf(helper.name, sizeof helper.name, "Helper");
  creature_record& hero = test_support::make_creature(3, 0, 2);
  std::snprintf(hero.name, sizeof hero.name, "Ardent");
  struct code_case {
    const char* text;
    int flag;
    const char* result;
  };
  const code_case cases[] = {
      {"Well met, [N]", 0, "Well met, Ardent"},
      {"[C] said [P] lost [O] way.", 0, "Tamsin said he lost his way."},
      {"[C] said [P] lost [O] way.", 1, "Oren said she lost her way."},
      {"[X] and [n] stay", 0, "[X] and [n] stay"},
      {"[N", 0, "[N"},
      {"[N]", 0, "Ardent"},
  };
  for (const code_case& c : cases) {
    set_flag(100, 11, c.flag);
    char text[text_buffer_size];
    std::snprintf(text, sizeof text, "%s", c.text);
    substitute_text_codes(text);
    EXPECT_STREQ(text, c.result) << c.text;
  }
  set_flag(100, 11, 0);

  // A main character that is down: its codes vanish.
  hero.health = -1;
  char text[text_buffer_size] = "Hello [N]!";
  substitute_text_codes(text);
  EXPECT_STREQ(text, "Hello !");
  // ... at the very end of a text too, and the companion and pronoun codes with it.
  std::snprintf(text, sizeof text, "Farewell, [N]");
  substitute_text_codes(text);
  EXPECT_STREQ(text, "Farewell, ");
  std::snprintf(text, sizeof text, "[C] saw [O] friend.");
  substitute_text_codes(text);
  EXPECT_STREQ(text, " saw  friend.");
  hero.health = hero.max_health;

  // The last party slot with a role of 0-9 is the main character.
  creature_record& later = test_support::make_creature(5, 0, 4);
  std::snprintf(later.name, sizeof later.name, "Later");
  std::snprintf(text, sizeof text, "[N]");
  substitute_text_codes(text);
  EXPECT_STREQ(text, "Later");

  // A name filling its whole field (a save can hold one without its end mark) is taken whole
  // and no further.
  std::memset(later.name, 'Z', sizeof later.name);
  std::snprintf(text, sizeof text, "[N].");
  substitute_text_codes(text);
  EXPECT_EQ(std::string(text), std::string(sizeof later.name, 'Z') + ".");
}

TEST_F(TextLayout, SubstitutionThatWouldNotFitLeavesTheText) {
  creature_record& hero = test_support::make_creature(0, 0, 1);
  std::snprintf(hero.name, sizeof hero.name, "%s", "Averyveryverylongname");
  // 504 characters and a code: the name makes it 525, past the buffer.
  std::string text(504, 'x');
  text += "[N]";
  char buf[text_buffer_size];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  substitute_text_codes(buf);
  EXPECT_EQ(std::string(buf), text);
  // A text of 512 characters or more is not drawn at all.
  std::string too_long(600, 'a');
  last_text_height = 0;
  draw_text(rect_of(0, 0, 600, 100), too_long.c_str(), text_top_left, 12, 31, 31, 31);
  EXPECT_EQ(last_text_height, 0);
}

TEST_F(TextLayout, StringsEqualTreatsNullAsEmpty) {
  struct eq_case {
    const char *a, *b;
    bool equal;
  };
  const eq_case cases[] = {{nullptr, nullptr, true}, {nullptr, "", true},  {"", nullptr, true},   {"a", nullptr, false},
                           {nullptr, "a", false},    {"abc", "abc", true}, {"abc", "abd", false}, {"", "", true}};
  for (const eq_case& c : cases) EXPECT_EQ(strings_equal(c.a, c.b), c.equal);
}

TEST_F(TextLayout, NoticesRestartTheirFadeOnlyForANewText) {
  set_top_string("The_Mill_");
  EXPECT_STREQ(top_string, "The\"Mill\"");
  top_string_fade = 60;
  set_top_string("The_Mill_");
  EXPECT_EQ(top_string_fade, 60) << "the same text again";
  set_top_string("Another");
  EXPECT_EQ(top_string_fade, 0);
  clear_top_string();
  EXPECT_STREQ(top_string, "");

  set_terrain_string_range("A bog.", 4, 5, 3);
  terrain_string_fade = 50;
  set_terrain_string_range("A bog.", 6, 7, 2);
  EXPECT_EQ(terrain_string_fade, 50);
  EXPECT_EQ(terrain_string_point.x, 6);
  EXPECT_EQ(terrain_string_range, 2);

  // Texts longer than the notice are cut to fit with their end mark, and a text cut the same
  // way counts as the one shown.
  const std::string long_text(700, 'q');
  set_top_string(long_text.c_str());
  EXPECT_EQ(std::strlen(top_string), static_cast<size_t>(notice_size - 1));
  set_terrain_string_range(long_text.c_str(), 0, 0, -1);
  EXPECT_EQ(std::strlen(terrain_string), static_cast<size_t>(notice_size - 1));
  terrain_string_fade = 30;
  set_terrain_string_range(long_text.c_str(), 0, 0, -1);
  EXPECT_EQ(terrain_string_fade, 30);
}

}  // namespace
