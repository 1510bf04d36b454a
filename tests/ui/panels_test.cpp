// The heads-up panels: roster boxes and bars, the button bar's state and clicks, the map
// panel, the minimap and its quest marks, and the whole play screen on both back ends.
#include "ui/hints.h"
#include "ui/screen_drawing.h"
#include "world/window_slots.h"
#include "ui/panels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/combat.h"
#include "rules/selection.h"
#include "support/scratch_folder.h"
#include "support/screen_pictures.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"
#include "support/world_fixtures.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "world/hint_state.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "ui/shop_screen.h"
#include "ui/windows.h"
#include "world/coordinates.h"
#include "world/equipment.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/mouseover.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

point fake_mouse{-100, -100};
point read_fake_mouse() { return fake_mouse; }

// No screen or dialog opened: the interface is idle and no window of kinds 20-39 is up.
bool nothing_opened() {
  if (ui_mode != ui_mode_idle) return false;
  for (int16_t kind = 20; kind <= 39; ++kind)
    if (window_kind_open(kind)) return false;
  return true;
}

class Panels : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    set_mouse_point_source(read_fake_mouse);
    fake_mouse = point{-100, -100};
    set_rect(window_rect, 0, 0, 1280, 800);
    game_area_rect = window_rect;
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    party.console_shown = 1;
    party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
    cursor_item.type = -1;
    init_window_slots();
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    cursor_item.type = -1;
    ui_mode = ui_mode_idle;
  }
  // Party member 0, a PC of role 0, as the button bar's creature.
  creature_record& bar_member() {
    creature_record& c = test_support::make_creature(0, 0, 0);
    update_button_bar();
    return c;
  }
  // Presses button b of the bar with the mouse.
  static void press_button(int16_t b, bool right = false) {
    click_button_bar(static_cast<int16_t>(button_rects[b].left + 3), static_cast<int16_t>(button_rects[b].top + 3), -1,
                     right);
  }
};

TEST(BarFill, AMaximumOfZeroOrLessDrawsAnEmptyBar) {
  struct bar_case {
    int16_t value, maximum, height;
  } cases[] = {{50, 100, 46}, {100, 100, 93}, {150, 100, 93}, {-5, 100, 0},
               {10, 0, 0},    {0, 0, 0},      {5, -3, 0},     {32767, 32767, 93}};
  for (const bar_case& c : cases)
    EXPECT_EQ(bar_fill_height(c.value, c.maximum), c.height) << c.value << "/" << c.maximum;
}

TEST_F(Panels, ARosterBoxWithNoMaximumDrawsWithoutDividing) {
  creature_record& c = test_support::make_creature(0, 0, 0);
  c.max_health = 0;
  c.max_vitality = 0;
  c.shown_health = 3;
  layout_hud_windows();
  fake_mouse = point{get_roster_box(0).left + 108, get_roster_box(0).top + 50};  // over the health bar
  draw_roster_box(0, get_roster_box(0));  // without a window nothing reaches the screen
  ASSERT_GE(mouseover_box.last_line, 0);
  EXPECT_EQ(std::string(mouseover_box.lines[0].text), "Health: " + std::to_string(c.health) + "/0")
      << "the hover line still reads";
}

TEST(AbilityIcons, TheTableHoldsItsNinetyOneCellsAndAnythingElseIsZero) {
  int used = 0;
  for (int16_t v : ability_icon_table) used += v != 0;
  EXPECT_EQ(used, 91);
  struct icon_case {
    int16_t ability, cell;
  } cases[] = {{5, 56},  {9, 18}, {128, 6}, {206, 88},  {277, 116}, {0, 0},
               {309, 0}, {-1, 0}, {310, 0}, {32767, 0}, {-32768, 0}};
  for (const icon_case& c : cases) EXPECT_EQ(ability_icon(c.ability), c.cell) << c.ability;
}

TEST_F(Panels, UpdateSetsIconsAndStatesForTheSelectedMember) {
  creature_record& c = test_support::make_creature(0, 0, 0);
  c.items[0] = test_support::make_item(0);
  c.default_attack = 1;  // missile, but no missile weapon: back to melee
  c.missile_mode = 1;
  update_button_bar();
  EXPECT_EQ(button_bar_char, 0);
  EXPECT_EQ(c.default_attack, 0);
  EXPECT_EQ(c.missile_mode, 0);
  const int16_t icons[button_count] = {15, 1, 2, 5, 12, 14, 13, 10, 10, 10, 10, 11, 11, 11, 11};
  for (int16_t b = 0; b < button_count; ++b) {
    EXPECT_EQ(button_icons[b], icons[b]) << "button " << b;
    EXPECT_EQ(button_states[b], 0) << "button " << b;
  }
  // Nobody standing: the bar acts for nobody.
  c.health = -1;
  update_button_bar();
  EXPECT_EQ(button_bar_char, -1);
}

TEST_F(Panels, AQuickSpellOfAnItemThatIsGoneIsClearedByTheNextUpdate) {
  creature_record& c = test_support::make_creature(0, 0, 0);
  c.quick_slots[1] = 31;  // the ability of the scarab in item slot 13, which is empty
  c.quick_slots[2] = 77;  // a damaged save's slot number
  update_button_bar();
  EXPECT_EQ(c.quick_slots[1], -1);
  EXPECT_EQ(button_icons[8], 10);
  EXPECT_EQ(button_icons[9], 10) << "shown empty";
}

TEST_F(Panels, TheBarsButtonsOpenTheirScreens) {
  // Each button's screen: its sub-mode, its window and two values of its state.
  struct button_case {
    int16_t button;
    int16_t mode, kind;
    const int16_t* first;
    int16_t first_value;
    const int16_t* second;
    int16_t second_value;
  } cases[] = {
      {2, ui_mode_choice, choice_window_kind, &choice_dialog_mode, choice_use_ability, &choice_dialog_value, 0},
      {3, ui_mode_inventory, inventory_window_kind, &inventory_shown_char, 0, &inventory_mode, inventory_ground},
      {4, 26, journal_window_kind, &journal_state.view, journal_view_quests, &journal_state.return_mode, ui_mode_idle},
      {5, 26, journal_window_kind, &journal_state.view, journal_view_instructions, &journal_state.return_mode,
       ui_mode_idle},
      {6, ui_mode_game_menu, game_menu_window_kind, &game_menu_variant, 0, &game_menu_variant, 0},
      {7, ui_mode_choice, choice_window_kind, &choice_dialog_mode, choice_quick_spell, &choice_dialog_value, 0},
      {10, ui_mode_choice, choice_window_kind, &choice_dialog_mode, choice_quick_spell, &choice_dialog_value, 3},
  };
  bar_member();
  for (const button_case& c : cases) {
    init_window_slots();
    ui_mode = ui_mode_idle;
    button_flash[c.button] = 0;
    press_button(c.button);
    EXPECT_EQ(ui_mode, c.mode) << "button " << c.button;
    EXPECT_TRUE(window_kind_open(c.kind)) << "button " << c.button;
    EXPECT_EQ(*c.first, c.first_value) << "button " << c.button;
    EXPECT_EQ(*c.second, c.second_value) << "button " << c.button;
    EXPECT_EQ(button_flash[c.button], 30) << c.button;
  }
  // With a screen open the bar does nothing.
  init_window_slots();
  ui_mode = 26;
  press_button(4);
  EXPECT_EQ(ui_mode, 26);
  EXPECT_FALSE(window_kind_open(journal_window_kind));
}

TEST_F(Panels, TheCombatButtonStartsCombat) {
  bar_member();
  click_button_bar(420, 30, -1, false);
  EXPECT_TRUE(is_combat());
  end_combat(true);
}

TEST_F(Panels, TheWeaponButtonsSetTheDefaultAttackOrSayWhatIsMissing) {
  creature_record& c = bar_member();
  press_button(0);
  EXPECT_EQ(test_support::newest_log_line(), "Weapon Mode: You need to equip a melee weapon.");
  c.items[11] = test_support::make_item(0);
  update_button_bar();
  press_button(1);
  EXPECT_EQ(c.default_attack, 1);
  EXPECT_EQ(c.missile_mode, 1);
  EXPECT_EQ(test_support::newest_log_line(), "Default attack is now missile weapon.");
}

TEST_F(Panels, RightClickingAQuickSpellChoosesItsAbility) {
  bar_member();
  press_button(8, true);
  EXPECT_EQ(ui_mode, ui_mode_choice);
  EXPECT_TRUE(window_kind_open(choice_window_kind));
  EXPECT_EQ(choice_dialog_mode, choice_quick_spell);
  EXPECT_EQ(choice_dialog_value, 1);
  close_choice_dialog();
  press_button(3, true);
  EXPECT_TRUE(nothing_opened()) << "only the quick spells have a right click";
}

TEST_F(Panels, FlashCountersRunDown) {
  button_flash[2] = 2;
  button_flash[5] = 0;
  tick_button_flash();
  EXPECT_EQ(button_flash[2], 1);
  tick_button_flash();
  tick_button_flash();
  EXPECT_EQ(button_flash[2], 0);
  EXPECT_EQ(button_flash[5], 0);
}

TEST_F(Panels, TheRosterAndMapHeadersToggleAndStartPlacing) {
  party.roster_panel[0] = 1;
  click_roster_window(20, 10);
  EXPECT_EQ(party.roster_panel[0], 0);
  click_roster_window(60, 10);
  EXPECT_EQ(ui_mode, ui_mode_place_roster_panel);
  // Too long for the log: it goes to the floating message box.
  EXPECT_STREQ(terrain_string, "Move Roster Window: Select where you would like to place the roster window.");
  click_roster_window(60, 10);
  EXPECT_EQ(test_support::newest_log_line(), "Move Roster Window: Finish what you're doing first.");

  ui_mode = ui_mode_idle;
  dismiss_terrain_string();
  party.map_panel[0] = 0;
  click_map_window_frame(15, 10);
  EXPECT_EQ(party.map_panel[0], 1);
  click_map_window_frame(150, 10);
  EXPECT_EQ(ui_mode, ui_mode_place_map_panel);
  EXPECT_EQ(test_support::newest_log_line(), "Move Map Window: Select where you would like to place the map window.");
}

TEST_F(Panels, ARosterBoxClickGivesTheHeldItemOrPicksTheMember) {
  test_support::make_creature(0, 0, 0);
  creature_record& second = test_support::make_creature(1, 0, 1);
  cursor_item = test_support::make_item(0);
  click_roster_box(60, 50, 1, -1);
  EXPECT_EQ(cursor_item.type, -1);
  bool carried = false;
  for (const item_record& item : second.items) carried |= item.type == 0;
  EXPECT_TRUE(carried);

  second.inactive = 1;
  click_roster_box(60, 50, 1, -1);
  EXPECT_EQ(second.inactive, 0);
  EXPECT_EQ(shop_buyer, 1) << "picked for the screens that follow the roster";

  click_roster_box(20, 80, 1, -1);  // the inventory icon
  EXPECT_EQ(ui_mode, ui_mode_inventory);
  EXPECT_TRUE(window_kind_open(inventory_window_kind));
  EXPECT_EQ(inventory_shown_char, 1);
  EXPECT_EQ(inventory_mode, inventory_ground);
}

TEST_F(Panels, QuestMarkRowsAreReadAndBadOnesRefused) {
  std::string text =
      "# quest state zone layer x y\n"
      "\n"
      "0 2 1 0 70 56\n"
      "1 2 0 0 126\n"
      "2 2 0 0 1 64 9\n"
      "3 2 0 0 1 x\n"
      "300 2 0 0 1 1\n"
      "4 2 0 2 1 1\n"
      "5 2 0 0 128 1\n"
      "  6 3 3 1 24 40  \r\n";
  text += std::string("7 2 0 0 5\0x 1\n", 14);  // a NUL byte inside a number
  EXPECT_EQ(read_quest_mark_rows(text), 2);
  EXPECT_EQ(quest_mark_table[0].quest, 0);
  EXPECT_EQ(quest_mark_table[0].x, 70);
  EXPECT_EQ(quest_mark_table[1].quest, 6);
  EXPECT_EQ(quest_mark_table[1].layer, 1);
  EXPECT_EQ(quest_mark_table[2].quest, -1);
  const std::vector<std::string> want = {
      "Error: quest mark line 4 needs six whole numbers: quest state zone layer x y.",
      "Error: quest mark line 5 needs six whole numbers: quest state zone layer x y.",
      "Error: quest mark line 6 needs six whole numbers: quest state zone layer x y.",
      "Error: quest mark line 7 has a number out of range.",
      "Error: quest mark line 8 has a number out of range.",
      "Error: quest mark line 9 has a number out of range.",
      "Error: quest mark line 11 needs six whole numbers: quest state zone layer x y.",
  };
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(test_support::newest_log_line(static_cast<int>(want.size() - 1 - k)), want[k]);
    EXPECT_EQ(test_support::newest_log_kind(static_cast<int>(want.size() - 1 - k)), log_kind_red);
  }
}

// Rows end at a line feed (the last may lack one) and any C white space parts the numbers.
TEST_F(Panels, QuestMarkRowsArePartedAsTheFileLaysThemOut) {
  const struct {
    std::string text;
    int16_t kept;
    std::string newest;  // the newest log line after reading, or "" for none
  } cases[] = {
      {"1 2 0 0 5 6", 1, ""},
      {"\v1\f2\t0 0 5\r6\n", 1, ""},
      {"\n\n1 2 0 0 5 6 7\n", 0, "Error: quest mark line 3 needs six whole numbers: quest state zone layer x y."},
      {"1 2 0 0 5 6\n\n\n2 2 0 0", 1, "Error: quest mark line 4 needs six whole numbers: quest state zone layer x y."},
      {"1 2 0 0 5 +6\n-1 2 0 0 5 6", 1, "Error: quest mark line 2 has a number out of range."},
  };
  for (const auto& c : cases) {
    add_log_line("-", log_kind_normal);
    EXPECT_EQ(read_quest_mark_rows(c.text), c.kept) << c.text;
    EXPECT_EQ(test_support::newest_log_line(0), c.newest.empty() ? "-" : c.newest) << c.text;
  }
}

// The file is read a piece at a time: a row cut by a piece's end, and rows after several pieces
// of comments, are read as the rows they are.
TEST_F(Panels, AQuestMarkFileLongerThanOnePieceIsReadWhole) {
  test_support::scratch_folder folder;
  std::filesystem::create_directories(folder.file("Scripts"));
  std::string text;
  while (text.size() < 4096 - 6) text += "# padding to the end of the first piece\n";
  text.resize(4096 - 6);
  text += "\n3 1 2 0 10 20\n";  // its row starts 5 bytes before the first piece ends
  while (text.size() < 3 * 4096) text += "# more padding\n";
  text += "4 2 1 1 30 40\n";
  std::ofstream(std::filesystem::path(folder.file("Scripts")) / "dv2questmarks.txt", std::ios::binary) << text;
  data_folder = folder.path() + "/";
  ASSERT_EQ(load_quest_mark_table(), 2);
  EXPECT_EQ(quest_mark_table[0].quest, 3);
  EXPECT_EQ(quest_mark_table[0].y, 20);
  EXPECT_EQ(quest_mark_table[1].quest, 4);
  EXPECT_EQ(quest_mark_table[1].y, 40);
  data_folder.clear();
}

TEST_F(Panels, TheDemoDefinesItsQuestMarks) {
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  const int16_t before = log_next_line;
  EXPECT_GE(load_quest_mark_table(), 4);
  EXPECT_EQ(log_next_line, before) << test_support::newest_log_line();
  data_folder = "/nonexistent/";
  EXPECT_EQ(load_quest_mark_table(), 0) << "no file: no marks and no complaint";
  EXPECT_EQ(log_next_line, before);
  data_folder.clear();
}

TEST_F(Panels, AMinimapClickMovesTheViewOnlyNearExploredGround) {
  set_view_center(64 * 256, 64 * 256);
  view_center_tile = point{64, 64};  // as the frame drawing keeps it
  std::memset(explored_tiles, 0, sizeof explored_tiles);
  const point before = view_center;
  click_minimap(11 + 4 * 40, 4 * 40);  // tile (72, 72)
  EXPECT_EQ(view_center.x, before.x) << "nothing explored near it";
  explored_tiles[80][64] = 1;  // 8 tiles off on each axis
  click_minimap(11 + 4 * 40, 4 * 40);
  EXPECT_EQ(view_center.x, 72 * 256);
  EXPECT_EQ(view_center.y, 72 * 256);
}

// What the button bar draws on its weapon buttons: the glyphs of any text, and the places of
// the pictures drawn over the buttons' faces (all but the bar's own panel and faces).
std::vector<short_rect> bar_glyphs, bar_pictures;
const kit::picture* bar_font = nullptr;
void watch_bar(const drawn_piece& p) {
  if (p.pict == bar_font)
    bar_glyphs.push_back(p.dest);
  else if (p.pict != nullptr && p.pict != interface_picture(132) && p.pict != interface_picture(128) &&
           p.pict != interface_picture(133))
    bar_pictures.push_back(p.dest);
}

// With the shop open (or not), the bar's weapon buttons show the weapon above the button's label
// and nothing written over it: no sale price (a player saw "18" stand on the Attack label).
TEST(ButtonBarDrawing, TheWeaponsStandAboveTheLabelsWithNoPriceOnThem) {
  test_support::map_canvas canvas(1280, 800);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  init_button_bar();
  game_mode = game_mode_exploring;
  creature_record& c = test_support::make_creature(0, 1, 0);
  item_record sword;
  construct_item_record(sword);
  init_item_of_type(sword, 2, 0, 0);
  item_record out;
  ASSERT_TRUE(equip_char_item(c, sword, out, -1));
  ASSERT_GT(get_item_sell_price(c.items[0]), 0) << "a sword the shop would pay for";
  bar_font = font_picture.get();
  for (const int16_t mode : {ui_mode_idle, int16_t{27}}) {
    ui_mode = mode;
    select_party(0);
    update_button_bar();
    bar_glyphs.clear();
    bar_pictures.clear();
    set_draw_piece_watcher(watch_bar);
    draw_button_bar(183, 700);
    set_draw_piece_watcher(nullptr);
    short_rect attack = button_rects[0];
    offset_rect(attack, 183, 700);
    for (const short_rect& g : bar_glyphs)
      EXPECT_FALSE(rects_overlap(g, attack)) << "text on the Attack button, ui mode " << mode;
    // The face's label takes its lowest 18 pixels.
    short_rect label = attack;
    label.top = static_cast<int16_t>(attack.bottom - 18);
    int over_attack = 0;
    for (const short_rect& p : bar_pictures)
      if (rects_overlap(p, attack)) {
        ++over_attack;
        EXPECT_FALSE(rects_overlap(p, label)) << "the weapon hides the label";
      }
    EXPECT_EQ(over_attack, 1) << "the sword's icon";
  }
  ui_mode = ui_mode_idle;
}

// The play screen of the demo's start zone with four members, the panels, the log, a quest
// mark, a tutorial hint and the mouseover box of a health bar, drawn by each back end.
std::vector<uint8_t> draw_play_screen(int kind, const std::string& png) {
  constexpr int width = 1280, height = 800;
  test_support::map_canvas canvas(width, height, kind);
  EXPECT_TRUE(canvas.ready()) << canvas.error();
  if (!canvas.ready()) return {};
  EXPECT_TRUE(canvas.use_demo_data());
  EXPECT_TRUE(load_campaign_header());
  EXPECT_TRUE(load_campaign_zone(0));
  party.current_zone = 0;
  party.current_layer = 0;
  canvas.explore_all(true);
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y)
      if (x > 100) explored_tiles[x][y] = 0;  // the east end not yet walked
  rebuild_light_map();
  canvas.centre_on_tile(64, 64);
  set_mouse_point_source(read_fake_mouse);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  for (int16_t s = 0; s < 4; ++s) {
    creature_record& c = test_support::place_creature(s, (62 + s) * 256, 64 * 256, 0, 40);
    c.role = s;
    c.shown_health = static_cast<int16_t>(c.max_health * (4 - s) / 4);
    c.shown_vitality = c.max_vitality;
  }
  creatures[1].unspent_points = 1;
  party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
  party.map_panel[0] = 1, party.map_panel[1] = 980, party.map_panel[2] = 20;
  party.console_shown = 1;
  party.quest_states[1] = 2;
  read_quest_mark_rows("1 2 0 0 80 60\n");
  for (const char* line : {"Welcome to the Mill Road.", "Osk the miller waits at the mill.", "A rat!"})
    add_log_line(line, log_kind_normal);
  add_log_line("Move Roster Window: Finish what you're doing first.", log_kind_red);
  // A tutorial hint, and the mouse resting on the first box's health bar: its mouseover box.
  clear_hints();
  assert_hint(2, nullptr, true);
  EXPECT_TRUE(first_hint_box_shown());
  fake_mouse = point{20 + 109, 20 + 25 + 50};
  build_draw_list();
  draw_screen();
  std::vector<uint8_t> shot = canvas.read_all();
  EXPECT_TRUE(canvas.save_png(png));
  set_mouse_point_source(nullptr);
  read_quest_mark_rows("");
  return shot;
}

// A quest mark shows where the quest leads before the party has been there: Osk sends the hero to
// the cellar door from the yard gate, and the minimap marks the door at once, though the hero has
// seen nothing of the yard beyond the gate.
TEST(PlayScreen, AQuestMarkShowsOnGroundNotYetExplored) {
  // Tall enough for the usual minimap, whose span reaches from the gate to the door.
  constexpr int width = 640, height = 720, x = 100, y = 100;
  constexpr int16_t old_mill = 1, rats_quest = 1;
  constexpr int32_t door_x = 70, door_y = 56;  // the demo's quest mark of the rats quest, stage 2
  test_support::map_canvas canvas(width, height);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  ASSERT_TRUE(load_campaign_header());
  ASSERT_TRUE(load_campaign_zone(old_mill));
  ASSERT_GT(load_quest_mark_table(), 0);
  party.current_zone = old_mill;
  party.current_layer = 0;
  std::memset(explored_tiles, 0, sizeof explored_tiles);
  for (int i = 60; i <= 68; ++i)
    for (int j = 72; j <= 80; ++j) explored_tiles[i][j] = 1;  // round the yard gate only
  canvas.centre_on_tile(64, 76);
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  test_support::place_creature(0, 64 * 256, 76 * 256, 0, 40);
  const auto draw = [&](int16_t state) {
    party.quest_states[rats_quest] = state;
    canvas.clear();
    draw_minimap(x, y);
    return canvas.read_all();
  };
  const std::vector<uint8_t> without = draw(0), with = draw(2);
  EXPECT_TRUE(canvas.save_png(std::string(DRUVEL_BINARY_DIR) + "/test_pictures/minimap_quest_mark_unexplored.png"));
  const int32_t cx = view_center_tile.x, cy = view_center_tile.y;
  const int left = x + 139 - 4 * cx + 4 * door_x - 4, top = y + 128 - 4 * cy + 4 * door_y - 4;
  int changed = 0;
  for (int py = top; py < top + 12; ++py)
    for (int px = left; px < left + 12; ++px) {
      const size_t at = (static_cast<size_t>(py) * width + px) * 4;
      changed += std::memcmp(&without[at], &with[at], 3) != 0;
    }
  EXPECT_GT(changed, 20) << "no quest mark on the cellar door's tile (" << door_x << ", " << door_y << ")";
  read_quest_mark_rows("");
  party.quest_states[rats_quest] = 0;
}

// The demo's Mill Road on the canvas, every tile explored and in sight, its surface the current
// layer.
::testing::AssertionResult show_mill_road(test_support::map_canvas& canvas) {
  if (!canvas.ready()) return ::testing::AssertionFailure() << canvas.error();
  if (!canvas.use_demo_data() || !load_campaign_header() || !load_campaign_zone(0))
    return ::testing::AssertionFailure() << "the demo's Mill Road could not be read";
  party.current_zone = 0;
  party.current_layer = 0;
  canvas.explore_all(true);
  return ::testing::AssertionSuccess();
}

// The pixels of a shot `width` pixels wide, inside r, that show a magenta ground whole or dimmed
// (red and blue alike, no green).
int magenta_pixels(const std::vector<uint8_t>& shot, int width, const short_rect& r) {
  int n = 0;
  for (int py = r.top; py < r.bottom; ++py)
    for (int px = r.left; px < r.right; ++px) {
      const uint8_t* p = &shot[(static_cast<size_t>(py) * width + px) * 4];
      n += p[0] > 24 && p[1] < 12 && std::abs(p[0] - p[2]) < 24;
    }
  return n;
}

// The minimap stands over the map: nothing of what lies under the panel shows through it, and
// no tile square is drawn over its frame. Drawn over a magenta ground with the whole zone
// explored and the view in a corner, so that the shown tiles run to the panel's edges.
TEST(PlayScreen, TheMinimapStandsCleanlyOverTheMap) {
  constexpr int width = 640, height = 480, x = 100, y = 100;
  for (const int kind : test_support::both_renderers) {
    test_support::map_canvas canvas(width, height, kind);
    ASSERT_TRUE(show_mill_road(canvas));
    canvas.centre_on_tile(64, 64);
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    // The party stands off the panel: over it the panel is see-through by design.
    test_support::place_creature(0, 20 * 256, 100 * 256, 0, 40);
    // The usual panel, and the small one of a short screen.
    const short_rect drawn_area = game_area_rect;
    for (const int16_t area_height : {int16_t{800}, int16_t{600}}) {
      set_rect(game_area_rect, 0, 0, 1024, area_height);
      const int16_t w = minimap_is_small() ? 147 : 279, h = minimap_is_small() ? 135 : 263;
      canvas.clear();
      fill_rect(sized(0, 0, width, height), 31, 0, 31, 1.0f);
      draw_minimap(x, y);
      const std::vector<uint8_t> shot = canvas.read_all();
      EXPECT_TRUE(canvas.save_png(std::string(DRUVEL_BINARY_DIR) + "/test_pictures/minimap_over_magenta_" +
                                  test_support::renderer_name(kind) + "_" + std::to_string(area_height) + ".png"));
      EXPECT_EQ(magenta_pixels(shot, width,
                               short_rect{int16_t(y + 10), int16_t(x + 18), int16_t(y + h - 10), int16_t(x + w - 16)}),
                0)
          << test_support::renderer_name(kind) << " " << area_height;
    }
    game_area_rect = drawn_area;
  }
}

// Where the minimap's box lies over the party, a door, an exit, a special rectangle or a named
// place, the player must see it and reach it through the panel: the minimap is drawn
// see-through (the magenta ground under it shows) and a click there goes on to the map. Over
// plain ground it stays opaque and takes the click. At every screen size the game allows, with
// the panels where a new game puts them.
TEST(PlayScreen, TheMinimapIsSeeThroughAndLetsClicksPassOverTheWaysAndTheParty) {
  struct screen_size {
    int width, height;
  };
  for (const screen_size z :
       {screen_size{1024, 600}, screen_size{1280, 800}, screen_size{1366, 768}, screen_size{1920, 1080}}) {
    SCOPED_TRACE(testing::Message() << z.width << " x " << z.height);
    test_support::map_canvas canvas(z.width, z.height);
    ASSERT_TRUE(show_mill_road(canvas));
    init_window_slots();
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    whole_map_view = 0;
    cutscene_running = 0;
    party.roster_panel[0] = 1, party.roster_panel[1] = 20, party.roster_panel[2] = 20;
    party.map_panel[0] = 1, party.map_panel[1] = static_cast<int16_t>(z.width - 299), party.map_panel[2] = 20;
    zone_map& m = current_zone_record.maps[0];
    const zone_map kept = m;
    struct way_case {
      const char* what;
      bool see_through;
      void (*put)(zone_map& m, point world, point tile);
    };
    const way_case cases[] = {
        {"plain ground", false, [](zone_map&, point, point) {}},
        {"a party member", true,
         [](zone_map&, point world, point) { move_map_body_to(creatures[0].body, world.x - 32, world.y - 32); }},
        {"a door", true,
         [](zone_map&, point world, point) { init_object_of_type(map_objects[0], 1, world.x, world.y, 0, "", 0); }},
        {"an exit", true,
         [](zone_map& m, point, point t) {
           m.exit_rects[0] = int_rect{t.y, t.x, t.y, t.x};
         }},
        {"a special rectangle", true,
         [](zone_map& m, point, point t) {
           m.special_rects[0] = int_rect{t.y - 1, t.x - 1, t.y + 1, t.x + 1};
           m.special_codes[0] = 110;
         }},
        {"a named place", true, [](zone_map& m, point, point t) { m.place_locs[0] = t; }},
    };
    for (const way_case& c : cases) {
      SCOPED_TRACE(c.what);
      m = kept;
      reset_object(map_objects[0]);
      canvas.centre_on_tile(30, 64);
      test_support::place_creature(0, 30 * 256, 64 * 256, 0, 40);
      layout_hud_windows();
      const short_rect box = get_window_rect(11);
      ASSERT_GT(rect_width(box), 0);
      const point at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
      const point world = screen_to_world(at.x, at.y);
      c.put(m, world, world_to_tile(world.x, world.y));
      canvas.clear();
      fill_rect(sized(0, 0, z.width, z.height), 31, 0, 31, 1.0f);
      draw_minimap(box.left, box.top);
      const std::vector<uint8_t> shot = canvas.read_all();
      const int ground = magenta_pixels(
          shot, z.width,
          short_rect{int16_t(box.top + 12), int16_t(box.left + 20), int16_t(box.bottom - 12), int16_t(box.right - 16)});
      if (c.see_through) {
        EXPECT_GT(ground, rect_width(box) * rect_height(box) / 4) << "the ground under the panel shows";
      } else
        EXPECT_EQ(ground, 0) << "nothing under the panel shows";
      const point view = view_center;
      EXPECT_EQ(click_windows(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), 0), !c.see_through)
          << "the minimap takes the click only over plain ground";
      EXPECT_EQ(view_center.x == view.x && view_center.y == view.y, c.see_through);
    }
    m = kept;
    reset_object(map_objects[0]);
  }
  test_support::reset_world();
}

// On a short screen the minimap is a quarter of its usual size at the right end of its header,
// at the same scale: a click on a tile of it centres the view on that tile, as on the usual one.
TEST(PlayScreen, AShortScreensSmallMinimapCentresTheViewOnTheTileClicked) {
  test_support::reset_world();
  set_rect(window_rect, 0, 0, 1024, 600);
  game_area_rect = window_rect;
  init_window_slots();
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  whole_map_view = 0;
  test_support::place_creature(0, 64 * 256, 64 * 256, 0, 40);
  party.map_panel[0] = 1, party.map_panel[1] = 900, party.map_panel[2] = 20;
  layout_hud_windows();
  ASSERT_TRUE(minimap_is_small());
  const short_rect header = get_window_rect(10), mini = get_window_rect(11);
  EXPECT_EQ(rect_width(mini), 147);
  EXPECT_EQ(rect_height(mini), 135);
  EXPECT_EQ(mini.right, header.right) << "the small minimap hangs at its header's right end";
  EXPECT_EQ(mini.top, header.bottom);
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) mark_tile_explored(x, y);
  struct click_case {
    int16_t area_height, dx, dy;  // tiles from the view centre
  };
  for (const click_case c : {click_case{600, 5, -3}, click_case{600, -10, 8}, click_case{800, 5, -3}}) {
    set_rect(window_rect, 0, 0, 1024, c.area_height);
    game_area_rect = window_rect;
    layout_hud_windows();
    set_view_center(64 * 256, 64 * 256);
    view_center_tile = point{64, 64};
    const int16_t centre_x = minimap_is_small() ? 72 : 139, centre_y = minimap_is_small() ? 64 : 128;
    click_minimap(static_cast<int16_t>(centre_x + 4 * c.dx + 1), static_cast<int16_t>(centre_y + 4 * c.dy + 1));
    EXPECT_EQ(view_center.x / 256, 64 + c.dx) << c.area_height;
    EXPECT_EQ(view_center.y / 256, 64 + c.dy) << c.area_height;
  }
  test_support::reset_world();
}

TEST(PlayScreen, MapPanelsLogHintAndMouseoverLookAlikeOnBothBackEnds) {
  constexpr int width = 1280, height = 800;
  std::vector<uint8_t> shots[2];
  for (int k = 0; k < 2; ++k) {
    const int kind = test_support::both_renderers[k];
    shots[k] = draw_play_screen(kind, std::string(DRUVEL_BINARY_DIR) + "/play_screen_" +
                                          (kind == kit::renderer_opengl ? "opengl" : "2d") + ".png");
    ASSERT_EQ(shots[k].size(), static_cast<size_t>(width) * height * 4);
    // The button bar's panel and the roster boxes are drawn.
    auto inked = [&](int left, int top, int right, int bottom) {
      int n = 0;
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
          const size_t i = (static_cast<size_t>(y) * width + x) * 4;
          n += shots[k][i] + shots[k][i + 1] + shots[k][i + 2] > 40;
        }
      return n * 100 / ((right - left) * (bottom - top));
    };
    EXPECT_GT(inked(183, 710, 1097, 790), 80) << "the button bar, " << test_support::renderer_name(kind);
    EXPECT_GT(inked(20, 45, 154, 449), 80) << "four roster boxes, " << test_support::renderer_name(kind);
  }
  const int mismatches = test_support::write_mismatch_picture(std::string(DRUVEL_BINARY_DIR) + "/play_screen_diff.png",
                                                              shots[0], shots[1], width, height, 8);
  EXPECT_LT(mismatches, width * height / 1000) << "pixels off by more than 8 with no close neighbour";
}

}  // namespace
