// The settings screen and key editor: every option row, the difficulty, a shortcut rebound by
// typing it (and working through the event callback), the settings file after a restart, the
// medals earned while the screen is open, and both pages drawn on both back ends.
#include "ui/settings_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kit/keys.h"
#include "rules/medals.h"
#include "support/key_presses.h"
#include "support/scratch_folder.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "ui/events.h"
#include "ui/journal_screen.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/windows.h"
#include "world/files.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

// The command that the key-editor test rebinds and then uses to open the journal from play.
constexpr int16_t journal_command = 6;

void press(int32_t code) { test_support::press_key(code); }

// Assumes the kit's letter codes run consecutively from key_a; for example 'd' gives key_a + 3.
int32_t letter(char c) { return kit::key_a + (c - 'a'); }

void click_at(const short_rect& r) {
  // Clicks the centre of a rectangle using integer halves: left 70 and right 640 give x 355. Every
  // click in these tests passes -1 as the third argument.
  click_settings_screen(static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2), -1);
}

// The key-editor line of a command.
int16_t line_of(int16_t command) {
  // Linear search over the key-editor lines; -1 means no line carries the command, which callers
  // assert against.
  for (int16_t j = 0; j < settings_key_lines; ++j)
    if (settings_line_command(j) == command) return j;
  return -1;
}

// Each command has one key word and one modifier word, at fixed offsets from sw_first_key and
// sw_first_modifier.
int16_t key_of(const settings_record& r, int16_t command) { return r.words[sw_first_key + command]; }
int16_t modifier_of(const settings_record& r, int16_t command) { return r.words[sw_first_modifier + command]; }

class SettingsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // A scratch folder becomes the file root so that the settings file written by OK is read back
    // by load_settings_for_desktop. The layout is rebuilt because every click aims at its
    // rectangles.
    test_support::reset_world();
    std::filesystem::create_directories(scratch_.file("docs"));
    init_file_paths_from(scratch_.path(), scratch_.file("docs"), std::nullopt);
    build_default_settings(settings, 1024, 768);
    set_rect(window_rect, 0, 0, 1024, 768);
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    init_window_slots();
    layout_play_screen();
  }
  void TearDown() override {
    // Releases modifiers that a test left held, so they cannot leak into the next test.
    for (uint32_t vk : {kit::vk_shift, kit::vk_control}) key_state_table[vk] = 0;
    test_support::reset_world();
  }
  test_support::scratch_folder scratch_;
};

TEST_F(SettingsScreen, EachOptionRowChangesItsWord) {
  struct row_case {
    int16_t row;
    int16_t word;
    int16_t before, after;
  } cases[] = {{2, sw_scroll_speed, 2, 0},     {2, sw_scroll_speed, 0, 1},          {3, sw_no_pause_warning, 0, 1},
               {3, sw_no_pause_warning, 7, 0}, {4, sw_fast_animations, 1, 0},       {8, sw_skip_start_dialog, 0, 1},
               {9, sw_graphics_detail, 2, 0},  {9, sw_graphics_detail, 0, 1},       {10, sw_game_area_size, 2, 0},
               {11, sw_colour_depth, 1, 2},    {12, sw_full_combat_grid, 0, 1},     {13, sw_text_size, 1, 0},
               {16, sw_sound_volume, 2, 0},    {17, sw_background_sounds_off, 0, 1}};
  // Each case opens the screen on a set value and clicks one row; only the screen's copy changes,
  // and Cancel closes without writing it back. The cases show wrapping: scroll speed goes from 2
  // to 0 and from 0 to 1, and an out-of-range 7 in the no-pause word goes to 0.
  for (const row_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row " << c.row << " from " << c.before);
    settings.words[c.word] = c.before;
    open_settings_screen(0);
    ASSERT_EQ(ui_mode, ui_mode_settings);
    click_at(settings_row_rects[c.row]);
    EXPECT_EQ(settings_screen.copy.words[c.word], c.after);
    EXPECT_EQ(settings.words[c.word], c.before) << "only the copy changes";
    click_at(cancel_button_rect());
    EXPECT_EQ(ui_mode, ui_mode_idle);
    EXPECT_EQ(settings.words[c.word], c.before) << "Cancel drops the copy";
  }
  // Empty rows and headings do nothing.
  open_settings_screen(0);
  // Byte-for-byte snapshot of the whole copy, so a click on a heading or blank row that changed
  // any word would show.
  const settings_record before = settings_screen.copy;
  for (int16_t row : {0, 6, 7, 14, 15, 18, 25}) click_at(settings_row_rects[row]);
  EXPECT_EQ(std::memcmp(&before, &settings_screen.copy, sizeof before), 0);
  EXPECT_EQ(settings_screen.page, 0);
  click_at(settings_row_rects[5]);
  EXPECT_EQ(settings_screen.page, 1) << "Set Keyboard Shortcuts";
}

TEST_F(SettingsScreen, DifficultyChangesInTheZoneOnlyAndCancelKeepsIt) {
  // Difficulty bypasses the copy and is written to party at once, so Escape cannot undo it. From
  // 3, one click wraps it to 0.
  party.difficulty = 3;
  open_settings_screen(0);
  click_at(settings_row_rects[1]);
  EXPECT_EQ(party.difficulty, 0);
  EXPECT_EQ(settings_screen.copy.words[sw_difficulty], 0);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(party.difficulty, 0) << "the party record changed at once";

  // In title mode, the same row leaves the party's difficulty alone.
  game_mode = game_mode_title;
  open_settings_screen(0);
  click_at(settings_row_rects[1]);
  EXPECT_EQ(party.difficulty, 0) << "no difficulty on the title screen";
  close_settings_screen(true);
}

TEST_F(SettingsScreen, AShortcutTypedInTheEditorWorksAfterARestart) {
  // Follows one shortcut through every stage: the editor line, the typed key, OK writing both
  // settings and the file, the key firing in play, and a reload.
  open_settings_screen(0);
  click_at(settings_row_rects[5]);
  ASSERT_EQ(settings_screen.page, 1);
  const int16_t line = line_of(journal_command);
  ASSERT_GE(line, 0);
  click_at(settings_line_rects[line]);
  ASSERT_EQ(settings_screen.editing, journal_command);

  // Plain S, O and Q, and Shift+D, are refused and the editor waits on.
  press(letter('s'));
  press(letter('o'));
  press(letter('q'));
  // Shift is simulated by writing the key state table directly; it stays held until it is cleared.
  key_state_table[kit::vk_shift] = kit::key_state_held;
  press(letter('d'));
  EXPECT_EQ(settings_screen.editing, journal_command);
  // Shift+S is taken with its modifier.
  press(letter('s'));
  key_state_table[kit::vk_shift] = 0;
  EXPECT_EQ(settings_screen.editing, -1);
  // A letter is stored as its place in the alphabet counting from 1 (S is 19, Z is 26), and
  // modifier 1 records Shift.
  EXPECT_EQ(key_of(settings_screen.copy, journal_command), 19);
  EXPECT_EQ(modifier_of(settings_screen.copy, journal_command), 1);

  // Typed alone, a letter fires with any modifier.
  click_at(settings_line_rects[line]);
  press(letter('z'));
  EXPECT_EQ(key_of(settings_screen.copy, journal_command), 26);
  // Modifier 4 is what a letter typed alone stores. The play check below presses Z with Shift held
  // to show that this binding still fires.
  EXPECT_EQ(modifier_of(settings_screen.copy, journal_command), 4);
  EXPECT_EQ(key_of(settings, journal_command), 0) << "not before OK";

  press(kit::key_enter);  // OK
  EXPECT_EQ(ui_mode, ui_mode_idle);
  // Enter acts as OK: only now does the copy replace settings.
  EXPECT_EQ(key_of(settings, journal_command), 26);

  // The journal key now reaches the journal button from play, with Shift held too: the
  // button bar of a party member opens the quest log.
  test_support::make_creature(0, 0, 0);
  // The bar is rebuilt after creature 0 exists, so its buttons belong to that character.
  update_button_bar();
  ASSERT_EQ(button_bar_char, 0);
  key_state_table[kit::vk_shift] = kit::key_state_held;
  press(letter('z'));
  key_state_table[kit::vk_shift] = 0;
  EXPECT_TRUE(window_kind_open(journal_window_kind));
  EXPECT_EQ(journal_state.view, journal_view_quests);

  // A restart reads the file written by OK.
  build_default_settings(settings, 1024, 768);
  ASSERT_EQ(key_of(settings, journal_command), 0);
  load_settings_for_desktop(1024, 768);
  EXPECT_EQ(key_of(settings, journal_command), 26);
  EXPECT_EQ(modifier_of(settings, journal_command), 4);
}

TEST_F(SettingsScreen, OptionsAppliedByOkSurviveARestart) {
  open_settings_screen(0);
  // Each listed row is clicked once from its default value. The copy taken afterward holds
  // whatever values they reached.
  for (int16_t row : {2, 3, 10, 13, 16}) click_at(settings_row_rects[row]);
  const settings_record chosen = settings_screen.copy;
  click_at(ok_button_rect());
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(settings_window_kind));
  build_default_settings(settings, 1024, 768);
  load_settings_for_desktop(1024, 768);
  for (int w : {sw_scroll_speed, sw_no_pause_warning, sw_game_area_size, sw_text_size, sw_sound_volume})
    EXPECT_EQ(settings.words[w], chosen.words[w]) << "word " << w;
  EXPECT_EQ(settings.words[sw_game_area_size], 1);
}

TEST_F(SettingsScreen, EscapeRemovesTheShortcutBeingEditedOrCancels) {
  open_settings_screen(1);
  click_at(settings_line_rects[0]);  // Use Ability, on A
  ASSERT_EQ(settings_screen.editing, 1);
  press(kit::key_escape);
  EXPECT_EQ(settings_screen.editing, -1);
  EXPECT_EQ(key_of(settings_screen.copy, 1), 0);
  EXPECT_EQ(modifier_of(settings_screen.copy, 1), 0);
  // A second line clicked while editing removes the edited command's shortcut instead.
  click_at(settings_line_rects[2]);  // Inventory
  click_at(settings_line_rects[3]);
  EXPECT_EQ(settings_screen.editing, -1);
  EXPECT_EQ(key_of(settings_screen.copy, 3), 0);
  // The empty places take no click; Restore Defaults brings the keys back.
  click_at(settings_line_rects[53]);
  EXPECT_EQ(settings_screen.editing, -1);
  click_at(restore_defaults_rect());
  // Settings itself was never changed, so its keys serve as the defaults to compare against.
  EXPECT_EQ(key_of(settings_screen.copy, 1), key_of(settings, 1));
  EXPECT_EQ(key_of(settings_screen.copy, 3), key_of(settings, 3));
  click_at(edit_game_settings_rect());
  EXPECT_EQ(settings_screen.page, 0);
  click_at(settings_row_rects[5]);
  press(kit::key_escape);  // not editing: the screen closes, the copy dropped
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(SettingsScreen, AMedalEarnedWhileTheScreenIsOpenIsKept) {
  open_settings_screen(0);
  // award_medal writes settings directly while a copy is open. OK must keep the medal instead of
  // overwriting it with the older copy.
  award_medal(4);
  ASSERT_EQ(settings.words[sw_first_medal + 4], 1);
  click_at(settings_row_rects[2]);
  click_at(ok_button_rect());
  EXPECT_EQ(settings.words[sw_first_medal + 4], 1);
  build_default_settings(settings, 1024, 768);
  load_settings_for_desktop(1024, 768);
  EXPECT_EQ(settings.words[sw_first_medal + 4], 1) << "and it reached the file";
}

TEST_F(SettingsScreen, CommandNamesOfTheEditorLines) {
  const struct {
    int16_t line;
    const char* name;
  } cases[] = {{0, "Use Ability"},    {1, "Train Character/See Stats"},
               {7, "Quick Spell 1"},  {14, "Quick Use Item 4"},
               {15, "Instructions"},  {20, "Select Char 1"},
               {24, "Select Char 5"}, {25, "Select Key A"},
               {48, "Select Key X"},  {49, "Show/Hide Text Console"}};
  // settings_line_command maps an editor line to a command, and settings_command_name gives that
  // command's label.
  for (const auto& c : cases) EXPECT_STREQ(settings_command_name(settings_line_command(c.line)), c.name) << c.line;
  for (int16_t j = 50; j < 54; ++j) EXPECT_EQ(settings_line_command(j), -1);
}

TEST(SettingsDrawing, BothPagesDrawnOnBothBackEndsAlike) {
  for (int16_t page : {0, 1}) {
    const std::string name = page == 0 ? "settings_screen" : "settings_screen_keys";
    // The lambda sets up and draws the same state once per back end, and the two pictures are
    // compared.
    const auto shots = test_support::draw_on_both_back_ends(name, 697, 586, [page] {
      set_rect(window_rect, 0, 0, 697, 586);
      build_default_settings(settings, 1024, 768);
      game_mode = game_mode_exploring;
      party.difficulty = 2;
      init_window_slots();
      layout_play_screen();
      open_settings_screen(page);
      // x 100, y 122 is the middle of the fifth key line, taking 16-pixel lines from y 50, so the
      // picture shows a line being edited.
      if (page == 1) click_settings_screen(100, 50 + 16 * 4 + 8, -1);  // editing Journal
      draw_settings_screen(0, 0);
    });
    ASSERT_TRUE(shots.error.empty()) << shots.error;
    // With 697 x 586 pixels, fewer than 408 may differ.
    EXPECT_LT(shots.mismatches, 697 * 586 / 1000) << name;
    // Each back end must also ink more than 2% of the given band, so two blank pictures cannot
    // pass as a match.
    for (int k = 0; k < 2; ++k)
      EXPECT_GT(test_support::inked_fraction(shots.shots[k], 697, 70, 86, 640, 140, 62, 54, 46), 0.02)
          << name << ", back end " << k;
  }
  // The lambda changed globals outside any fixture, so the world is reset here.
  test_support::reset_world();
}

}  // namespace
