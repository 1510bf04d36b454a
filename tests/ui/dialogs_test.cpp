// The confirm, text-entry, game-menu and choice dialogs: opened as their callers open them,
// answered through the event callback's keys or by clicks at their buttons, and drawn on both
// back ends.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "render/map_drawing.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/key_presses.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/mouse_events.h"
#include "support/saved_games.h"
#include "support/renderer_kinds.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "ui/character_screen.h"
#include "ui/events.h"
#include "ui/hints.h"
#include "ui/inventory_screen.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "world/game_window.h"
#include "ui/save_load_screen.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/settings_screen.h"
#include "ui/story_screens.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/mouseover.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

using test_support::newest_log_line;

namespace {

// Every test starts from a reset world with default keys, a 1024x768 window whose game area is the
// whole window, the play-screen layout, fresh window slots, exploring and idle modes, the console
// shown and an empty message log. Several tests call SetUp again mid-test to get back to this
// state.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    set_default_keys(settings);
    set_window_rects(1024, 768);
    game_area_rect = window_rect;
    layout_play_screen();
    init_window_slots();
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    party.console_shown = 1;
    clear_message_log();
  }
  // Clears every key-state entry so a key a test held, such as Shift, is not still down in the
  // next test. It also empties the cursor; a cursor type of -1 is how the count tests read
  // "nothing held".
  void TearDown() override {
    for (int16_t& k : key_state_table) k = 0;
    cursor_item.type = -1;
  }

  void press(int32_t code) { test_support::press_key(code); }
  void type(const std::string& text) { test_support::type_keys(text); }
  // A click at a point of the open dialog's window, as the window manager passes it on.
  static short_rect inside(const short_rect& r) {
    // Keeps r's right and bottom but moves its top-left corner 2 pixels inward. For example, (100,
    // 200)-(300, 220) becomes (102, 202)-(300, 220), so a click at left/top lands just inside r
    // rather than on its edge.
    short_rect p;
    set_rect(p, static_cast<int16_t>(r.left + 2), static_cast<int16_t>(r.top + 2), r.right, r.bottom);
    return p;
  }

  // The clock starts at 30000. The confirm test advances it 5000 and then expects loop_now to have
  // caught up to at least 35000.
  test_support::fake_clock clock{30000};
};

// ---- confirm ----------------------------------------------------------------------------------

TEST_F(Dialogs, TheConfirmDialogKeepsItsReturnModeAndClosesWithItsWindow) {
  // Mode 10 is passed as the return mode. The Escape at the end must give back exactly this mode
  // rather than idle.
  ui_mode = 10;  // opened over the inventory screen
  open_confirm_dialog(10, confirm_leave_zone, -1);
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_TRUE(window_kind_open(confirm_window_kind));
  // The confirm window's rectangle is 370 wide and 202 tall.
  const short_rect w = get_window_rect(confirm_window_kind);
  EXPECT_EQ(w.right - w.left, 370);
  EXPECT_EQ(w.bottom - w.top, 202);
  // The clock moves on while the dialog is open. This lets the check after closing tell a
  // resynchronised loop_now from the starting 30000.
  clock.advance(5000);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, 10);
  EXPECT_FALSE(window_kind_open(confirm_window_kind));
  EXPECT_EQ(party.misc_words[misc_leave_zone_countdown], 200) << "staying asks again later";
  EXPECT_GE(loop_now, 35000u) << "closing resynchronises the timers";
}

TEST_F(Dialogs, ConfirmModesDoTheirActionsOnOkAndTheirCancelActions) {
  // Each row opens one confirm mode over idle and answers it with Enter (ok) or Escape. It then
  // compares the quit flag, the pending zone and entry, and the leave-zone countdown. Modes 9 and
  // 101 are given only by number.
  struct confirm_case {
    int16_t mode;
    bool ok;
    int16_t quit, pending_zone, pending_entry, countdown;
  } cases[] = {
      {confirm_quit_in_combat, true, 1, -1, 0, 0},
      {confirm_quit_in_combat, false, 0, -1, 0, 0},
      {9, true, 0, 0, 3, 0},
      {9, false, 0, -1, 0, 0},
      {confirm_leave_zone, false, 0, -1, 0, 200},
      {confirm_leave_zone_closed, true, 0, -1, 0, 200},
      {101, true, 0, -1, 0, 0},
  };
  for (const confirm_case& c : cases) {
    // Every row starts from the fixture state, and these three globals are set to known values
    // first. A row's expectations are then only what its own answer changed.
    SetUp();
    quit_flag = 0;
    pending_zone = -1;
    pending_zone_entry = 0;
    open_confirm_dialog(ui_mode_idle, c.mode, -1);
    press(c.ok ? kit::key_enter : kit::key_escape);
    EXPECT_EQ(ui_mode, ui_mode_idle) << c.mode;
    EXPECT_EQ(quit_flag, c.quit) << c.mode;
    EXPECT_EQ(pending_zone, c.pending_zone) << c.mode;
    EXPECT_EQ(pending_zone_entry, c.pending_entry) << c.mode;
    EXPECT_EQ(party.misc_words[misc_leave_zone_countdown], c.countdown) << c.mode;
  }
  // quit_flag is a global, so the quit-in-combat row's 1 is cleared before the next test.
  quit_flag = 0;
}

TEST_F(Dialogs, NoticesHaveNoCancelAndTheMouseFindsOnlyTheButtons) {
  // The closed-zone notice ignores Escape and a click where a question's Cancel sits (262, 160). A
  // click at (10, 10) off every button also does nothing. Only OK at (310, 160) closes it, and it
  // still sets the countdown to 200.
  open_confirm_dialog(ui_mode_idle, confirm_leave_zone_closed, -1);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_confirm) << "a notice cannot be cancelled";
  click_confirm_dialog(262, 160, -1);  // where Cancel would be
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  click_confirm_dialog(10, 10, -1);
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  click_confirm_dialog(310, 160, -1);  // OK
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(party.misc_words[misc_leave_zone_countdown], 200);
  // A question's Cancel by the mouse.
  open_confirm_dialog(ui_mode_idle, confirm_quit_in_combat, -1);
  click_confirm_dialog(262, 160, -1);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(quit_flag, 0);
}

TEST_F(Dialogs, DismissingOnesOwnTurretRemovesIt) {
  // Creature 40 is summoned by creature 0 and is the dialog's target. Its type going negative is
  // how removal shows.
  test_support::make_creature(0, 0);
  creature_record& turret = test_support::make_creature(40, 0);
  turret.summoner = 0;
  open_confirm_dialog(ui_mode_idle, confirm_dismiss_creature, 40);
  press(kit::key_escape);
  EXPECT_GE(creatures[40].type, 0) << "Cancel keeps it";
  open_confirm_dialog(ui_mode_idle, confirm_dismiss_creature, 40);
  press(kit::key_enter);
  EXPECT_LT(creatures[40].type, 0);
}

TEST_F(Dialogs, SaveBeforeQuittingOpensTheSaveScreenAndEndsTheProgramWhenItCloses) {
  // The saved game is built first and the fixture state restored after it. handle_quit_request
  // must then offer save-and-quit, as the game menu's quit button does when not in combat.
  test_support::saved_game_world saves;
  saves.build_game();
  SetUp();
  loop_active = 1;
  quit_flag = 0;
  handle_quit_request();
  ASSERT_EQ(confirm_dialog_mode, confirm_save_and_quit);
  // OK does not quit yet: it opens the save screen and sets save_quit_after_saving.
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_save_screen);
  EXPECT_EQ(save_quit_after_saving, 1);
  EXPECT_EQ(quit_flag, 0);
  // Closing the save screen by Escape still ends the program. It sets quit_flag, stops the loop
  // and clears the save-and-quit flag.
  press(kit::key_escape);  // even Cancel ends it
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(loop_active, 0);
  EXPECT_EQ(save_quit_after_saving, 0);
  quit_flag = 0;
}

TEST_F(Dialogs, BackToTheTitleScreen) {
  open_confirm_dialog(ui_mode_idle, confirm_title_screen, -1);
  press(kit::key_enter);
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

// ---- text entry -------------------------------------------------------------------------------

TEST_F(Dialogs, ATypedFlagCommandThroughTheKeyboard) {
  // Shift is held only around the key press. key_a + 3 is the D key, and Shift + D opens the
  // typed-command entry with room for 18 characters.
  key_state_table[kit::vk_shift] = kit::key_state_held;
  press(kit::key_a + ('d' - 'a'));  // Shift + D
  key_state_table[kit::vk_shift] = 0;
  ASSERT_EQ(ui_mode, ui_mode_text_entry);
  EXPECT_EQ(text_entry_mode, text_entry_typed_command);
  EXPECT_EQ(text_entry_field.max_length, 18);
  // The first number of "sdf" is the row, as the two-number and 300 cases below show. The flag set
  // here is read back at column 11 of sdf_row_campaign with value 1.
  type("sdf 100 11 1");
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(get_flag(sdf_row_campaign, 11), 1);
  EXPECT_EQ(std::string(terrain_string),
            "You have changed one of the game's flags. Please only do this if you're sure you know what you're doing.");
  // Cancel and Escape always close; nothing typed runs.
  open_text_entry_dialog(ui_mode, text_entry_typed_command, 0);
  type("klornex");
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(party.coins, 0);
  open_text_entry_dialog(ui_mode, text_entry_typed_command, 0);
  // (262, 160) is the Cancel button's place, as in the confirm dialog.
  click_text_entry_dialog(262, 160, -1);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(Dialogs, TypedCommandsAreMatchedExactly) {
  test_support::make_creature(0, 0);
  // A capitalised word and a trailing blank both fail to match. Only the exact lowercase word adds
  // the 500 coins.
  run_typed_command("Klornex");
  run_typed_command("klornex ");
  EXPECT_EQ(party.coins, 0) << "case and blanks count";
  run_typed_command("klornex");
  EXPECT_EQ(party.coins, 500);
  EXPECT_EQ(party.misc_words[misc_cheat_used], 1);
  EXPECT_EQ(newest_log_line(), "Ka-Ching!");
  // 29800 + 500 = 30300. Coins must end at max_party_coins, so the cap applies at or below that
  // sum.
  party.coins = 29800;
  run_typed_command("klornex");
  EXPECT_EQ(party.coins, max_party_coins);

  run_typed_command("fps");
  EXPECT_EQ(show_frame_rate, 1);
  EXPECT_EQ(newest_log_line(), "FPS Meter: On.");
  // From 0 after the reset, three runs step through 1 and 2 and back to 0.
  run_typed_command("ddraw");
  run_typed_command("ddraw");
  run_typed_command("ddraw");
  EXPECT_EQ(debug_drawing_mode, 0) << "0, 1, 2 and round";

  party.current_zone = 2;
  std::snprintf(campaign_header.zones[2].name, zone_name_chars, "Mill Road");
  creatures[0].body.tile = point{12, 34};
  // The command writes two lines: the zone line is one before the newest, and the tile position is
  // the newest.
  run_typed_command("location");
  EXPECT_EQ(newest_log_line(1), "You are in Zone 2, Mill Road.");
  EXPECT_EQ(newest_log_line(), "  PC location: X = 12, Y = 34.");

  // Column 1 of the campaign row goes from 4 to 3. A second run finds 3 and only logs that nothing
  // is to be done.
  set_flag(sdf_row_campaign, 1, 4);
  run_typed_command("plondervatic");
  EXPECT_EQ(get_flag(sdf_row_campaign, 1), 3);
  run_typed_command("plondervatic");
  EXPECT_NE(newest_log_line().find("not currently disloyal"), std::string::npos);

  // Neither command sets anything. Only the second's refusal is checked, by the red kind of the
  // newest log line.
  run_typed_command("sdf 1 2");      // two numbers: no row
  run_typed_command("sdf 300 2 1");  // out of range: refused by the flags themselves
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);

  // This word answers with confirm mode 101, the same mode whose OK the confirm table checks.
  run_typed_command("mevrondulik");
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_EQ(confirm_dialog_mode, 101);
}

TEST_F(Dialogs, NameRulesKeepTheDialogOpenWithTheReason) {
  // The name dialog opened over the character screen starts with the shown character's current
  // name. Each rejected name leaves the dialog open with its reason in text_entry_error. Escape
  // then returns to mode 15.
  test_support::make_creature(0, 0);
  std::snprintf(creatures[0].name, sizeof creatures[0].name, "Old");
  character_screen_char = 0;
  ui_mode = 15;  // the character screen
  struct name_case {
    const char* typed;
    const char* error;
  } cases[] = {{"A", "The name is too short."},
               {" Bob", "Name can't start with a space."},
               {"Bob ", "Name can't end with a space."}};
  for (const name_case& c : cases) {
    open_text_entry_dialog(15, text_entry_character_name, 0);
    EXPECT_STREQ(text_entry_field.text, "Old");
    set_text_field_text(text_entry_field, c.typed);
    press(kit::key_enter);
    EXPECT_EQ(ui_mode, ui_mode_text_entry) << c.typed;
    EXPECT_STREQ(text_entry_error, c.error);
    press(kit::key_escape);
    EXPECT_EQ(ui_mode, 15);
  }
  // The field is emptied before typing; otherwise "Bryn" would follow "Old".
  open_text_entry_dialog(15, text_entry_character_name, 0);
  set_text_field_text(text_entry_field, "");
  type("Bryn");
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, 15);
  EXPECT_STREQ(creatures[0].name, "Bryn");
  // Not over a screen that cannot take it.
  ui_mode = 26;
  open_text_entry_dialog(26, text_entry_character_name, 0);
  EXPECT_EQ(ui_mode, 26);
  // character_screen_char is global, so it is put back to -1 for later tests.
  character_screen_char = -1;
}

// Count dialogs answered over the inventory screen (mode 10) for creature 0. Slot 20 holds a stack
// of 5 of item type 3, and that type's charges are set to 1.
class CountDialog : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    test_support::make_creature(0, 0);
    item_types[3].charges = 1;
    creatures[0].items[20] = test_support::make_item(3, 5);
    inventory_shown_char = 0;
    ui_mode = 10;
  }
  // The inventory globals are cleared before the base TearDown empties the cursor.
  void TearDown() override {
    inventory_shown_char = -1;
    inventory_sell_shop = -1;
    Dialogs::TearDown();
  }
  // The field is cleared first because the pick-up dialog starts filled with the whole amount. The
  // typed count would otherwise be appended to "5".
  void answer(int16_t mode, const std::string& typed) {
    open_text_entry_dialog(10, mode, 20);
    ASSERT_EQ(ui_mode, ui_mode_text_entry);
    set_text_field_text(text_entry_field, "");
    type(typed);
    press(kit::key_enter);
    EXPECT_EQ(ui_mode, 10);
  }
};

TEST_F(CountDialog, SplittingAStackPutsTheCountOnTheCursor) {
  // A non-digit key leaves the field at "5".
  open_text_entry_dialog(10, text_entry_pick_up_count, 20);
  EXPECT_STREQ(text_entry_field.text, "5") << "it starts at the whole amount";
  type("x");
  EXPECT_STREQ(text_entry_field.text, "5") << "digits only";
  press(kit::key_escape);

  // Each row gives the amount expected on the cursor and left in slot 20. A count above the stack
  // (9, or a 14-digit number) takes all 5, and 0 takes nothing.
  struct split_case {
    const char* typed;
    int16_t on_cursor, left;
  } cases[] = {{"2", 2, 3}, {"5", 5, 0}, {"9", 5, 0}, {"99999999999999", 5, 0}, {"0", -1, 5}};
  for (const split_case& c : cases) {
    creatures[0].items[20] = test_support::make_item(3, 5);
    cursor_item.type = -1;
    answer(text_entry_pick_up_count, c.typed);
    // When a row expects nothing (-1 on the cursor, 0 left), the comparison uses the sentinel
    // itself. An empty cursor or slot is then only checked through its type.
    EXPECT_EQ(c.on_cursor < 0 ? -1 : cursor_item.amount, c.on_cursor) << c.typed;
    EXPECT_EQ(cursor_item.type, c.on_cursor < 0 ? -1 : 3) << c.typed;
    EXPECT_EQ(creatures[0].items[20].type, c.left == 0 ? -1 : 3) << c.typed;
    EXPECT_EQ(c.left == 0 ? 0 : creatures[0].items[20].amount, c.left) << c.typed;
  }
  // A held item is never dropped for the split.
  creatures[0].items[20] = test_support::make_item(3, 5);
  // With type 7 already on the cursor, splitting 2 keeps type 7 there and leaves the stack at 5.
  cursor_item = test_support::make_item(7, 1);
  answer(text_entry_pick_up_count, "2");
  EXPECT_EQ(cursor_item.type, 7);
  EXPECT_EQ(creatures[0].items[20].amount, 5);
}

TEST_F(CountDialog, SellingPartOfAStackGoesToTheShopTheScreenSellsTo) {
  // Selling 2 of a value-100 stack to shop 4 leaves 3 in the slot and raises coins from 0. Some
  // stock entry of shop 4 must then have remainder 3 modulo 1000.
  item_types[3].value = 100;
  inventory_sell_shop = 4;
  answer(text_entry_sell_count, "2");
  EXPECT_EQ(creatures[0].items[20].amount, 3);
  EXPECT_GT(party.coins, 0);
  bool stocked = false;
  for (int i = 0; i < shop_stock_entries; ++i) stocked = stocked || party.shop_stock[4][i] % 1000 == 3;
  EXPECT_TRUE(stocked) << "the shop can sell them back";
  // The whole amount marks the item; none takes the mark away.
  answer(text_entry_sell_count, "3");
  EXPECT_TRUE(item_is_marked_for_sale(creatures[0].items[20]));
  answer(text_entry_sell_count, "0");
  EXPECT_FALSE(item_is_marked_for_sale(creatures[0].items[20]));
  EXPECT_EQ(creatures[0].items[20].amount, 3);
}

// ---- the game menu ----------------------------------------------------------------------------

TEST_F(Dialogs, TheGameMenuOpensOnEscapeAndItsButtonsOpenTheirScreens) {
  // The saved game is built and the fixture state restored. Escape from an idle world then opens
  // the 440-wide game menu.
  test_support::saved_game_world saves;
  saves.build_game();
  SetUp();
  press(kit::key_escape);
  ASSERT_EQ(ui_mode, ui_mode_game_menu);
  const short_rect w = get_window_rect(game_menu_window_kind);
  EXPECT_EQ(w.right - w.left, 440);
  // Buttons are passed as 100 plus their index. Indices 1, 4 and 7 leave the menu open.
  for (int16_t i : {1, 4, 7}) {
    click_game_menu(0, 0, static_cast<int16_t>(100 + i), false);
    EXPECT_EQ(ui_mode, ui_mode_game_menu) << "button " << i << " does nothing";
  }
  const short_rect& load = game_menu_button_rects[3];
  // Coordinates five pixels inside button 3's rectangle with the last argument true only set
  // game_menu_hovered. The same point with false opens the load screen and closes the menu.
  click_game_menu(static_cast<int16_t>(load.left + 5), static_cast<int16_t>(load.top + 5), -1, true);
  EXPECT_EQ(game_menu_hovered, 3);
  EXPECT_EQ(ui_mode, ui_mode_game_menu) << "hovering only records";
  click_game_menu(static_cast<int16_t>(load.left + 5), static_cast<int16_t>(load.top + 5), -1, false);
  EXPECT_EQ(ui_mode, ui_mode_load_screen);
  EXPECT_FALSE(window_kind_open(game_menu_window_kind));
  press(kit::key_escape);

  // Each row opens the menu from idle in the given game mode and presses one button. Button 9 asks
  // save-and-quit while exploring but quit-in-combat in combat. Button 0 just closes the menu. A
  // confirm of -1 skips the mode check.
  struct button_case {
    int16_t button;
    int16_t game;
    int16_t ui;
    int16_t confirm;
  } cases[] = {{2, game_mode_exploring, ui_mode_save_screen, -1},
               {8, game_mode_exploring, ui_mode_confirm, confirm_title_screen},
               {9, game_mode_exploring, ui_mode_confirm, confirm_save_and_quit},
               {9, game_mode_combat, ui_mode_confirm, confirm_quit_in_combat},
               {0, game_mode_exploring, ui_mode_idle, -1}};
  for (const button_case& c : cases) {
    game_mode = c.game;
    ui_mode = ui_mode_idle;
    open_game_menu(0);
    click_game_menu(0, 0, static_cast<int16_t>(100 + c.button), false);
    EXPECT_EQ(ui_mode, c.ui) << "button " << c.button;
    if (c.confirm >= 0) {
      EXPECT_EQ(confirm_dialog_mode, c.confirm) << "button " << c.button;
    }
    // The confirm and save/load windows a row opened are closed so the next row's menu opens over
    // an idle screen.
    close_windows_of_kind(confirm_window_kind);
    close_windows_of_kind(save_load_window_kind);
  }
  ui_mode = ui_mode_idle;
  game_mode = game_mode_exploring;
  open_game_menu(0);
  // Button 6 closes the menu and opens settings at page 1.
  click_game_menu(0, 0, 106, false);
  EXPECT_FALSE(window_kind_open(game_menu_window_kind));
  EXPECT_EQ(ui_mode, ui_mode_settings);
  EXPECT_TRUE(window_kind_open(settings_window_kind));
  EXPECT_EQ(settings_screen.page, 1) << "the keyboard page";
  close_windows_of_kind(settings_window_kind);
  // Only from an idle world.
  ui_mode = 10;
  open_game_menu(0);
  EXPECT_EQ(ui_mode, 10);
}

// ---- choice -----------------------------------------------------------------------------------

TEST_F(Dialogs, LockPickingUsesWhatTheObjectNeedsOnlyOnOk) {
  // Three single picks of type 14 sit in slots 20 to 22. Object 5's difficulty 2 needs 2 of them,
  // so Escape and the Cancel click must leave 3 and Enter must leave 3 - 2 = 1.
  test_support::make_creature(0, 0);
  creatures[0].items[20] = test_support::make_item(14, 1);
  creatures[0].items[21] = test_support::make_item(14, 1);
  creatures[0].items[22] = test_support::make_item(14, 1);
  map_objects[5].type = 1;
  map_objects[5].tool_difficulty = 2;  // with nobody skilled: two picks
  const int16_t need = get_obj_num_tools_needed(map_objects[5]);
  ASSERT_EQ(need, 2);
  set_lockpick_dialog_text("A heavy padlock.");
  open_choice_dialog(choice_picking_locks, 5);
  EXPECT_STREQ(lockpick_text, "A heavy padlock.");
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(num_of_item(14), 3);
  open_choice_dialog(choice_picking_locks, 5);
  click_choice_dialog(330, 425, -1, false);  // the second button is Cancel here
  EXPECT_EQ(num_of_item(14), 3);
  open_choice_dialog(choice_picking_locks, 5);
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(num_of_item(14), 3 - need);
}

TEST_F(Dialogs, ChoosingAnAbilityByItsLetterKey) {
  creature_record& c = test_support::make_creature(0, 0);
  select_party(0);
  // The ability is unlinked from any skill. It sits in the creature's ability slot 4, which the
  // list shows as its entry 2.
  abilities[9].skill_ability_linked_to = -1;
  c.abilities[4].ability = 9;  // list entry 2, letter c
  // The quick-spell dialog for quick slot 2 records creature 0 as the chooser.
  open_choice_dialog(choice_quick_spell, 2);
  EXPECT_EQ(choice_dialog_chooser, 0);
  press(kit::key_a);  // entry 0: no ability there
  EXPECT_EQ(ui_mode, ui_mode_choice);
  // The C key picks entry 2, and quick slot 2 then holds ability slot 4, not ability 9.
  press(kit::key_a + 2);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(c.quick_slots[2], 4);
  // A recovering ability cannot be used now, though it may go in a quick slot.
  c.cooldowns[4] = 3;
  open_choice_dialog(choice_use_ability, 0);
  press(kit::key_a + 2);
  EXPECT_EQ(ui_mode, ui_mode_choice);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(Dialogs, TheDifficultyChoice) {
  open_choice_dialog(choice_difficulty, 0);
  const short_rect hard = inside(choice_line_rects[5]);
  click_choice_dialog(hard.left, hard.top, -1, false);
  EXPECT_EQ(party.difficulty, 2);
  EXPECT_FALSE(window_kind_open(choice_window_kind));
  EXPECT_EQ(ui_mode, ui_mode_story_slides);
  EXPECT_TRUE(window_kind_open(story_window_kind));
  EXPECT_EQ(story.id, 10) << "the first opening slide";
  close_windows_of_kind(story_window_kind);
  // Cancelling goes back to the title.
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  open_choice_dialog(choice_difficulty, 0);
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_choice) << "Enter chooses nothing here";
  press(kit::key_escape);
  EXPECT_EQ(game_mode, game_mode_title);
}

// A new game is set up on the title screen: the dialogs it opens there answer Escape as they do
// in play.
TEST_F(Dialogs, EscapeCancelsTheDialogsOfTheTitleScreen) {
  struct title_case {
    const char* name;
    void (*open)();
    int16_t mode_after;
  } cases[] = {
      {"difficulty choice", [] { open_choice_dialog(choice_difficulty, 0); }, ui_mode_idle},
      {"character name", [] { open_text_entry_dialog(15, text_entry_character_name, 0); }, 15},
  };
  character_screen_char = 0;
  for (const title_case& c : cases) {
    SCOPED_TRACE(c.name);
    game_mode = game_mode_title;
    // The mode set before opening is the one the dialog records and gives back on Escape. Escape
    // must also leave the game mode at title and close both dialog windows.
    ui_mode = c.mode_after;
    c.open();
    ASSERT_TRUE(ui_mode == ui_mode_choice || ui_mode == ui_mode_text_entry);
    press(kit::key_escape);
    EXPECT_EQ(ui_mode, c.mode_after);
    EXPECT_EQ(game_mode, game_mode_title);
    EXPECT_FALSE(window_kind_open(choice_window_kind));
    EXPECT_FALSE(window_kind_open(text_entry_window_kind));
  }
  character_screen_char = -1;
}

TEST_F(Dialogs, TheChoiceDialogGivesBackTheModeItWasOpenedFrom) {
  // The choice dialog takes the mode current when it opens as its return mode. OK at (375, 425)
  // restores mode 2.
  ui_mode = 2;  // a targeting mode: the hint page opens over it
  open_choice_dialog(choice_notice_page, 2);
  click_choice_dialog(375, 425, -1, false);  // OK
  EXPECT_EQ(ui_mode, 2);
  EXPECT_FALSE(window_kind_open(choice_window_kind));
}

// ---- drawing ----------------------------------------------------------------------------------

void expect_alike(const test_support::screen_pictures& p, const char* what) {
  // The comparison must have run without error. Fewer than 1024 * 768 / 1000 = 786 (integer
  // division) pixels may differ.
  ASSERT_TRUE(p.error.empty()) << p.error;
  EXPECT_GE(p.mismatches, 0);
  EXPECT_LT(p.mismatches, 1024 * 768 / 1000) << what << ": pixels off by more than 8 with no close neighbour";
}

// Each case opens one dialog and draws it at its window's corner on both back ends. The shots are
// then checked for likeness, for filling the window and for ink outside it.
TEST(DialogPictures, EachDialogLooksAlikeOnBothBackEnds) {
  struct picture_case {
    const char* name;
    int16_t kind;
    void (*open)();
  } cases[] = {
      {"confirm_dialog", confirm_window_kind, [] { open_confirm_dialog(ui_mode_idle, confirm_leave_zone, -1); }},
      {"text_entry_dialog", text_entry_window_kind,
       [] {
         open_text_entry_dialog(ui_mode_idle, text_entry_typed_command, 0);
         set_text_field_text(text_entry_field, "location");
         std::snprintf(text_entry_error, sizeof text_entry_error, "The name is too short.");
       }},
      {"game_menu", game_menu_window_kind,
       [] {
         open_game_menu(0);
         game_menu_hovered = 2;
       }},
      {"choice_locks", choice_window_kind,
       [] {
         set_lockpick_dialog_text("An old lock, stiff with rust.");
         open_choice_dialog(choice_picking_locks, 0);
       }},
      {"choice_difficulty", choice_window_kind, [] { open_choice_dialog(choice_difficulty, 0); }},
      {"choice_quest", choice_window_kind, [] { open_choice_dialog(choice_new_quest, 1); }},
      {"choice_abilities", choice_window_kind,
       [] {
         creature_record& c = test_support::make_creature(0, 0);
         for (int16_t s : {2, 3, 10, 11, 30}) c.abilities[s].ability = static_cast<int16_t>(s + 1);
         c.cooldowns[3] = 2;
         select_party(0);
         open_choice_dialog(choice_quick_spell, 0);
       }},
  };
  for (const picture_case& c : cases) {
    short_rect window{};
    // The callback sets the layout, slots and modes itself before opening, so no case's drawing
    // depends on what an earlier case left. window is captured by reference so the checks below
    // use the rectangle it read.
    const test_support::screen_pictures p = test_support::draw_on_both_back_ends(c.name, 1024, 768, [&] {
      layout_play_screen();
      init_window_slots();
      game_mode = game_mode_exploring;
      ui_mode = ui_mode_idle;
      ui_phase = 0;
      c.open();
      window = get_window_rect(c.kind);
      switch (c.kind) {
        case confirm_window_kind: draw_confirm_dialog(window.left, window.top); break;
        case text_entry_window_kind: draw_text_entry_dialog(window.left, window.top); break;
        case game_menu_window_kind: draw_game_menu(window.left, window.top); break;
        default: draw_choice_dialog(window.left, window.top); break;
      }
    });
    expect_alike(p, c.name);
    // On an error there are no shots to inspect, so the remaining cases are skipped.
    if (!p.error.empty()) return;
    // The dialog is drawn inside its window and nothing outside it.
    EXPECT_GT(test_support::inked_pixels(p.shots[0], 1024, window.left, window.top, window.right, window.bottom),
              (window.right - window.left) * (window.bottom - window.top) / 2)
        << c.name;
    EXPECT_EQ(test_support::inked_pixels(p.shots[0], 1024, 0, 0, 1024, window.top - 12), 0) << c.name;
    // Nor does anything, the buttons included, hang out of the frame: the small dialogs' border
    // reaches 6 pixels beyond their framed panel, (4, 3)-(369, 182); the others' art fills the
    // window.
    const bool small = c.kind == confirm_window_kind || c.kind == text_entry_window_kind;
    // The small frame follows from the panel: (4 - 6, 3 - 6)-(369 + 6, 182 + 6) = (-2, -3)-(375,
    // 188) from the window's corner.
    const short_rect frame =
        small ? corners(window.left - 2, window.top - 3, window.left + 375, window.top + 188) : window;
    for (int k = 0; k < 2; ++k) {
      const std::vector<uint8_t>& shot = p.shots[k];
      // On each back end's shot this counts ink below the frame across the whole width, plus ink
      // left and right of it between its top and bottom. All must be zero.
      const int outside = test_support::inked_pixels(shot, 1024, 0, frame.bottom, 1024, 768) +
                          test_support::inked_pixels(shot, 1024, 0, frame.top, frame.left, frame.bottom) +
                          test_support::inked_pixels(shot, 1024, frame.right, frame.top, 1024, frame.bottom);
      EXPECT_EQ(outside, 0) << c.name << " on " << test_support::renderer_name(test_support::both_renderers[k]);
    }
  }
}

}  // namespace

namespace {

// The cap heights of the mouseover box's white text lines, from the top of the rectangle: for
// each run of rows holding white ink (its blue and grey lines and its frame are left out), the
// ink in the stem of the line's first letter, a capital that stands on the line.
std::vector<int> white_line_cap_heights(const std::vector<uint8_t>& rgba, int width, const short_rect& r) {
  // A pixel counts as white when its red, green and blue are all above 200.
  auto white = [&](int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
  };
  std::vector<int> heights;
  int top = -1;
  for (int y = r.top; y <= r.bottom; ++y) {
    bool ink = false;
    // The row at r.bottom is never scanned, so it always reads as empty. Any run still open there
    // is ended and measured.
    for (int x = r.left; y < r.bottom && x < r.right && !ink; ++x) ink = white(x, y);
    // A run of inked rows starts at its first white row. The code falls through only on the first
    // empty row after a run.
    if (ink && top < 0) top = y;
    if (ink || top < 0) continue;
    // The run's leftmost white column is taken as the start of its first letter.
    int first = r.right;
    for (int yy = top; yy < y; ++yy)
      for (int x = r.left; x < first; ++x)
        if (white(x, yy)) first = x;
    int most = 0;  // the stem, in one of the letter's first columns
    // The tallest white column among the 4 from that start gives the height. For example, a 9-row
    // capital F standing within the run yields 9.
    for (int x = first; x < first + 4 && x < r.right; ++x) {
      int n = 0;
      for (int yy = top; yy < y; ++yy) n += white(x, yy) ? 1 : 0;
      most = std::max(most, n);
    }
    heights.push_back(most);
    top = -1;
  }
  return heights;
}

// The ability list with the mouse over the hero's first ability: the description's heading, the
// ability's name, stands in the large font above the description's lines, as the other
// descriptions' headings do. The picture is kept under test_pictures.
TEST(DialogPictures, AnAbilitysHoveredHeadingIsInTheLargeFont) {
  // This test uses a real canvas with demo data instead of the fixture. It sets the inset window,
  // layout and modes itself.
  test_support::reset_world();
  test_support::map_canvas canvas(1024, 768);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  window_inset_rect = window_rect;
  inset_rect(window_inset_rect, 5, 5);
  layout_play_screen();
  init_window_slots();
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  creature_record& hero = test_support::make_creature(0, 0);
  // The hero's ability goes in the slot the first choice icon shows.
  hero.abilities[choice_ability_slots[0]].ability = 62;  // Firebolt
  select_party(0);
  open_choice_dialog(choice_use_ability, 0);
  const short_rect window = get_window_rect(choice_window_kind);
  const short_rect& icon = choice_icon_rects[0];
  // The fake mouse sits at the centre of the first ability icon, in screen coordinates: the
  // window's corner plus the icon rectangle's middle.
  test_support::fake_mouse =
      point{window.left + (icon.left + icon.right) / 2, window.top + (icon.top + icon.bottom) / 2};
  set_mouse_point_source(test_support::read_fake_mouse);
  canvas.clear();
  // The mouseover is reset before drawing, so only what draw_choice_dialog records under the fake
  // mouse fills the box.
  reset_mouseover(nullptr, 0, 0);
  draw_choice_dialog(window.left, window.top);
  const short_rect box = place_mouseover_box();
  draw_mouseover_box();
  // The normal mouse source is restored before any ASSERT can end the test. Otherwise a failure
  // would leave later tests reading the fake point.
  set_mouse_point_source(nullptr);
  EXPECT_TRUE(canvas.save_png(std::string(DRUVEL_BINARY_DIR) + "/test_pictures/ability_hover_heading.png"));
  ASSERT_STREQ(mouseover_box.lines[0].text, "Firebolt");
  EXPECT_EQ(mouseover_box.lines[0].large, 1);
  // Drawn: the heading's capital stands taller than the targeting line's under it.
  const std::vector<int> heights = white_line_cap_heights(canvas.read_all(), 1024, box);
  ASSERT_GE(heights.size(), 2u);
  EXPECT_GE(heights[0], heights[1] + 2) << "heading " << heights[0] << " px, next line " << heights[1] << " px";
  // Without a fixture, the dialog is closed and the world reset here so nothing carries into other
  // tests.
  close_choice_dialog();
  test_support::reset_world();
}

}  // namespace
