// The event callback, the key table and the keyboard commands, over injected window events.
#include "render/text.h"
#include "world/window_slots.h"
#include "rules/combat.h"
#include "ui/events.h"
#include "ui/story_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "rules/main_loop.h"
#include "support/campaign_files.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/mouse_events.h"
#include "support/world_fixtures.h"
#include "ui/inventory_screen.h"
#include "ui/medals_screen.h"
#include "ui/journal_screen.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/shop_screen.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/settings.h"
#include "ui/title_screen.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/zone.h"
#include "render/map_drawing.h"
#include "ui/screen_layout.h"
#include "world/coordinates.h"
#include "render/sfx.h"
#include "rules/ability_engine.h"
#include "support/saved_games.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "ui/dialogs.h"
#include "ui/save_load_screen.h"
#include "world/utilities.h"

namespace {

using test_support::button_event;
using test_support::fake_mouse;
using test_support::read_fake_mouse;
kit::window_event key_event(int32_t type, int32_t code) {
  kit::window_event e;
  e.type = type;
  e.kit_key_code = code;
  return e;
}
int32_t letter(char c) { return kit::key_a + (c - 'a'); }

class Events : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    set_default_keys(settings);
    set_mouse_point_source(read_fake_mouse);
    set_rect(game_area_rect, 0, 0, 1024, 768);
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
  }
  void TearDown() override { set_mouse_point_source(nullptr); }

  void click(int x, int y, int rx, int ry, int button = 1) {
    fake_mouse = point{x, y};
    handle_window_event(button_event(3, button));
    fake_mouse = point{rx, ry};
    handle_window_event(button_event(2, button));
  }
  void press(int32_t code) {
    handle_window_event(key_event(6, code));
    handle_window_event(key_event(7, code));
  }
  void hold(uint32_t vk, bool down) { key_state_table[vk] = down ? kit::key_state_held : 0; }
};

TEST_F(Events, AReleaseWithinThirtyPixelsOnBothAxesIsAClickAtThePressPoint) {
  struct slop_case {
    int dx, dy;
    bool clicks;
  } cases[] = {{25, 20, true}, {30, -30, true}, {31, 0, false}, {0, 31, false}, {-31, 0, false}, {0, -31, false}};
  // A left click on the map dismisses the message box: the sign that a click happened.
  for (const slop_case& c : cases) {
    set_terrain_string_range("A message.", 0, 0, -1);
    click(200, 300, 200 + c.dx, 300 + c.dy);
    EXPECT_EQ(terrain_string[0] == '\0', c.clicks) << c.dx << ", " << c.dy;
  }
  // Outside the game area a click is ignored.
  set_terrain_string_range("A message.", 0, 0, -1);
  click(1100, 300, 1100, 300);
  EXPECT_STREQ(terrain_string, "A message.");
}

TEST_F(Events, RightAndMiddleReleasesGoToTheRightClickAtThePressPoint) {
  // A right click while a panel is being placed ends the placing; a left click elsewhere in
  // the window would not reach it.
  for (int button : {2, 3}) {
    ui_mode = ui_mode_place_map_panel;
    click(50, 60, 70, 40, button);
    EXPECT_EQ(ui_mode, ui_mode_idle) << "button " << button;
  }
}

TEST_F(Events, APressDuringAStallIsIgnoredAndItsReleaseClearsTheStallWithoutAStaleClick) {
  click(10, 10, 10, 10);  // an earlier press point the stale release would use
  set_terrain_string_range("A message.", 0, 0, -1);
  stall_flag = 1;
  fake_mouse = point{15, 15};
  handle_window_event(button_event(3, 1));
  EXPECT_EQ(mouse_button_down, 0);
  EXPECT_EQ(mouse_press_point.x, 10);
  handle_window_event(button_event(2, 1));
  EXPECT_EQ(stall_flag, 0);
  EXPECT_STREQ(terrain_string, "A message.") << "no click from a press that was never taken";
  // The next real press works again.
  click(40, 40, 40, 40);
  EXPECT_EQ(terrain_string[0], '\0');
}

TEST_F(Events, KeyEventsEndTheKitsHandlingAndOtherEventsDoNot) {
  EXPECT_FALSE(handle_window_event(key_event(6, kit::key_left)));
  EXPECT_TRUE(left_arrow_held());
  EXPECT_FALSE(handle_window_event(key_event(7, kit::key_left)));
  EXPECT_FALSE(left_arrow_held());
  EXPECT_TRUE(handle_window_event(button_event(1, 0)));
  EXPECT_TRUE(handle_window_event(button_event(11, 0)));
}

TEST_F(Events, GameKeyNumbersMatchTheirKitCodesAndModifiers) {
  struct match_case {
    int32_t code;
    int16_t key, modifier;
    bool shift;
    bool matches;
  } cases[] = {
      {letter('a'), 1, 0, false, true},         {letter('z'), 26, 0, false, true},
      {kit::key_0 + 1, 30, 0, false, true},     {kit::key_keypad_0 + 9, 38, 0, false, true},
      {kit::key_0, 39, 0, false, true},         {kit::key_keypad_0, 39, 0, false, true},
      {kit::key_f1 + 4, 54, 0, false, true},    {kit::key_backquote, 70, 0, false, true},
      {kit::key_slash, 80, 0, false, true},     {kit::key_space, 81, 0, false, true},
      {kit::key_backspace, 82, 0, false, true}, {kit::key_delete, 82, 0, false, true},
      {kit::key_escape, 87, 0, false, true},    {letter('a'), 27, 0, false, false},
      {letter('a'), 0, 0, false, false},        {letter('a'), 1, 0, true, false},
      {letter('a'), 1, 1, true, true},          {letter('a'), 1, 1, false, false},
      {letter('a'), 1, 7, true, true},          {letter('a'), 1, -1, false, true},
  };
  for (const match_case& c : cases) {
    hold(kit::vk_shift, c.shift);
    EXPECT_EQ(key_matches_command(c.code, c.key, c.modifier), c.matches)
        << "code " << c.code << " key " << c.key << " modifier " << c.modifier;
  }
}

TEST_F(Events, KeyNamesShowPrefixAndName) {
  struct name_case {
    int16_t key, modifier;
    const char* name;
  } cases[] = {{1, 0, "a"},    {26, 1, "Shift+z"}, {30, 2, "Cntrl+1"}, {39, 3, "Alt+0"}, {50, 0, "F1"},
               {65, 0, "F16"}, {70, 0, "`"},       {80, 0, "/"},       {81, 0, "Space"}, {87, 1, "Shift+Esc"},
               {0, 1, ""},     {45, 0, " "},       {75, 0, " "}};
  for (const name_case& c : cases) {
    char out[32];
    get_key_name(c.key, c.modifier, out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.key;
  }
}

TEST_F(Events, KeyToCharFollowsShiftAndKnowsDigitsAndSpace) {
  EXPECT_EQ(key_to_char(letter('q')), 'q');
  hold(kit::vk_shift, true);
  EXPECT_EQ(key_to_char(letter('q')), 'Q');
  EXPECT_EQ(key_to_char(kit::key_keypad_0 + 7), '7');
  EXPECT_EQ(key_to_char(kit::key_space), ' ');
  EXPECT_EQ(key_to_char(kit::key_f1), -1);
  EXPECT_TRUE(key_code_is_char(kit::key_equals, '='));
  EXPECT_FALSE(key_code_is_char(kit::key_comma, ','));
}

// A quick typist's keys, as the kit hands them over between two polls of the keyboard: the
// poll saw no Shift, yet each letter takes Shift as its own events left it.
TEST_F(Events, TypedCapitalsTakeShiftFromTheEventsBeforeThemNotFromThePoll) {
  ui_mode = ui_mode_text_entry;
  init_text_field(text_entry_field);
  text_entry_field.shown = 1;
  text_entry_field.max_length = 30;
  struct typed {
    int32_t type, code;
  };
  const int32_t shift = kit::key_left_shift, right_shift = kit::key_right_shift;
  const std::vector<typed> events = {{6, shift},
                                     {6, letter('t')},
                                     {7, letter('t')},
                                     {7, shift},
                                     {6, letter('e')},
                                     {7, letter('e')},
                                     {6, kit::key_space},
                                     {7, kit::key_space},
                                     // The second letter's Shift goes up before the letter's own release.
                                     {6, right_shift},
                                     {6, letter('v')},
                                     {7, right_shift},
                                     {7, letter('v')},
                                     {6, letter('a')},
                                     {7, letter('a')},
                                     // Both Shifts down, one let go: still capitals.
                                     {6, shift},
                                     {6, right_shift},
                                     {7, shift},
                                     {6, letter('l')},
                                     {7, letter('l')},
                                     {7, right_shift},
                                     {6, letter('e')},
                                     {7, letter('e')}};
  for (int16_t& k : key_state_table) k = 0;
  for (const typed& e : events) handle_window_event(key_event(e.type, e.code));
  EXPECT_STREQ(text_entry_field.text, "Te VaLe");
  EXPECT_FALSE(shift_key_down());

  // Control follows its events the same way.
  handle_window_event(key_event(6, kit::key_left_control));
  EXPECT_TRUE(ctrl_key_down());
  handle_window_event(key_event(7, kit::key_left_control));
  EXPECT_FALSE(ctrl_key_down());
}

// The kit's key records say which modifiers were held at their own event. The game reads one
// event a pass and polls the keyboard after each, so the poll between Shift and its letter may
// already see Shift let go, or still see it held after its release: the letter's own record
// decides.
TEST_F(Events, ALetterTakesTheModifiersItsOwnRecordGivesOverThePoll) {
  ui_mode = ui_mode_text_entry;
  init_text_field(text_entry_field);
  text_entry_field.shown = 1;
  text_entry_field.max_length = 30;
  const auto typed = [](int32_t code, bool shift) {
    kit::window_event e = key_event(6, code);
    e.message_param = static_cast<int32_t>(kit::key_param_modifiers_given | (shift ? kit::key_param_shift : 0u));
    return e;
  };
  for (int16_t& k : key_state_table) k = 0;  // the poll found Shift up already
  handle_window_event(typed(letter('m'), true));
  hold(kit::vk_shift, true);  // the poll still finds Shift down
  hold(kit::vk_left_shift, true);
  handle_window_event(typed(letter('i'), false));
  handle_window_event(typed(letter('l'), false));
  for (int16_t& k : key_state_table) k = 0;
  handle_window_event(typed(letter('r'), true));
  EXPECT_STREQ(text_entry_field.text, "MilR");
  // A record that says nothing of its modifiers leaves the table as the poll and the modifier
  // keys' own events left it.
  hold(kit::vk_shift, true);
  handle_window_event(key_event(6, letter('d')));
  EXPECT_STREQ(text_entry_field.text, "MilRD");
}

TEST_F(Events, FStartsCombatWhileExploringAndEndsItInCombat) {
  test_support::make_creature(0, 0, 0);
  update_button_bar();
  press(letter('f'));
  EXPECT_TRUE(is_combat());
  active_combatant = 0;  // the party member's turn
  update_button_bar();
  press(letter('f'));
  EXPECT_TRUE(is_exploring()) << "no foe in view: combat ends at once";
}

TEST_F(Events, SpaceEndsTheActivePartyMembersTurnInCombatOnly) {
  creature_record& c = test_support::make_creature(0, 0);
  c.ap = 8000;
  active_combatant = 0;
  press(kit::key_space);
  EXPECT_EQ(c.ap, 8000) << "exploring: nothing";
  game_mode = game_mode_combat;
  ui_mode = 3;  // a targeting mode is left without a message
  press(kit::key_space);
  EXPECT_LE(c.ap, 0);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  active_combatant = -1;
}

// The README's key table, as a new player reads it: each row's key cell and what it says.
std::vector<std::pair<std::string, std::string>> readme_key_rows() {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::string text = test_support::read_text_file(std::string(DRUVEL_SOURCE_DIR) + "/README.md");
  size_t at = text.find("| key | what it does |");
  if (at == std::string::npos) return rows;
  at = text.find('\n', text.find('\n', at) + 1) + 1;  // past the header and its rule
  while (at < text.size() && text[at] == '|') {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    const size_t split = line.find(" | ");
    rows.emplace_back(line.substr(2, split - 2), line.substr(split + 3));
    at = end + 1;
  }
  return rows;
}

// The README holds the game's keys as the game has them: every command it names is found under
// its default key (the key editor's name for it, Shift+/ for the training), and the Space row says
// what Space does, which is to end the turn at once, with no question (the click on the acting
// character is the one that asks first).
TEST_F(Events, TheReadmesKeyTableSaysWhatTheDefaultKeysDo) {
  const auto rows = readme_key_rows();
  ASSERT_FALSE(rows.empty()) << "no key table in the README";
  auto row_of = [&rows](int16_t command) -> const std::pair<std::string, std::string>* {
    char name[32];
    get_key_name(settings.words[sw_first_key + command], settings.words[sw_first_modifier + command], name,
                 sizeof name);
    std::string wanted(name);
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), ::toupper);
    for (const auto& row : rows) {
      std::string cell = row.first;
      std::transform(cell.begin(), cell.end(), cell.begin(), ::toupper);
      for (char& ch : cell)
        if (ch == ',' || ch == '(' || ch == ')') ch = ' ';
      size_t from = 0;
      while ((from = cell.find(wanted, from)) != std::string::npos) {
        const size_t after = from + wanted.size();
        if ((from == 0 || cell[from - 1] == ' ') && (after == cell.size() || cell[after] == ' ')) return &row;
        ++from;
      }
    }
    return nullptr;
  };
  struct named {
    int16_t command;
    const char* what;
  } commands[] = {
      {1, "abilities"}, {2, "training"},   {3, "inventory"},  {7, "fight"}, {18, "instructions"},
      {21, "missile"},  {23, "quicksave"}, {24, "quickload"}, {25, "turn"}, {59, "console"},
  };
  for (const named& c : commands) {
    const auto* row = row_of(c.command);
    if (row == nullptr) {
      ADD_FAILURE() << "command " << c.command << " (" << c.what << ") has no row under its key";
      continue;
    }
    EXPECT_NE(row->second.find(c.what), std::string::npos) << row->first << ": " << row->second;
  }
  ASSERT_NE(row_of(25), nullptr);
  const std::string space = row_of(25)->second;
  EXPECT_NE(space.find("turn at once"), std::string::npos) << space;
  EXPECT_EQ(space.find("twice"), std::string::npos) << space;

  // And so it does: with points left and no question asked.
  creature_record& c = test_support::make_creature(0, 0);
  c.ap = 8000;
  active_combatant = 0;
  game_mode = game_mode_combat;
  press(kit::key_space);
  EXPECT_LE(c.ap, 0);
  EXPECT_EQ(end_turn_asked, 0);
  active_combatant = -1;
}

TEST_F(Events, ACommandBoundWithControlNeverFiresOutsideTheSettingsScreen) {
  test_support::make_creature(0, 0, 0);
  update_button_bar();
  settings.words[sw_first_key + 7] = 6;  // Start Combat on F with Control
  settings.words[sw_first_modifier + 7] = 2;
  hold(kit::vk_control, true);
  press(letter('f'));
  EXPECT_FALSE(is_combat());
  // Control + S saves through the shortcut instead: the save screen opens.
  test_support::saved_game_world saves;
  saves.build_game();
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  hold(kit::vk_control, true);
  press(letter('s'));
  EXPECT_EQ(ui_mode, ui_mode_save_screen);
  hold(kit::vk_control, false);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(Events, QuickLoadWarnsFirstThenLoadsOrSaysTheSlotIsEmptyAndTheWarningLapses) {
  test_support::fake_clock clock(30000);
  press(kit::key_f1 + 3);  // the warning is long: it goes to the message box
  EXPECT_NE(std::string(terrain_string).find("Load Quicksave: This will cause you to lose your progress."),
            std::string::npos);
  EXPECT_EQ(quickload_armed, 1);
  clock.advance(2000);
  press(kit::key_f1 + 3);
  EXPECT_NE(std::string(terrain_string).find("Quicksave: Nothing in quicksave slot."), std::string::npos);
  // Long after the first press the second is a first press again.
  clock.advance(quickload_arm_ms + 1);
  press(kit::key_f1 + 3);
  EXPECT_NE(std::string(terrain_string).find("Load Quicksave:"), std::string::npos);
}

TEST_F(Events, EscapeInTargetingFloatsAndLogsButCancelActionOnlyLogs) {
  // Floating texts are the special-effect records of types 1001-1005.
  const auto floats = [] {
    int n = 0;
    for (const sfx_record& f : sfx_table) n += f.type >= 1001 && f.type <= 1005;
    return n;
  };
  test_support::make_creature(0, 0);
  ability_engine.user = 0;  // the targeting waits for this member's ability
  ui_mode = 3;
  const int before = floats();
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(test_support::newest_log_line(), "Action cancelled.");
  EXPECT_EQ(floats(), before + 1);
  ui_mode = 6;
  ability_engine.user = 0;
  cancel_action();
  EXPECT_EQ(floats(), before + 1);
  EXPECT_EQ(test_support::newest_log_line(), "Action cancelled.");
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(Events, OpenScreensGetEscapeAndEnterAsTheirButtons) {
  // The dialogs: Escape leaves the game menu and Enter does nothing there; Enter and Escape
  // both close a notice of the choice dialog.
  init_window_slots();
  ui_mode = ui_mode_idle;
  open_game_menu(0);
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_game_menu);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  for (int32_t key : {kit::key_enter, kit::key_escape}) {
    open_choice_dialog(choice_notice_page, 1);
    EXPECT_EQ(ui_mode, ui_mode_choice);
    press(key);
    EXPECT_EQ(ui_mode, ui_mode_idle) << key;
  }
  // The group choice takes both keys as OK: with nobody to choose it applies at once.
  for (int32_t key : {kit::key_escape, kit::key_enter}) {
    open_choose_group_screen(0, -1);
    press(key);
    EXPECT_EQ(ui_mode, ui_mode_idle) << key;
  }
  // A travel map with a zone to choose has no way out but a destination.
  ui_mode = ui_mode_idle;
  campaign_header.zone_count = 4;
  campaign_header.zones[3].travel_group = 0;
  party.misc_words[misc_travel_map_a] = 0;
  party.zone_states[3] = 1;
  game_mode = game_mode_travel_map;
  press(kit::key_enter);
  press(kit::key_escape);
  EXPECT_EQ(game_mode, game_mode_travel_map);
}

TEST_F(Events, EscapeAndEnterCloseTheInventoryShopAndMedalsScreens) {
  init_window_slots();
  test_support::make_creature(0, 0, 0);
  struct screen_case {
    const char* what;
    int32_t key;
    void (*open)();
    int16_t mode;
  } cases[] = {
      {"inventory, Escape", kit::key_escape, [] { open_inventory_screen(0, 0, 0, 0, 0, -1); }, 10},
      {"inventory, Enter", kit::key_enter, [] { open_inventory_screen(0, 0, 0, 0, 0, -1); }, 10},
      {"shop, Escape", kit::key_escape, [] { begin_shop_mode(0, 0, 2, 0, "Stall", ""); }, 27},
      {"shop, Enter", kit::key_enter, [] { begin_shop_mode(0, 0, 2, 0, "Stall", ""); }, 27},
      {"medals, Escape", kit::key_escape, [] { open_medals_screen(0, 0); }, 17},
      {"medals, Enter", kit::key_enter, [] { open_medals_screen(0, 0); }, 17},
  };
  for (const screen_case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_mode = ui_mode_idle;
    c.open();
    ASSERT_EQ(ui_mode, c.mode);
    press(c.key);
    EXPECT_EQ(ui_mode, ui_mode_idle);
  }
}

TEST_F(Events, IdleKeysInPlayReachTheButtonBarAndTheMenus) {
  test_support::make_creature(0, 0, 0);
  update_button_bar();
  // Each key presses its bar button (which flashes) and the button opens its screen; an empty
  // quick-use slot opens nothing.
  struct key_case {
    int32_t code;
    int16_t button;
    int16_t mode;  // the sub-mode the screen it opens sets; 0 when nothing opens
  } cases[] = {{letter('i'), 3, 10},      {letter('a'), 2, 25}, {kit::key_f1 + 4, 7, 25},
               {kit::key_f1 + 11, 14, 0}, {kit::key_f1, 5, 26}, {kit::key_escape, -1, 19}};
  for (const key_case& c : cases) {
    init_window_slots();
    ui_mode = ui_mode_idle;
    if (c.button >= 0) button_flash[c.button] = 0;
    press(c.code);
    EXPECT_EQ(ui_mode, c.mode) << "key " << c.code;
    if (c.button >= 0) {
      EXPECT_EQ(button_flash[c.button], 30) << "button " << c.button;
    }
  }
  init_window_slots();
  ui_mode = ui_mode_idle;
  // F3 quicksaves: the save goes to a scratch save root and says it is done.
  {
    test_support::saved_game_world saves;
    saves.build_game();
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    press(kit::key_f1 + 2);
    const std::string shown = std::string(terrain_string) + "|" + test_support::newest_log_line();
    EXPECT_NE(shown.find("Quicksave: Done."), std::string::npos) << shown;
  }
  game_mode = game_mode_combat;
  party.console_shown = 1;
  press(kit::key_f1 + 2);
  EXPECT_EQ(test_support::newest_log_line(), "Can't Quicksave during combat.");
}

TEST_F(Events, NumberKeysSelectByRosterPositionWhileExploring) {
  test_support::make_creature(0, 0);
  test_support::make_creature(2, 0);
  shop_buyer = -1;
  press(kit::key_0 + 2);  // the second usable member: slot 2
  EXPECT_EQ(shop_buyer, 2) << "its roster box picked it";
}

// A party member that walked out of sight is brought back by its number key: the view centres
// on it. One still well inside the window leaves the view where it is.
TEST_F(Events, ANumberKeyCentresTheViewOnAMemberOutOfSight) {
  set_rect(window_rect, 0, 0, 1024, 768);
  creature_record& c = test_support::make_creature(0, 0);
  const point at = c.body.position;
  struct place {
    const char* name;
    short_rect box;
    bool centres;
  };
  const place places[] = {
      {"off the right edge", corners(1100, 300, 1196, 428), true},
      {"in the 30-pixel margin", corners(1000, 300, 1096, 428), true},
      {"in the middle", corners(460, 300, 556, 428), false},
  };
  for (const place& p : places) {
    SCOPED_TRACE(p.name);
    set_view_center(at.x + 4096, at.y + 4096);
    c.body.screen_box = p.box;
    press(kit::key_0 + 1);
    EXPECT_EQ(view_center.x == at.x && view_center.y == at.y, p.centres);
  }
}

TEST_F(Events, CloseInPlayAsksOnceAndOnTheTitleScreenQuits) {
  quit_flag = 0;
  loop_active = 1;
  handle_quit_request();
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_EQ(confirm_dialog_mode, confirm_save_and_quit);
  handle_quit_request();  // the confirmation is open: no second one
  EXPECT_EQ(confirm_dialog_mode, confirm_save_and_quit);
  EXPECT_EQ(quit_flag, 0);
  press(kit::key_escape);  // Cancel: quit without saving
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(loop_active, 0);
  quit_flag = 0;
  loop_active = 1;
  game_mode = game_mode_combat;
  handle_quit_request();
  EXPECT_EQ(confirm_dialog_mode, confirm_quit_in_combat);
  press(kit::key_escape);  // cancelled: nothing
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(quit_flag, 0);
  handle_quit_request();
  press(kit::key_enter);  // confirmed
  EXPECT_EQ(quit_flag, 1);
  quit_flag = 0;
  game_mode = game_mode_title;
  ui_mode = ui_mode_idle;
  handle_quit_request();
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(loop_active, 0);
}

TEST_F(Events, ControlQOpensTheConfirmationInPlayAndQuitsOnTheTitleScreen) {
  quit_flag = 0;
  handle_window_event(key_event(6, kit::key_left_control));
  press(letter('q'));
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_EQ(confirm_dialog_mode, confirm_save_and_quit);
  EXPECT_EQ(quit_flag, 0);
  ui_mode = ui_mode_idle;
  game_mode = game_mode_title;
  press(letter('q'));
  EXPECT_EQ(quit_flag, 1);
  handle_window_event(key_event(7, kit::key_left_control));
}

TEST_F(Events, TitleScreenKeysSkipTheIntroAndNeverPressAButtonWithTheSameKey) {
  game_mode = game_mode_title;
  title_timer = 100;
  press(kit::key_f1);  // Instructions: skips the intro and opens the instructions
  EXPECT_EQ(title_timer, 512);
  EXPECT_EQ(ui_mode, 26);
  EXPECT_EQ(journal_state.view, journal_view_instructions);
  press(kit::key_space);  // button 110 matches no title button: the instructions stay
  EXPECT_EQ(ui_mode, 26);
}

TEST_F(Events, PollingReadsTabAndShiftOnlyInPlayWithoutAModalScreen) {
  poll_keyboard();
  EXPECT_EQ(whole_map_view, 0);
  EXPECT_EQ(show_creature_names, 0);
}

}  // namespace
