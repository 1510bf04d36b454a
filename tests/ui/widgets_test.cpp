/*
 * Tests the shared UI widgets: picking a party member from a portrait, the scroll bar's placement,
 * position clamping, clicks and thumb, the text field's editing, limits and number reading, and
 * the window backgrounds. The `Widgets` fixture rebuilds the global tables around each test,
 * points the data folder at the demo files and pins the sound volume, so each test starts from
 * fresh globals. Sounds are checked through the loaded slots, which is why tests call
 * `forget_sounds` before the action they check. `WidgetDrawing` runs the same drawing checks once
 * per renderer kind, reading pixels back from a 460 x 240 grey canvas after each draw.
 */
#include "rules/main_loop.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "kit/picture.h"
#include "kit/sound.h"
#include "world/sound.h"
#include "support/renderer_kinds.h"
#include "support/world_fixtures.h"
#include "support/text_canvas.h"
#include "ui/character_screen.h"
#include "world/settings.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "ui/inventory_screen.h"
#include "ui/shop_screen.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/scroll_bar.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

// The widgets' sounds come from the demo data: a sound was played when its slot got loaded.
class Widgets : public ::testing::Test {
 protected:
  // Runs once after the whole suite: rebuilding the sound tables empties the slots that the tests
  // loaded, and the audio device is then closed, so later suites start with no sounds loaded.
  static void TearDownTestSuite() {
    construct_sound_tables();
    kit::close_audio();
  }
  // Each test gets freshly built globals; the volume is saved here and restored in `TearDown`, so
  // the fixed level 2 used by every test does not leak into later suites.
  void SetUp() override {
    construct_global_tables();
    data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
    saved_volume_ = settings.words[sw_sound_volume];
    settings.words[sw_sound_volume] = 2;
  }
  // Rebuilding the globals again drops any widget that a test left shown or filled before the next
  // test runs.
  void TearDown() override {
    construct_global_tables();
    settings.words[sw_sound_volume] = saved_volume_;
    data_folder.clear();
  }
  // A slot stays loaded once filled, so this only tells what happened since the last
  // `forget_sounds` (or since the suite began).
  static bool played(int16_t n) { return sound_slots[n] != nullptr; }
  static void forget_sounds() { construct_sound_tables(); }

  int16_t saved_volume_ = 0;
};

// ---- the party member a screen works on -----------------------------------------------------

TEST_F(Widgets, APortraitClickPicksForTheOpenScreens) {
  // Each field `pick_case` expects to be -1 is one the pick must leave untouched, because all four
  // are set to -1 just before the pick.
  struct pick_case {
    const char* what;
    int16_t slot;
    int16_t health;
    int16_t mode;  // game mode
    int16_t ui;
    int16_t screen_mode;
    int16_t shown, buyer, chooser, inventory;  // -1: left as it was
  };
  // Only slots 1 and 2 hold creatures, so slot 5 and slot 230 change nothing. In combat a pick
  // reaches only the character screen, and only while it is open (ui 15). A member at health -5
  // reaches only the inventory.
  const pick_case cases[] = {
      {"exploring", 1, 10, game_mode_exploring, 0, 3, -1, 1, 1, 1},
      {"character screen in view mode", 1, 10, game_mode_exploring, 16, 3, 1, 1, 1, 1},
      {"character screen training", 1, 10, game_mode_exploring, 15, 1, -1, 1, 1, 1},
      {"combat: only the character screen", 2, 10, game_mode_combat, 15, 3, 2, -1, -1, -1},
      {"combat, no character screen", 2, 10, game_mode_combat, 0, 3, -1, -1, -1, -1},
      {"unconscious: only the inventory", 1, -5, game_mode_exploring, 16, 3, -1, -1, -1, 1},
      {"an empty slot", 5, 10, game_mode_exploring, 16, 3, -1, -1, -1, -1},
      {"outside the table", 230, 10, game_mode_exploring, 16, 3, -1, -1, -1, -1},
  };
  // The world is reset for every case so that creatures and screen state from one case cannot
  // decide the next.
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::reset_world();
    for (int16_t slot : {1, 2}) test_support::make_creature(slot).health = c.health;
    game_mode = c.mode;
    ui_mode = c.ui;
    character_screen_mode = c.screen_mode;
    character_screen_char = shop_buyer = choice_dialog_chooser = inventory_shown_char = -1;
    // A picture is put in place so the check below can see whether the pick dropped it; it must be
    // null exactly when the inventory got a member.
    inventory_portrait_picture = std::make_unique<kit::picture>();
    pick_party_member(c.slot);
    EXPECT_EQ(character_screen_char, c.shown);
    EXPECT_EQ(shop_buyer, c.buyer);
    EXPECT_EQ(choice_dialog_chooser, c.chooser);
    EXPECT_EQ(inventory_shown_char, c.inventory);
    EXPECT_EQ(inventory_portrait_picture == nullptr, c.inventory >= 0) << "the portrait reloads";
    inventory_portrait_picture.reset();
  }
  // `game_mode` and `ui_mode` are globals the cases changed; they are put back to 0 for the tests
  // that follow.
  game_mode = 0;
  ui_mode = 0;
}

// ---- scroll bar ------------------------------------------------------------------------------

TEST_F(Widgets, PlacingSetsTheRectanglesAndClampsThePosition) {
  scroll_bar s;
  // The arguments read as left, top, height, line count, visible lines and position: the bar comes
  // out 14 wide, each arrow 14 high, and 500 is clamped to 60 - 23 = 37.
  place_scroll_bar(s, 100, 50, 100, 60, 23, 500);
  EXPECT_EQ(s.shown, 1);
  EXPECT_EQ(s.bar.left, 100);
  EXPECT_EQ(s.bar.top, 50);
  EXPECT_EQ(s.bar.right, 114);
  EXPECT_EQ(s.bar.bottom, 150);
  EXPECT_EQ(s.up_arrow.bottom, 64);
  EXPECT_EQ(s.down_arrow.top, 136);
  EXPECT_EQ(s.down_arrow.bottom, 150);
  EXPECT_EQ(get_scroll_bar_pos(s), 37) << "a placement's position is clamped like any other";
}

TEST_F(Widgets, PositionsAreClampedToTheList) {
  struct pos_case {
    int16_t count, visible;
    int32_t asked;
    int16_t expected;
  };
  // The position is held to 0 through count - visible: 60 lines with 6 visible allow at most 54, a
  // list no longer than the view allows only 0, and 70000 asked of 24 lines with 23 visible gives
  // 1.
  const pos_case cases[] = {
      {60, 23, 50, 37},   {20, 23, 5, 0}, {23, 23, 1, 0},  {60, 23, -3, 0},
      {60, 6, 10000, 54}, {0, 6, 10, 0},  {60, 6, 54, 54}, {24, 23, 70000, 1},
  };
  for (const pos_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " lines, " << c.visible << " visible, asked " << c.asked);
    scroll_bar s;
    place_scroll_bar(s, 0, 0, 100, c.count, c.visible, 0);
    set_scroll_bar_pos(s, c.asked);
    EXPECT_EQ(get_scroll_bar_pos(s), c.expected);
    // For a shown bar the stored field agrees with the getter; only a hidden bar answers -1.
    EXPECT_EQ(s.position, c.expected);
  }
}

TEST_F(Widgets, HiddenBarsIgnoreEverythingAndAnswerMinusOne) {
  scroll_bar s;
  // An initialised bar is hidden: the setters below leave it as it is, and a click is refused
  // without sound 16.
  init_scroll_bar(s);
  set_scroll_bar_pos(s, 5);
  set_scroll_bar_count(s, 40);
  EXPECT_EQ(get_scroll_bar_pos(s), -1);
  EXPECT_EQ(s.line_count, 0);
  EXPECT_FALSE(click_scroll_bar(s, 0, 0));
  EXPECT_FALSE(played(16));
}

TEST_F(Widgets, ANewCountClampsThePositionAgain) {
  scroll_bar s;
  place_scroll_bar(s, 0, 0, 100, 60, 23, 37);
  // With 30 lines the last position is 30 - 23 = 7, so the earlier 37 falls to 7; a count of 10 is
  // shorter than the view, and a negative count is stored as 0.
  set_scroll_bar_count(s, 30);
  EXPECT_EQ(get_scroll_bar_pos(s), 7);
  set_scroll_bar_count(s, 10);
  EXPECT_EQ(get_scroll_bar_pos(s), 0) << "the view covers the list";
  set_scroll_bar_count(s, -4);
  EXPECT_EQ(s.line_count, 0);
  EXPECT_EQ(get_scroll_bar_pos(s), 0);
}

TEST_F(Widgets, ClicksMoveByLineAndByPage) {
  // Bar at (100, 50), 100 high: arrows 50-63 and 136-149, the track 64-135 (72 high). The click
  // test puts the thumb's top at 64 + 63 x position / 37.
  struct click_case {
    int16_t from;
    int16_t x, y;
    bool answer;
    int16_t to;
    bool sound;
  };
  // Worked case: from 30 the thumb's top is 64 + 63 x 30 / 37 = 115 (integer division), y 120 lies
  // 5 px below it, so a page down gives 30 + 22 = 52, clamped to 37. From 37 the thumb's top is
  // 127, so y 70 is above it: 37 - 22 = 15.
  const click_case cases[] = {
      {10, 105, 55, true, 9, true},      // up arrow
      {10, 105, 145, true, 11, true},    // down arrow
      {0, 105, 55, true, 0, true},       // up at the top: still asked, sounded and taken
      {37, 105, 145, true, 37, true},    // down at the end
      {0, 105, 100, true, 22, true},     // below the thumb: a page down (23 - 1)
      {0, 105, 68, true, 0, true},       // 4 px below the thumb's top (64) counts as above it
      {0, 105, 69, true, 22, true},      // 5 px below: a page down
      {37, 105, 70, true, 15, true},     // above the thumb at the end: a page up
      {30, 113, 120, true, 37, true},    // a page down past the end is clamped
      {10, 99, 100, false, 10, false},   // left of the bar
      {10, 114, 100, false, 10, false},  // the right edge is outside
      {10, 105, 150, false, 10, false},  // below the bar
  };
  // Sounds are forgotten per case so that `played(16)` reflects this click alone.
  for (const click_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " at (" << c.x << ", " << c.y << ")");
    forget_sounds();
    scroll_bar s;
    place_scroll_bar(s, 100, 50, 100, 60, 23, c.from);
    EXPECT_EQ(click_scroll_bar(s, c.x, c.y), c.answer);
    EXPECT_EQ(get_scroll_bar_pos(s), c.to);
    EXPECT_EQ(played(16), c.sound);
  }
}

TEST_F(Widgets, AListThatFitsTakesNoClicks) {
  scroll_bar s;
  // With 20 lines and 23 visible, and again with no lines, there is nothing to scroll: every click
  // is refused and nothing sounds.
  place_scroll_bar(s, 0, 0, 100, 20, 23, 0);
  for (int16_t y : {5, 50, 95}) EXPECT_FALSE(click_scroll_bar(s, 5, y));
  place_scroll_bar(s, 0, 0, 100, 0, 23, 0);
  EXPECT_FALSE(click_scroll_bar(s, 5, 95));
  EXPECT_FALSE(played(16));
}

TEST_F(Widgets, APageAlwaysMovesForward) {
  // Fewer than one visible line is held at one: a page then moves by one line rather than
  // going backwards or standing still.
  for (int16_t visible : {0, -3, 1}) {
    SCOPED_TRACE(visible);
    scroll_bar s;
    place_scroll_bar(s, 0, 0, 100, 10, visible, 0);
    // Visible counts of 0 and below are stored as 1, so a page of visible - 1 lines never comes
    // out as zero or negative.
    EXPECT_EQ(s.visible_lines, 1);
    EXPECT_TRUE(click_scroll_bar(s, 5, 90)) << "below the thumb";
    EXPECT_EQ(get_scroll_bar_pos(s), 1);
  }
}

TEST_F(Widgets, TheThumbStaysInsideTheTrack) {
  // The message log's bar: 92 high, track 64 px from top + 14.
  scroll_bar s;
  // A bar at top 100 and 92 high has its up arrow at 100 to 113 and its track from 114. At
  // position 27 the thumb's top is 114 + 1431 / 54 + 1 = 114 + 26 + 1 = 141; at the last position,
  // 54, it lies 53 px further down, at 168, where the thumb must end on the down arrow.
  place_scroll_bar(s, 0, 100, 92, 60, 6, 0);
  EXPECT_EQ(scroll_thumb_top(s), 115);
  set_scroll_bar_pos(s, 54);
  EXPECT_EQ(scroll_thumb_top(s) + scroll_thumb_height, s.down_arrow.top) << "ends on the down arrow";
  set_scroll_bar_pos(s, 27);
  EXPECT_EQ(scroll_thumb_top(s), 114 + 53 * 27 / 54 + 1);
}

TEST_F(Widgets, BarsTooShortForTheirArrowsStaySafe) {
  // Each height is at most the two 14 px arrows together (28), or negative; the bar's bottom must
  // not come out above its top nor the thumb above the bar, and the click and the draw must run
  // without fault.
  for (int16_t height : {0, 10, 20, 28, -40}) {
    SCOPED_TRACE(height);
    scroll_bar s;
    place_scroll_bar(s, 0, 0, height, 60, 6, 30);
    EXPECT_GE(s.bar.bottom, s.bar.top);
    const int16_t top = scroll_thumb_top(s);
    EXPECT_GE(top, s.bar.top);
    click_scroll_bar(s, 5, static_cast<int16_t>(s.bar.top + 1));
    draw_scroll_bar(s);  // no picture loaded: nothing drawn, nothing read
  }
}

// ---- text field ------------------------------------------------------------------------------

TEST_F(Widgets, OpeningShowsTheFieldAndCutsTheText) {
  text_field f;
  short_rect r;
  set_rect(r, 40, 60, 240, 65);
  // The text is cut to the maximum of 6 characters, and the field's bottom becomes 88 whatever
  // bottom was given; a null text later empties the field.
  open_text_field(f, 7, r, "Longer than the max", 6, 16);
  EXPECT_EQ(f.shown, 1);
  EXPECT_EQ(f.owner_value, 7);
  EXPECT_EQ(f.size_setting, 16);
  EXPECT_EQ(f.rect.left, 40);
  EXPECT_EQ(f.rect.right, 240);
  EXPECT_EQ(f.rect.bottom, 88);
  EXPECT_STREQ(f.text, "Longer");
  EXPECT_EQ(f.length, 6);
  set_text_field_text(f, "ab");
  EXPECT_EQ(f.length, 2);
  set_text_field_text(f, nullptr);
  EXPECT_EQ(f.length, 0);
  EXPECT_STREQ(f.text, "");
}

// Each character taken plays sound 15; once 14 are in, the 15th is dropped and nothing sounds.
TEST_F(Widgets, TypingStopsAtTheMaxLengthSilently) {
  text_field f;
  open_text_field(f, 0, short_rect{}, "", 14, 12);
  for (char c : std::string("abcdefghijklmn")) text_field_type_char(f, c);
  EXPECT_STREQ(f.text, "abcdefghijklmn");
  EXPECT_TRUE(played(15));
  forget_sounds();
  text_field_type_char(f, 'o');
  EXPECT_STREQ(f.text, "abcdefghijklmn");
  EXPECT_EQ(f.length, 14);
  EXPECT_FALSE(played(15));
}

TEST_F(Widgets, DigitsOnlyModeIgnoresOtherCharacters) {
  text_field f;
  open_text_field(f, 0, short_rect{}, "", 5, 12);
  // In mode 1 only digits go in, so from "1a2 -3" the letter, the space and the minus sign are all
  // dropped; mode 0 takes letters again.
  set_text_field_mode(f, 1);
  for (char c : std::string("1a2 -3")) text_field_type_char(f, c);
  EXPECT_STREQ(f.text, "123");
  text_field_type_char(f, '\0');
  EXPECT_EQ(f.length, 3) << "a NUL never goes in";
  set_text_field_mode(f, 0);
  text_field_type_char(f, 'x');
  EXPECT_STREQ(f.text, "123x");
}

TEST_F(Widgets, BackspaceOnAnEmptyFieldDoesNothing) {
  text_field f;
  // Each character removed plays sound 15; a backspace on the empty field changes nothing and
  // stays silent.
  open_text_field(f, 0, short_rect{}, "ab", 10, 12);
  text_field_backspace(f);
  EXPECT_STREQ(f.text, "a");
  EXPECT_TRUE(played(15));
  text_field_backspace(f);
  forget_sounds();
  text_field_backspace(f);
  EXPECT_STREQ(f.text, "");
  EXPECT_EQ(f.length, 0);
  EXPECT_FALSE(played(15));
}

TEST_F(Widgets, HiddenFieldsTakeNoInputAndAnswerNothing) {
  text_field f;
  // An initialised field is hidden with size 12: typing, backspace and setting the text have no
  // effect, and reading it writes an empty string over the caller's buffer and gives the number 0.
  init_text_field(f);
  EXPECT_EQ(f.size_setting, 12);
  text_field_type_char(f, 'a');
  text_field_backspace(f);
  EXPECT_EQ(f.length, 0);
  f.max_length = 10;
  set_text_field_text(f, "42 apples");
  char out[16] = "junk";
  get_text_field_text(f, out, sizeof out);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(get_text_field_number(f), 0);
  EXPECT_FALSE(played(15));
}

TEST_F(Widgets, MaxLengthIsHeldToTheBuffer) {
  text_field f;
  const std::string long_text(2000, 'w');
  // The text buffer holds 511 characters and the terminator, so a larger maximum is lowered to 511
  // and the text cut there; a negative maximum becomes 0 and drops the text.
  open_text_field(f, 0, short_rect{}, long_text.c_str(), 2000, 12);
  EXPECT_EQ(f.max_length, 511);
  EXPECT_EQ(f.length, 511);
  EXPECT_EQ(f.text[511], '\0');
  text_field_type_char(f, 'z');
  EXPECT_EQ(f.length, 511);
  // A field whose limit was set by hand past the buffer is held there too.
  f.max_length = 32000;
  set_text_field_text(f, long_text.c_str());
  EXPECT_EQ(f.length, 511);
  text_field_type_char(f, 'z');
  EXPECT_EQ(f.length, 511);
  open_text_field(f, 0, short_rect{}, "abc", -5, 12);
  EXPECT_EQ(f.max_length, 0);
  EXPECT_EQ(f.length, 0);
}

TEST_F(Widgets, TheTextIsCopiedOutCutToTheCallersBuffer) {
  text_field f;
  // The copy is cut to the caller's size, terminator included: 6 bytes hold "Quick" and the
  // terminating NUL.
  open_text_field(f, 0, short_rect{}, "Quicksave one", 24, 12);
  char small[6];
  get_text_field_text(f, small, sizeof small);
  EXPECT_STREQ(small, "Quick");
  char whole[64];
  get_text_field_text(f, whole, sizeof whole);
  EXPECT_STREQ(whole, "Quicksave one");
}

TEST_F(Widgets, TheNumberAtTheStartOfTheText) {
  // The number is read from the start of the text: leading spaces and one sign are allowed, text
  // without digits gives 0, and values beyond 32 bits are held at `INT32_MAX` or `INT32_MIN`
  // rather than wrapping.
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {{"123abc", 123},
               {"  -45", -45},
               {"+7", 7},
               {"abc", 0},
               {"", 0},
               {"-", 0},
               {"99999999999", INT32_MAX},
               {"-99999999999", INT32_MIN},
               {"0012", 12}};
  for (const auto& c : cases) {
    text_field f;
    open_text_field(f, 0, short_rect{}, c.text, 30, 12);
    EXPECT_EQ(get_text_field_number(f), c.number) << '"' << c.text << '"';
  }
}

TEST_F(Widgets, ConstructionResetsTheScreensWidgets) {
  // `save_name_field` and `shop_scroll_bar` are globals; rebuilding the tables must hide and empty
  // them, so the bar then answers -1.
  open_text_field(save_name_field, 3, short_rect{}, "Slot", 24, 12);
  place_scroll_bar(shop_scroll_bar, 0, 0, 100, 40, 12, 5);
  construct_global_tables();
  EXPECT_EQ(save_name_field.shown, 0);
  EXPECT_EQ(save_name_field.length, 0);
  EXPECT_EQ(get_scroll_bar_pos(shop_scroll_bar), -1);
  EXPECT_EQ(shop_scroll_bar.line_count, 0);
}

// ---- drawing ---------------------------------------------------------------------------------

class WidgetDrawing : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The parameter is the renderer kind; the canvas is 460 x 240 and filled with grey (90, 90,
    // 90), against which inked pixels are found.
    canvas_ = std::make_unique<test_support::text_canvas>(GetParam(), 460, 240, test_support::rgb{90, 90, 90});
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    ASSERT_TRUE(load_interface_graphics());
  }
  void TearDown() override {
    canvas_.reset();
    // `ui_phase` is global and set by the cursor test, so it is put back to 0.
    ui_phase = 0;
  }
  // Colours match when every channel differs by at most 11; a failure prints the drawn colour.
  static ::testing::AssertionResult near(test_support::rgb a, test_support::rgb b) {
    if (std::abs(a.r - b.r) < 12 && std::abs(a.g - b.g) < 12 && std::abs(a.b - b.b) < 12)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn (" << a.r << ", " << a.g << ", " << a.b << ")";
  }
  // Counts inked pixels in a half-open rectangle: left and top are included, right and bottom are
  // not.
  int inked_in(int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += canvas_->inked(x, y);
    return n;
  }

  std::unique_ptr<test_support::text_canvas> canvas_;
};

TEST_P(WidgetDrawing, TheThumbFollowsThePosition) {
  // The demo art down the middle of the bar: the active track's groove (74, 64, 54), the
  // inactive one's (98, 94, 89), the thumb's stone (128, 112, 92).
  const test_support::rgb track{74, 64, 54}, idle{98, 94, 89}, thumb{128, 112, 92};
  scroll_bar s;
  // A 200 px bar with 60 lines and 6 visible: at position 0 the thumb sits near the top (y 40), at
  // the last position (54) near the bottom (y 200), and with a count of 6 the bar shows the
  // inactive groove and no thumb.
  place_scroll_bar(s, 20, 20, 200, 60, 6, 0);
  draw_scroll_bar(s);
  canvas_->read();
  EXPECT_TRUE(near(canvas_->at(27, 40), thumb)) << "at the top of the track";
  EXPECT_TRUE(near(canvas_->at(27, 150), track));

  set_scroll_bar_pos(s, 54);
  canvas_->clear();
  draw_scroll_bar(s);
  canvas_->read();
  EXPECT_TRUE(near(canvas_->at(27, 40), track));
  EXPECT_TRUE(near(canvas_->at(27, 200), thumb)) << "at the bottom of the track";
  EXPECT_TRUE(canvas_->inked(27, 210)) << "the down arrow";

  set_scroll_bar_count(s, 6);
  canvas_->clear();
  draw_scroll_bar(s);
  canvas_->read();
  for (int y : {40, 120, 200}) EXPECT_TRUE(near(canvas_->at(27, y), idle)) << "inactive, no thumb at " << y;

  init_scroll_bar(s);
  canvas_->clear();
  draw_scroll_bar(s);
  canvas_->read();
  EXPECT_EQ(inked_in(0, 0, 460, 240), 0) << "a hidden bar draws nothing";
}

TEST_P(WidgetDrawing, TheTextFieldsCursorBlinksWithThePhase) {
  text_field f;
  short_rect r;
  set_rect(r, 40, 40, 300, 40);
  open_text_field(f, 0, r, "Name", 24, 12);
  const auto text_ink = [&](int16_t phase) {
    ui_phase = phase;
    canvas_->clear();
    draw_text_field(f);
    canvas_->read();
    // The text's own colour (31, 29, 29), well above the darkened box.
    int bright = 0;
    for (int y = 40; y < 68; ++y)
      for (int x = 40; x < 300; ++x) bright += canvas_->at(x, y).r > 200;
    return bright;
  };
  // Phases 0 and 127 draw the cursor and so give the same count of bright pixels, which must
  // exceed that of phase 128, where the cursor is not drawn.
  const int with_cursor = text_ink(0), without = text_ink(128);
  EXPECT_GT(with_cursor, without);
  EXPECT_EQ(text_ink(127), with_cursor);
  // The frame lies outside the rectangle grown by 8 and raised 3.
  EXPECT_TRUE(canvas_->inked(33, 50));
  // A field marked hidden draws nothing at all, neither text nor frame.
  f.shown = 0;
  EXPECT_EQ(text_ink(0), 0);
  EXPECT_EQ(inked_in(0, 0, 460, 240), 0);
}

TEST_P(WidgetDrawing, WindowBackgroundStyles) {
  // Style 0 draws a panel with a frame around it and leaves x 400 blank; style 7 draws nothing,
  // and style 2 reaches the canvas's far corner.
  draw_window_background(10, 10, 0);
  canvas_->read();
  EXPECT_TRUE(canvas_->inked(100, 100)) << "the panel";
  EXPECT_TRUE(canvas_->inked(12, 12)) << "the frame 10 px out of the panel";
  EXPECT_FALSE(canvas_->inked(400, 100)) << "right of the frame";

  canvas_->clear();
  draw_window_background(0, 0, 7);
  canvas_->read();
  EXPECT_EQ(inked_in(0, 0, 460, 240), 0) << "no such style";

  canvas_->clear();
  draw_window_background(0, 0, 2);
  canvas_->read();
  EXPECT_TRUE(canvas_->inked(450, 230)) << "style 2 covers the window";
}

// The window backgrounds are cut from graphic 128, which also holds the roster's red and blue
// bars: no column of a window's top may stand out red or blue against the rest of it (the
// stripe a player takes for a glitch).
TEST_P(WidgetDrawing, WindowBackgroundsShowNoStripeBehindTheirTitles) {
  struct style_case {
    int16_t style;
    int left, right, top, bottom;  // the part to look at, window pixels
  } cases[] = {{0, 20, 355, 12, 120}, {2, 10, 450, 5, 120}};
  for (const style_case& c : cases) {
    canvas_->clear();
    draw_window_background(0, 0, c.style);
    canvas_->read();
    // For each column the mean of red minus blue over the rows is taken; a red or blue stripe
    // would push one column's mean away from the rest, so the spread across columns must stay
    // under 8.
    int least = 1000, most = -1000;
    for (int x = c.left; x < c.right; ++x) {
      int red_over_blue = 0;
      for (int y = c.top; y < c.bottom; ++y) red_over_blue += canvas_->at(x, y).r - canvas_->at(x, y).b;
      red_over_blue /= c.bottom - c.top;
      least = std::min(least, red_over_blue);
      most = std::max(most, red_over_blue);
    }
    EXPECT_LT(most - least, 8) << "style " << c.style;
  }
}

// Every `WidgetDrawing` test runs once per renderer kind, and each instance is named after its
// renderer.
INSTANTIATE_TEST_SUITE_P(BothRenderers, WidgetDrawing, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

}  // namespace
