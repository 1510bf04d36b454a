#include "world/message_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/draw.h"
#include "render/effect_drawing.h"
#include "render/fonts.h"
#include "render/text.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/world_fixtures.h"
#include "ui/screen_drawing.h"
#include "world/files.h"
#include "world/game_window.h"
#include "support/renderer_kinds.h"
#include "support/text_canvas.h"
#include "script/global_tables.h"
#include "ui/message_log.h"
#include "ui/widgets.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/scroll_bar.h"
#include "world/utilities.h"

using test_support::newest_log_kind;
using test_support::newest_log_line;

namespace {

class MessageLog : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_global_tables();
    party.console_shown = 1;
  }
  void TearDown() override { party.console_shown = 0; }
};

TEST_F(MessageLog, LinesArePaddedTo79AndCut) {
  add_log_line("Hello", 2);
  EXPECT_EQ(std::string(log_lines[0]), "Hello" + std::string(74, ' '));
  EXPECT_EQ(log_line_kinds[0], 2);
  EXPECT_EQ(log_next_line, 1);

  std::string long_text(100, 'x');
  add_log_line(long_text.c_str(), 0);
  EXPECT_EQ(std::string(log_lines[1]), std::string(79, 'x'));
  EXPECT_EQ(log_lines[1][79], '\0');
}

// A sink takes every line whole, however long and however many, and the ring is left as it was.
TEST_F(MessageLog, ASinkTakesEveryLineWholeInsteadOfTheRing) {
  static std::vector<std::pair<std::string, int16_t>> taken;
  taken.clear();
  log_sink = [](const char* text, int16_t kind) { taken.emplace_back(text, kind); };
  const std::string long_text = std::string(100, 'x') + " in line 7.";
  for (int i = 0; i < log_line_count + 15; ++i)
    add_log_line_parts_color("a.txt", " Error: ", long_text.c_str(), "", i, ".", log_kind_red, 0);
  add_log_line("", 0);
  log_sink = nullptr;
  ASSERT_EQ(taken.size(), static_cast<size_t>(log_line_count + 15));
  EXPECT_EQ(taken[0].first, "a.txt Error: " + long_text + "0.");
  EXPECT_EQ(taken.back().first, "a.txt Error: " + long_text + std::to_string(log_line_count + 14) + ".");
  EXPECT_EQ(taken.back().second, log_kind_red);
  EXPECT_EQ(log_next_line, 0);
  EXPECT_EQ(log_lines[0][0], '\0');
}

TEST_F(MessageLog, EmptyTextWritesNothing) {
  add_log_line("", 1);
  add_log_line(nullptr, 1);
  EXPECT_EQ(log_next_line, 0);
}

TEST_F(MessageLog, HighBytesBecomePlainCharacters) {
  const struct {
    unsigned char byte;
    char plain;
  } cases[] = {{0xC4, '-'},  {0xD0, '-'}, {0xD2, '"'}, {0xD3, '"'}, {0xD4, '\''},
               {0xD5, '\''}, {0xD1, ' '}, {0x80, ' '}, {0xFF, ' '}, {0x7F, 0x7F}};
  for (const auto& c : cases) {
    char text[] = {'a', static_cast<char>(c.byte), 'b', '\0'};
    add_log_line(text, 0);
    EXPECT_EQ(newest_log_line(), std::string({'a', c.plain, 'b'})) << int(c.byte);
  }
}

TEST_F(MessageLog, RingWrapsAfterSixtyLines) {
  for (int i = 1; i <= 61; ++i) add_log_line(("line " + std::to_string(i)).c_str(), i % 4);
  EXPECT_EQ(log_next_line, 1);
  // The 61st line overwrote the first; the second is now the oldest.
  EXPECT_EQ(newest_log_line(0), "line 61");
  EXPECT_EQ(std::string(log_lines[0]).substr(0, 8), "line 61 ");
  EXPECT_EQ(log_line_kinds[0], 61 % 4);
  EXPECT_EQ(newest_log_line(59), "line 2");
}

TEST_F(MessageLog, ClearKeepsTheWritePosition) {
  add_log_line("one", 1);
  add_log_line("two", 2);
  clear_message_log();
  EXPECT_EQ(log_next_line, 2);
  for (int i = 0; i < log_line_count; ++i) {
    EXPECT_EQ(log_lines[i][0], '\0');
    EXPECT_EQ(log_line_kinds[i], 0);
  }
}

TEST_F(MessageLog, PrintMessageSplitsAtSeventyCharacters) {
  const struct {
    int16_t shown;
    size_t length;
    bool to_log;
  } cases[] = {{1, 1, true},  {1, 69, true},  {1, 70, false}, {1, 200, false},
               {0, 5, false}, {0, 69, false}, {-1, 5, false}, {2, 69, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shown " << c.shown << ", length " << c.length);
    construct_global_tables();
    party.console_shown = c.shown;
    std::string text(c.length, 'm');
    print_message(text.c_str(), 1);
    if (c.to_log) {
      EXPECT_EQ(log_next_line, 1);
      EXPECT_EQ(newest_log_line(), text);
      EXPECT_EQ(newest_log_kind(), 1);
      EXPECT_EQ(terrain_string[0], '\0');
    } else {
      EXPECT_EQ(log_next_line, 0);
      EXPECT_EQ(std::string(terrain_string), text);
      EXPECT_EQ(terrain_string_range, -1);
    }
  }
}

TEST_F(MessageLog, MessageBoxStaysUntilDismissed) {
  party.console_shown = 0;
  print_message("Use Object: Only your actual characters can use objects.", 1);
  EXPECT_STREQ(terrain_string, "Use Object: Only your actual characters can use objects.");
  EXPECT_EQ(dismiss_terrain_string(), -1);
  EXPECT_EQ(terrain_string[0], '\0');
}

// A fault in the game's files always leaves a red log line, and is shown where the player looks:
// on the title (game mode 0) it is kept for the title's message line, the first four whole and
// the rest counted, until play begins; in play it takes the message box while the console is
// hidden, and the log alone while it is shown.
TEST_F(MessageLog, FileFaultsWaitForTheTitleOrShowInPlay) {
  const std::string fault = "Error: Graphic 158 couldn't be read (Graphics Core/G158.bmp).";
  const struct {
    int16_t mode;
    int16_t shown;
    bool kept_for_title;
    bool in_box;
  } cases[] = {{game_mode_title, 0, true, false},      {game_mode_title, 1, true, false},
               {game_mode_exploring, 0, false, true},  {game_mode_combat, 0, false, true},
               {game_mode_travel_map, 0, false, true}, {game_mode_exploring, 1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", console " << c.shown);
    construct_global_tables();
    game_mode = c.mode;
    party.console_shown = c.shown;
    report_file_fault(fault.c_str());
    EXPECT_EQ(newest_log_line(), fault);
    EXPECT_EQ(newest_log_kind(), log_kind_red);
    EXPECT_EQ(title_faults_kept, c.kept_for_title ? 1 : 0);
    if (c.kept_for_title) {
      EXPECT_EQ(std::string(title_faults[0]), fault);
    }
    EXPECT_EQ(std::string(terrain_string), c.in_box ? fault : "");
  }

  construct_global_tables();
  for (int n = 0; n < 7; ++n) report_file_fault(("Error: Sound " + std::to_string(n) + " couldn't be read.").c_str());
  EXPECT_EQ(title_faults_kept, title_fault_count);
  EXPECT_EQ(std::string(title_faults[3]), "Error: Sound 3 couldn't be read.");
  EXPECT_EQ(title_faults_more, 3);
  clear_title_faults();
  EXPECT_EQ(title_faults_kept, 0);
  EXPECT_EQ(title_faults_more, 0);
  EXPECT_EQ(title_faults[0][0], '\0');
  game_mode = game_mode_title;
}

TEST_F(MessageLog, PartsComposeWithTheNumberBeforeTheLastText) {
  print_message_parts("a", "b", "c", "d", 42, "e", 1);
  EXPECT_EQ(newest_log_line(), "abcd42e");
  EXPECT_EQ(newest_log_kind(), 0);  // parts always log in the normal colour
  print_message_parts("a", nullptr, "c", "", -1, "e", 2);
  EXPECT_EQ(newest_log_line(), "ace");
  print_message_parts("x", "", "", "", 0, "", 0);
  EXPECT_EQ(newest_log_line(), "x0");

  // 66 characters and a three-digit number make 69: still the log; one more goes to the box.
  std::string head(66, 'p');
  print_message_parts(head.c_str(), "", "", "", 123, "", 0);
  EXPECT_EQ(newest_log_line(), head + "123");
  print_message_parts(head.c_str(), "", "", "", 1234, "", 0);
  EXPECT_EQ(std::string(terrain_string), head + "1234");
}

TEST_F(MessageLog, PartsColorCutsTo79) {
  std::string name(70, 's');
  add_log_line_parts_color(name.c_str(), ": ", "Unknown procedure", " line ", 12, ".", 1, 0);
  EXPECT_EQ(newest_log_line(), (name + ": Unknown procedure line 12.").substr(0, 79));
  EXPECT_EQ(newest_log_kind(), 1);
  add_log_line_parts("x", "y", "", "", -5, "z", 3);
  EXPECT_EQ(newest_log_line(), "xyz");
  EXPECT_EQ(newest_log_kind(), 0);
  add_log_line_plain("plain", 2);
  EXPECT_EQ(newest_log_kind(), 0);
}

TEST_F(MessageLog, PrintNumsIsGreen) {
  print_nums(1, 2, 3, 0);
  EXPECT_EQ(newest_log_line(), "Debug Nums: 1 2 3 0");
  EXPECT_EQ(newest_log_kind(), 3);
  print_nums(-32768, 32767, -1, 0);
  EXPECT_EQ(newest_log_line(), "Debug Nums: -32768 32767 -1 0");
}

TEST_F(MessageLog, ConstructionEmptiesTheRing) {
  add_log_line("stale", 1);
  print_message(std::string(80, 'b').c_str(), 0);
  construct_global_tables();
  EXPECT_EQ(log_next_line, 0);
  EXPECT_EQ(log_lines[0][0], '\0');
  EXPECT_EQ(log_line_kinds[0], 0);
  EXPECT_EQ(terrain_string[0], '\0');
}

TEST_F(MessageLog, ScrollPositionIsClampedAndEveryLineGoesToTheEnd) {
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), -1) << "hidden until the layout places it";
  add_log_line("early", 0);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), -1);

  place_log_scroll_bar(600, 400, 92);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 54) << "first placement: the end";
  set_scroll_bar_pos(log_scroll_bar, -5);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 0);
  set_scroll_bar_pos(log_scroll_bar, 300);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 54);
  set_scroll_bar_pos(log_scroll_bar, 10);
  add_log_line("news", 0);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 54);

  // Later placements only move the bar.
  set_scroll_bar_pos(log_scroll_bar, 7);
  place_log_scroll_bar(500, 300, 102);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 7);
  EXPECT_EQ(log_scroll_bar.bar.left, 500);
  EXPECT_EQ(log_scroll_bar.down_arrow.bottom, 402);
  EXPECT_EQ(log_scroll_bar.line_count, 60);
  EXPECT_EQ(log_scroll_bar.visible_lines, 6);
}

TEST_F(MessageLog, ClickingTheBarScrollsTheLog) {
  place_log_scroll_bar(600, 400, 92);
  EXPECT_TRUE(click_scroll_bar(log_scroll_bar, 605, 402)) << "up arrow";
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 53);
  EXPECT_TRUE(click_scroll_bar(log_scroll_bar, 605, 420)) << "track above the thumb: a page up";
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 48);
  EXPECT_FALSE(click_scroll_bar(log_scroll_bar, 599, 420)) << "beside the bar";
  add_log_line("news", 0);
  EXPECT_EQ(get_scroll_bar_pos(log_scroll_bar), 54);
}

// ---- drawing the log --------------------------------------------------------------------------

class MessageLogDrawing : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    canvas_ = std::make_unique<test_support::text_canvas>(GetParam(), 700, 120, test_support::rgb{90, 90, 90});
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
  }
  void TearDown() override { canvas_.reset(); }

  // The rows (0-5) of a log drawn at (x, y) that hold any ink.
  std::vector<int> inked_rows(int x, int y) {
    canvas_->read();
    std::vector<int> rows;
    for (int i = 0; i < 6; ++i) {
      bool any = false;
      for (int py = y + 1 + 15 * i; py < y + 16 + 15 * i && !any; ++py)
        for (int px = x + 3; px < x + 642 && !any; ++px) any = canvas_->inked(px, py);
      if (any) rows.push_back(i);
    }
    return rows;
  }

  std::unique_ptr<test_support::text_canvas> canvas_;
};

TEST_P(MessageLogDrawing, EachKindHasItsColourWithABlackOutline) {
  const auto c8 = [](int v) { return v * 255 / 31; };
  const test_support::rgb colours[4] = {
      {c8(31), c8(27), c8(27)}, {c8(31), c8(13), c8(13)}, {c8(20), c8(20), c8(31)}, {c8(15), c8(27), c8(13)}};
  // Lines of kinds 0-3 and one of kind 7, which keeps its place but is not drawn.
  for (int16_t kind : {0, 1, 2, 7, 3}) add_log_line("lll", kind);
  draw_message_log(20, 10);
  EXPECT_EQ(inked_rows(20, 10), (std::vector<int>{1, 2, 3, 5})) << "row 0 never written, row 4 kind 7";
  // Font 12's 'l' stem: glyph column 1, from the row's pen at (x + 6, y + 4 + 15 i).
  const int16_t kinds_by_row[6] = {-1, 0, 1, 2, -1, 3};
  for (int row = 0; row < 6; ++row) {
    if (kinds_by_row[row] < 0) continue;
    const int x = 20 + 6 + 1, y = 10 + 4 + 15 * row + 1 + 4;
    const test_support::rgb stem = canvas_->at(x, y), outline = canvas_->at(x - 1, y);
    const test_support::rgb want = colours[kinds_by_row[row]];
    EXPECT_NEAR(stem.r, want.r, 3) << "row " << row;
    EXPECT_NEAR(stem.g, want.g, 3) << "row " << row;
    EXPECT_NEAR(stem.b, want.b, 3) << "row " << row;
    EXPECT_LT(outline.r + outline.g + outline.b, 10) << "row " << row;
  }
}

TEST_P(MessageLogDrawing, ScrollingShowsOlderLinesButNeverTheOldest) {
  // 61 lines: only line `marked` is drawable (kind 0); the rest are of an undrawn kind, so the
  // inked row tells where that line is shown.
  struct scroll_case {
    int marked;  // 1-61, in the order written
    int16_t position;
    std::vector<int> rows;
  };
  const scroll_case cases[] = {
      {61, 54, {5}},                             // the newest at the bottom
      {56, 54, {0}}, {55, 54, {}}, {3, 0, {0}},  // at the top the view starts 59 lines back ...
      {3, 1, {0}},                               // ... and positions 0 and 1 agree
      {2, 0, {}},                                // the oldest stored line is never shown
      {3, 2, {}},                                // one step down from 1
      {4, 2, {0}},   {5, 2, {1}},
  };
  for (const scroll_case& c : cases) {
    construct_global_tables();
    load_font_sheet();
    for (int n = 1; n <= 61; ++n) add_log_line(("line " + std::to_string(n)).c_str(), n == c.marked ? 0 : 9);
    place_log_scroll_bar(680, 10, 92);
    set_scroll_bar_pos(log_scroll_bar, c.position);
    canvas_->clear();
    draw_message_log(20, 10);
    EXPECT_EQ(inked_rows(20, 10), c.rows) << "line " << c.marked << " at position " << c.position;
  }
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, MessageLogDrawing, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

// Whether a cell of the font sheet is one glyph of one of the fonts, whole.
bool is_font_glyph(const short_rect& source) {
  if (source.top < 0) return false;
  const int font = source.top / font_block_height;
  if (font >= font_count) return false;
  const font_metric_table& f = font_metrics[font];
  const int row_y = source.top - f.top - font * font_block_height;
  if (row_y < 0 || row_y % font_row_height != 0 || source.bottom - source.top != f.bottom - f.top) return false;
  const int row = row_y / font_row_height;
  for (int g = 0; g < font_glyph_count; ++g)
    if (glyph_row(g) == row && f.glyphs[g].left == source.left && f.glyphs[g].right == source.right) return true;
  return false;
}

std::vector<drawn_piece> frame_pieces;

// The frames round a message's change, over the demo's start zone with the text console hidden:
// a quicksave's line replaces the one shown in the message box, which fades in with its sparks
// bursting round it. Every glyph drawn in every frame is one of the font's, upright and at its
// own size. A spark kept off the fading box once left its spin in the draw state, and the box's
// words of the next frames were drawn turned by it, as squiggles.
TEST(MessageFrames, EveryFrameRoundAMessagesChangeDrawsTheFontsGlyphsUpright) {
  test_support::map_canvas canvas(1024, 600);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_play_screen());
  constexpr int16_t millers_race = 3;
  ASSERT_TRUE(load_campaign_zone(millers_race));
  party.current_zone = millers_race;
  party.current_layer = 1;
  party.console_shown = 0;
  party.map_panel[0] = 1, party.map_panel[1] = 1024 - 299, party.map_panel[2] = 20;
  canvas.explore_all(true);
  canvas.centre_on_tile(20, 20);
  test_support::place_creature(0, 20 * 256, 20 * 256, 0, 40);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  clear_particles();
  set_draw_piece_watcher([](const drawn_piece& p) { frame_pieces.push_back(p); });
  print_message("Autosave: Done.", log_kind_blue);
  int glyphs = 0, frames_with_sparks = 0;
  for (int frame = 0; frame < 30; ++frame) {
    if (frame == 12) {
      // F3: the key press dismisses the box's line, and the quicksave puts its own there.
      dismiss_terrain_string();
      print_message("Quicksave: Done. (Press F4 to load Quicksave game.)", 1);
    }
    frame_pieces.clear();
    draw_screen();
    for (const drawn_piece& p : frame_pieces) {
      if (p.pict == nullptr || p.pict != font_picture.get()) continue;
      ++glyphs;
      EXPECT_EQ(p.rotation, 0.0f) << "frame " << frame << ": a glyph turned at (" << p.dest.left << ", " << p.dest.top
                                  << ")";
      EXPECT_TRUE(is_font_glyph(p.source)) << "frame " << frame << ": a cell of the sheet that is no glyph";
      EXPECT_EQ(rect_width(p.dest), rect_width(p.source)) << "frame " << frame;
      EXPECT_EQ(rect_height(p.dest), rect_height(p.source)) << "frame " << frame;
    }
    int sparks = 0;
    for (const particle_record& p : particle_table) sparks += record_in_use(p) && p.count > 0;
    frames_with_sparks += sparks > 0;
    // The 32-ms interface step between frames: the sparks turn and fly on.
    update_particles();
  }
  set_draw_piece_watcher(nullptr);
  EXPECT_GT(glyphs, 30 * 10) << "the message box's words were drawn";
  EXPECT_GT(frames_with_sparks, 10) << "the sparks were flying";
  clear_particles();
  terrain_string[0] = '\0';
  test_support::reset_world();
}

}  // namespace
