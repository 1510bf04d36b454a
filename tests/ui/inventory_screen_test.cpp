// The inventory, forge and sell screen on the demo data: opening and closing through the event
// callback, equipping, moving, splitting, merging, dropping, picking up and selling, the junk
// bag and the forge; a thousand random clicks that must neither lose nor make an item; and the
// screen drawn on both back ends.
#include "world/notices.h"
#include "ui/inventory_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "render/effect_drawing.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/groups.h"
#include "rules/selling.h"
#include "support/screen_pictures.h"
#include "support/demo_world.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/mouse_events.h"
#include "support/renderer_kinds.h"
#include "support/world_fixtures.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "world/hint_state.h"
#include "ui/mouse.h"
#include "world/game_window.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/talk_screen.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/map_body.h"
#include "world/mouseover.h"
#include "world/utilities.h"
#include "world/window_slots.h"

namespace {

// Demo item types.
constexpr int16_t coins = 0, short_sword = 1, broadsword = 2, arrows = 5, jerkin = 7, chain_shirt = 8, shield = 9,
                  scarab = 13, cudgel = 80, runestone = 525;
constexpr int32_t party_x = 4096, party_y = 4096;

kit::window_event key_event(int32_t type, int32_t code) {
  kit::window_event e;
  e.type = type;
  e.kit_key_code = code;
  return e;
}
void press(int32_t code) {
  handle_window_event(key_event(6, code));
  handle_window_event(key_event(7, code));
}
void hold(uint32_t vk, bool down) { key_state_table[vk] = down ? kit::key_state_held : 0; }

point centre(const short_rect& r) { return rect_center(r); }

// A click inside rectangle r of the window.
void click_at(const short_rect& r) {
  const point p = centre(r);
  click_inventory_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1, false);
}
void click_place(int16_t slot) { click_at(item_place_rects[slot]); }
void click_cell(int16_t cell) { click_at(ground_cell_rects[cell]); }
short_rect rect(int l, int t, int r, int b) {
  short_rect x;
  set_rect(x, static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
  return x;
}
const short_rect portrait_spot = rect(180, 200, 200, 210);  // inside the picture, on no slot
const short_rect junk_button = rect(484, 514, 617, 536);
const short_rect combine_button = rect(585, 366, 635, 384);
const short_rect down_arrow = rect(433, 497, 452, 515);

class InventoryScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(2));
    set_default_keys(settings);
    init_window_slots();
    layout_play_screen();
    window_rect = rect(0, 0, 1024, 768);
    game_area_rect = window_rect;
    rebuild_party_group();
    for (int16_t n = 0; n < 2; ++n) {
      creature_record& c = creatures[n];
      move_map_body_to(c.body, party_x + 200 * n, party_y);
      for (item_record& item : c.items) construct_item_record(item);
      c.stats[0] = c.stats[1] = c.stats[2] = c.stats[3] = 10;
    }
    party.coins = 100;
  }
  void TearDown() override {
    hold(kit::vk_shift, false);
    hold(kit::vk_control, false);
    construct_item_record(cursor_item);
    test_support::unload_demo_world();
  }
  // The world started afresh on a canvas that draws with the demo's pictures (a canvas starts
  // the world afresh when it opens).
  void draw_on(test_support::map_canvas& canvas) {
    ASSERT_TRUE(canvas.ready()) << canvas.error();
    SetUp();
    ASSERT_TRUE(canvas.use_demo_data());
    window_rect = rect(0, 0, 1024, 768);
    game_area_rect = window_rect;
  }
  static creature_record& pc() { return creatures[0]; }
  static void give(int16_t slot, int16_t type, int16_t amount = 0) {
    pc().items[slot] = test_support::make_item(type, amount);
  }
  static void open(int16_t mode = inventory_ground, int16_t sell = 0) {
    open_inventory_screen(0, party_x, party_y, mode, sell, sell ? 0 : -1);
  }
  static int16_t floor_count(int16_t type) {
    int16_t n = 0;
    for (const item_record& item : floor_items) n += item.type == type;
    return n;
  }
};

TEST_F(InventoryScreen, OpensForAUsableCreatureAndClosesOnEscapeOnlyWithAnEmptyCursor) {
  open();
  EXPECT_EQ(ui_mode, ui_mode_inventory);
  EXPECT_TRUE(window_kind_open(inventory_window_kind));
  EXPECT_EQ(inventory_shown_char, 0);
  EXPECT_STREQ(inventory_help_line,
               "To see another character's inventory, select his or her portrait. Click the star by an item to use "
               "it. Shift-click a stack of items to split it up.");

  cursor_item = test_support::make_item(short_sword);
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_inventory) << "the cursor holds an item";
  EXPECT_STREQ(inventory_help_line, "Put down the item before leaving the inventory screen.");
  construct_item_record(cursor_item);
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(inventory_window_kind));

  // Nobody opens it for a creature that cannot act, or over another screen.
  ui_mode = 26;
  open();
  EXPECT_EQ(ui_mode, 26);
  ui_mode = ui_mode_idle;
  pc().health = -5;
  open();
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(InventoryScreen, EquipUnequipAndMoveBetweenPlaces) {
  give(20, short_sword);
  give(21, chain_shirt);
  open();
  click_place(20);
  EXPECT_EQ(cursor_item.type, short_sword);
  EXPECT_EQ(pc().items[20].type, -1);
  EXPECT_STREQ(inventory_help_line,
               "Select On Ground area to drop item. Select character picture to equip item. Select Pack area to "
               "put item away.");
  click_at(portrait_spot);
  EXPECT_EQ(pc().items[0].type, short_sword) << "equipped as the melee weapon";
  EXPECT_EQ(cursor_item.type, -1);

  // Unequip into an empty pack place, then swap it with the shirt.
  click_place(0);
  EXPECT_EQ(cursor_item.type, short_sword);
  click_place(30);
  EXPECT_EQ(pc().items[30].type, short_sword);
  click_place(21);
  click_place(30);
  EXPECT_EQ(pc().items[30].type, chain_shirt);
  EXPECT_EQ(cursor_item.type, short_sword) << "swapped";
  click_place(21);
  EXPECT_EQ(pc().items[21].type, short_sword);
  EXPECT_EQ(cursor_item.type, -1);
}

TEST_F(InventoryScreen, EquipRefusalsLeaveTheItemOnTheCursor) {
  struct refusal_case {
    const char* what;
    int16_t worn_slot, worn, held;
    const char* line;
  } cases[] = {
      {"two-handed with a shield", 3, shield, 3, "You can't equip a two-handed weapon when you are using a shield."},
      {"shield with two hands full", 0, 3, shield, "You can't equip a shield when you are using a two-handed weapon."},
      {"a scarab", -1, -1, scarab, "Place scarabs into the scarab slots to equip them."},
  };
  open();
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (item_record& item : pc().items) construct_item_record(item);
    if (c.worn_slot >= 0) give(c.worn_slot, c.worn);
    cursor_item = test_support::make_item(c.held);
    click_at(portrait_spot);
    EXPECT_STREQ(inventory_help_line, c.line);
    EXPECT_EQ(cursor_item.type, c.held);
  }
  construct_item_record(cursor_item);
}

TEST_F(InventoryScreen, StacksMergeWithoutPassingTheLargestAmountAndShiftOpensTheSplit) {
  give(20, arrows, 7);
  open();
  cursor_item = test_support::make_item(arrows, 5);
  click_place(20);
  EXPECT_EQ(pc().items[20].amount, 12);
  EXPECT_EQ(cursor_item.type, -1);

  // A stack near the limit takes what fits; the rest stays on the cursor.
  pc().items[20].amount = max_stack_amount - 2;
  cursor_item = test_support::make_item(arrows, 5);
  click_place(20);
  EXPECT_EQ(pc().items[20].amount, max_stack_amount);
  EXPECT_EQ(cursor_item.type, arrows);
  EXPECT_EQ(cursor_item.amount, 3);
  construct_item_record(cursor_item);

  pc().items[20].amount = 9;
  hold(kit::vk_shift, true);
  click_place(20);
  hold(kit::vk_shift, false);
  // The count dialog opens over the screen for slot 20 and gives the screen back on closing.
  EXPECT_EQ(ui_mode, ui_mode_text_entry);
  EXPECT_TRUE(window_kind_open(text_entry_window_kind));
  EXPECT_EQ(text_entry_mode, text_entry_pick_up_count);
  EXPECT_EQ(text_entry_slot, 20);
  EXPECT_EQ(dialog_return_mode, ui_mode_inventory);
  EXPECT_EQ(pc().items[20].amount, 9) << "the dialog splits; the click alone moves nothing";
  EXPECT_EQ(cursor_item.type, -1);
}

TEST_F(InventoryScreen, DropAndPickUpThroughTheGrid) {
  give(20, broadsword);
  open();
  click_place(20);
  click_cell(4);
  EXPECT_EQ(cursor_item.type, -1);
  EXPECT_STREQ(inventory_help_line, "You put the item on the ground.");
  EXPECT_EQ(floor_count(broadsword), 1);
  ASSERT_GE(inventory_ground_list[0], 0) << "the dropped item is listed";

  // The key of the first ground cell (command 35), through the event callback, picks it up again
  // into the pack.
  int32_t key = -1;
  for (int32_t code = 0; code < 1024 && key < 0; ++code)
    if (command_key_pressed(code, 35)) key = code;
  ASSERT_GE(key, 0);
  press(key);
  EXPECT_EQ(floor_count(broadsword), 0);
  EXPECT_EQ(pc().items[20].type, broadsword);
  EXPECT_EQ(inventory_ground_list[0], -1);

  // Coins on the ground go to the purse.
  ASSERT_TRUE(create_floor_item(coins, party_x + 50, party_y + 50, 0, 40, 0));
  list_inventory_ground_items();
  click_cell(0);
  EXPECT_EQ(party.coins, 140);
  EXPECT_EQ(floor_count(coins), 0);
}

TEST_F(InventoryScreen, FifteenCellsShowNoArrowsAndSixteenScroll) {
  for (int i = 0; i < 16; ++i)
    ASSERT_TRUE(create_floor_item(arrows, party_x + 30 * (i % 4), party_y + 30 * (i / 4), 0, 1, 0));
  open();
  ASSERT_EQ(inventory_ground_list[15] >= 0, true);
  click_at(down_arrow);
  EXPECT_EQ(inventory_scroll, 1);
  // Scrolled one row pair, entry 15 is cell 5; cell 14 (entry 24) is empty and does nothing.
  click_cell(14);
  EXPECT_EQ(pc().items[20].type, -1);
  click_cell(5);
  EXPECT_EQ(pc().items[20].type, arrows);
  EXPECT_EQ(inventory_scroll, 1) << "fifteen entries left: the scroll stays";
  for (int i = 0; i < 5; ++i) click_cell(0);
  EXPECT_EQ(inventory_scroll, 0) << "ten left: back to the top";
}

TEST_F(InventoryScreen, TheJunkBagIgnoresEmptyEntriesAndAFullBagLeavesTheItemOnTheGround) {
  open();
  click_at(junk_button);
  EXPECT_EQ(inventory_junk_bag_shown, 1);
  click_cell(3);
  EXPECT_EQ(cursor_item.type, -1) << "an empty entry is not taken";

  // Fill the bag; a Control-click on a ground item then keeps it on the ground.
  for (int i = 0; i < junk_bag_size; ++i) ASSERT_TRUE(add_to_junk_bag(test_support::make_item(jerkin)));
  click_at(junk_button);
  EXPECT_EQ(inventory_junk_bag_shown, 0);
  ASSERT_TRUE(create_floor_item(broadsword, party_x + 40, party_y, 0, 0, 0));
  list_inventory_ground_items();
  hold(kit::vk_control, true);
  click_cell(0);
  hold(kit::vk_control, false);
  EXPECT_STREQ(inventory_help_line, "Your junk bag is full.");
  EXPECT_EQ(floor_count(broadsword), 1);
  EXPECT_GE(inventory_ground_list[0], 0);

  // A pack item Control-clicked into the full bag stays in the pack.
  give(22, chain_shirt);
  hold(kit::vk_control, true);
  click_place(22);
  hold(kit::vk_control, false);
  EXPECT_EQ(pc().items[22].type, chain_shirt);
}

TEST_F(InventoryScreen, SellModeMarksAndSellsOnClosing) {
  give(20, broadsword);
  give(21, cudgel);
  give(22, chain_shirt);
  open(inventory_ground, 1);
  EXPECT_EQ(inventory_junk_bag_shown, 1);
  click_place(21);
  EXPECT_STREQ(inventory_help_line, "You can't sell this item.") << "a cudgel is worth less than 30";
  click_place(20);
  EXPECT_STREQ(inventory_help_line,
               "Select the items you want to sell. Click an item again to cancel the sale. Press the 'OK' button to "
               "sell all marked items.")
      << "the cudgel's refusal outlives it";
  click_place(22);
  EXPECT_TRUE(item_is_marked_for_sale(pc().items[20]));
  click_place(22);
  EXPECT_FALSE(item_is_marked_for_sale(pc().items[22])) << "a second click cancels the sale";
  press(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(party.coins, 100 + 90 / 5);
  EXPECT_EQ(pc().items[20].type, -1);
  EXPECT_EQ(pc().items[22].type, chain_shirt);
  EXPECT_FALSE(item_is_marked_for_sale(pc().items[22]));
  EXPECT_EQ(test_support::newest_log_line(), "You Sell: Broadsword for 18 coins.");
}

TEST_F(InventoryScreen, TheForgeEnhancesAnItemWithARunestone) {
  map_object_record& forge = map_objects[3];
  forge.type = 27;
  place_map_body(forge.body, party_x, party_y + 300, 256, 256, 100, 100);
  offset_int_rect(forge.body.box, -128, -128);  // the forge stands around its position
  pc().items[20] = test_support::make_item(runestone);
  give(21, short_sword);
  give(22, broadsword);
  give(23, jerkin);
  const point at = forge.body.position;
  open_inventory_screen(0, at.x, at.y, inventory_forge, 0, -1);
  EXPECT_EQ(ui_mode, ui_mode_inventory);
  EXPECT_EQ(inventory_help_page, 4) << "the forge help shows once";
  click_at(screen_ok_button_rect);
  EXPECT_EQ(inventory_help_page, 0);
  EXPECT_EQ(ui_mode, ui_mode_inventory);
  click_at(combine_button);
  EXPECT_STREQ(inventory_help_line, "You need to put an item onto the anvil first.");
  for (int16_t s : {20, 21, 22}) {
    click_place(s);
    click_cell(0);
  }
  EXPECT_STREQ(inventory_help_line, "You put the item on the forge.");
  click_at(combine_button);
  EXPECT_STREQ(inventory_help_line, "You can't fit all of these items on the anvil.");
  click_cell(2);  // the broadsword back to the pack
  EXPECT_EQ(pc().items[20].type, broadsword);
  int bursts = 0;
  for (const particle_record& p : particle_table) bursts += p.kind >= 0;
  click_at(combine_button);
  EXPECT_STREQ(inventory_help_line, "You enhance one of your items.");
  int after = 0;
  for (const particle_record& p : particle_table) after += p.kind >= 0;
  EXPECT_GT(after, bursts);
  ASSERT_GE(inventory_ground_list[0], 0);
  EXPECT_EQ(inventory_ground_list[1], -1) << "the Runestone is used up";
  EXPECT_EQ(floor_items[inventory_ground_list[0]].type, short_sword);
  EXPECT_EQ(floor_items[inventory_ground_list[0]].enhancement, 1);
  EXPECT_EQ(get_flag(sdf_row_campaign, 20), 1);
}

// ---- conservation ------------------------------------------------------------------------------

struct holdings {
  std::map<int16_t, int32_t> units;  // item type -> units (amount, at least 1 each)
  int32_t coins = 0;
  int32_t worth = 0;  // coins + what every item would sell for
};

void count_item(holdings& h, const item_record& item) {
  if (item.type < 0) return;
  h.units[item.type] += std::max<int16_t>(1, item.amount);
  h.worth += get_item_sell_price(item);
}

holdings count_holdings() {
  holdings h;
  for (int16_t c = 0; c < party_slots; ++c)
    for (const item_record& item : creatures[c].items) count_item(h, item);
  for (const item_record& item : floor_items) count_item(h, item);
  for (int16_t n = 0; n < junk_bag_size; ++n) count_item(h, get_junk_bag_item(n));
  count_item(h, cursor_item);
  // Coins on the ground count as coins: picking them up only moves them to the purse.
  const auto found = h.units.find(coins);
  if (found != h.units.end()) {
    h.coins += found->second;
    h.worth -= found->second;
    h.units.erase(found);
  }
  h.coins += party.coins;
  h.worth += h.coins;
  return h;
}

void run_random_clicks(uint32_t seed, int16_t sell) {
  std::mt19937 random(seed);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
  const auto reopen = [&] {
    ui_mode = ui_mode_idle;
    open_inventory_screen(0, party_x, party_y, inventory_ground, sell, sell ? 0 : -1);
    ASSERT_EQ(ui_mode, ui_mode_inventory);
  };
  reopen();
  for (int i = 0; i < 1000; ++i) {
    const holdings before = count_holdings();
    hold(kit::vk_shift, pick(6) == 0);
    hold(kit::vk_control, pick(6) == 0);
    const int kind = pick(10);
    int16_t x = 0, y = 0, code = -1;
    if (kind < 7) {
      x = static_cast<int16_t>(pick(697));
      y = static_cast<int16_t>(pick(586));
    } else if (kind < 9) {
      code = static_cast<int16_t>(100 + pick(15));
    } else {
      code = static_cast<int16_t>(pick(3));  // 1 closes; 0 and 2 mean nothing here
    }
    const bool sale_click =
        sell &&
        (code == 1 || (code == -1 && (point_in_rect(x, y, screen_ok_button_rect) || point_in_rect(x, y, junk_button))));
    click_inventory_screen(x, y, code, code != -1);
    const holdings after = count_holdings();
    SCOPED_TRACE("click " + std::to_string(i) + " at " + std::to_string(x) + "," + std::to_string(y) + " code " +
                 std::to_string(code));
    EXPECT_EQ(after.worth, before.worth) << "a sale turns exactly its price into coins";
    for (const auto& [type, n] : before.units) {
      const auto found = after.units.find(type);
      const int32_t left = found == after.units.end() ? 0 : found->second;
      if (sale_click)
        EXPECT_LE(left, n) << "type " << type;
      else
        ASSERT_EQ(left, n) << "type " << type;
    }
    for (const auto& [type, n] : after.units) ASSERT_TRUE(before.units.count(type)) << "type " << type << " made";
    if (!sale_click) {
      EXPECT_EQ(after.coins, before.coins);
    }
    if (ui_mode != ui_mode_inventory) reopen();
  }
  hold(kit::vk_shift, false);
  hold(kit::vk_control, false);
}

// Opened from a conversation (a sale), the inventory closes back into it, and that conversation
// then ends in the idle world, whatever screen it was itself opened from.
TEST_F(InventoryScreen, ClosingBackIntoATalkEndsThatTalkInTheIdleWorld) {
  ui_mode = ui_mode_talking;
  talk_state.return_mode = 26;
  open(inventory_ground, 1);
  ASSERT_EQ(ui_mode, ui_mode_inventory);
  press(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_EQ(talk_state.return_mode, 0);
}

TEST_F(InventoryScreen, AThousandRandomClicksNeitherLoseNorMakeAnItem) {
  // A pack, a few worn things, items on the ground and a partly filled junk bag; only items
  // without a usable ability, so that no click starts an ability that spends one.
  give(0, broadsword);
  give(7, jerkin);
  give(12, scarab);
  give(20, arrows, 12);
  give(21, arrows, 30);
  give(22, chain_shirt);
  give(23, shield);
  give(24, 3);
  creatures[1].items[20] = test_support::make_item(chain_shirt);
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(create_floor_item(i % 2 ? arrows : jerkin, party_x + 40 * i, party_y + 60, i == 4, 4, 0));
  ASSERT_TRUE(create_floor_item(coins, party_x + 10, party_y + 90, 0, 25, 0));
  ASSERT_TRUE(add_to_junk_bag(test_support::make_item(broadsword)));
  ASSERT_TRUE(add_to_junk_bag(test_support::make_item(arrows, 5)));
  for (int16_t t : {broadsword, jerkin, scarab, arrows, chain_shirt, shield, int16_t{3}})
    ASSERT_FALSE(item_has_usable_ability(test_support::make_item(t))) << t;
  run_random_clicks(20231, 0);
  construct_item_record(cursor_item);
}

TEST_F(InventoryScreen, AThousandRandomClicksInSellModeOnlySellForThePrice) {
  give(0, broadsword);
  give(20, arrows, 12);
  give(21, chain_shirt);
  give(22, shield);
  give(23, broadsword);
  give(24, 3);
  ASSERT_TRUE(add_to_junk_bag(test_support::make_item(chain_shirt)));
  ASSERT_TRUE(add_to_junk_bag(test_support::make_item(arrows, 5)));
  run_random_clicks(977, 1);
  construct_item_record(cursor_item);
}

// The places of what the screen draws: the glyphs of its texts and the pictures from graphic 133.
std::vector<short_rect> glyphs_drawn, marks_drawn;
const kit::picture* glyph_picture = nullptr;
void watch_inventory(const drawn_piece& p) {
  if (p.pict == glyph_picture)
    glyphs_drawn.push_back(p.dest);
  else if (p.pict != nullptr && p.pict == interface_picture(133))
    marks_drawn.push_back(p.dest);
}

// The grid's scroll arrows beside the help line are arrow pictures, not the letters "^" and "v"
// (which a player read as a stray "v" next to the sell screen's help text).
TEST_F(InventoryScreen, TheGridsScrollArrowsArePicturesNotLetters) {
  test_support::map_canvas canvas(1024, 768);
  ASSERT_NO_FATAL_FAILURE(draw_on(canvas));
  open(inventory_ground, 1);
  ASSERT_EQ(inventory_junk_bag_shown, 1) << "the sell screen shows the bag, so its arrows";
  inventory_scroll = 1;
  glyph_picture = font_picture.get();
  glyphs_drawn.clear();
  marks_drawn.clear();
  set_draw_piece_watcher(watch_inventory);
  const short_rect w = get_window_rect(inventory_window_kind);
  draw_inventory_screen(w.left, w.top);
  set_draw_piece_watcher(nullptr);
  for (const short_rect& arrow : {rect(433, 386, 452, 404), rect(433, 497, 452, 515)}) {
    short_rect place = arrow;
    offset_rect(place, w.left, w.top);
    for (const short_rect& g : glyphs_drawn)
      EXPECT_FALSE(rects_overlap(g, place)) << "a letter in the arrow at " << arrow.top;
    int pictures = 0;
    for (const short_rect& m : marks_drawn) pictures += rect_in_rect(m, place);
    EXPECT_EQ(pictures, 1) << "the arrow at " << arrow.top;
  }
  close_inventory_screen();
}

// On the sell screen the price of the item under the mouse is said with that item's lines: set
// under the "Currently Using:" comparison it read as the price of the weapon worn.
TEST_F(InventoryScreen, TheSellPriceIsSaidOfTheHoveredItemNotOfTheOneWorn) {
  test_support::map_canvas canvas(1024, 768);
  ASSERT_NO_FATAL_FAILURE(draw_on(canvas));
  give(20, broadsword);
  const int16_t worn_slot = get_variety_equip_slot(get_item_variety(pc().items[20]));
  ASSERT_GE(worn_slot, 0);
  give(worn_slot, cudgel);
  open(inventory_ground, 1);
  const short_rect w = get_window_rect(inventory_window_kind);
  test_support::fake_mouse = centre(item_place_rects[20]);
  test_support::fake_mouse.x += w.left;
  test_support::fake_mouse.y += w.top;
  set_mouse_point_source(test_support::read_fake_mouse);
  draw_inventory_screen(w.left, w.top);
  set_mouse_point_source(nullptr);
  int price = -1, comparison = -1;
  for (int i = 0; i <= mouseover_box.last_line; ++i) {
    const std::string line = mouseover_box.lines[i].text;
    if (line == "Sells for 18.") price = i;
    if (line == "Currently Using:") comparison = i;
  }
  ASSERT_GE(price, 0) << "the sell screen says the price in words";
  ASSERT_GE(comparison, 0) << "a broadsword is compared with the cudgel worn";
  EXPECT_LT(price, comparison) << "the broadsword's price stands under the cudgel's lines";
  close_inventory_screen();
}

TEST_F(InventoryScreen, DrawnAlikeOnBothBackEnds) {
  constexpr int width = 800, height = 640;
  test_support::screen_steps steps;
  steps.set_up = [this] { SetUp(); };
  steps.prepare = [] {
    window_rect = rect(0, 0, width, height);
    game_area_rect = window_rect;
    pc().role = 0;
    std::snprintf(pc().name, sizeof pc().name, "Aldra");
    give(0, short_sword);
    give(3, shield);
    give(7, jerkin);
    give(20, arrows, 24);
    give(21, chain_shirt);
    give(25, broadsword);
    pc().items[25].enhancement = 2;
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(create_floor_item(i % 2 ? arrows : jerkin, party_x + 40 * i, party_y + 60, i == 2, 6, 0));
    open();
    set_flag(sdf_row_hints, 0, 0);  // a game in which nothing has started the inventory's lesson
  };
  steps.draw = [] {
    const short_rect w = get_window_rect(inventory_window_kind);
    draw_inventory_screen(w.left, w.top);
  };
  steps.finish = [] {
    // The inventory asks for its hint without starting it.
    EXPECT_FALSE(first_hint_box_shown());
    EXPECT_EQ(get_flag(sdf_row_hints, 0), 0);
    close_inventory_screen();
    free_held_pict();
  };
  const test_support::screen_pictures shots =
      test_support::draw_on_both_back_ends("inventory_screen", width, height, steps);
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  for (int k = 0; k < 2; ++k) {
    int drawn = 0;
    for (size_t i = 0; i < shots.shots[k].size(); i += 4)
      drawn += shots.shots[k][i] + shots.shots[k][i + 1] + shots.shots[k][i + 2] > 60;
    EXPECT_GT(drawn, width * height / 4) << test_support::renderer_name(test_support::both_renderers[k]);
  }
  EXPECT_LT(shots.mismatches, width * height / 1000);
}

// The item held on the mouse is drawn in the pointer's place: its icon in a 36 x 36 box from 14
// pixels left of and above the mouse, kept inside the window at its edge. Drawn once with the
// item and once without; the box's part above and left of the mouse, where the pointer never
// draws, must show the item.
TEST_F(InventoryScreen, TheItemOnTheMouseIsDrawnInThePointersPlace) {
  constexpr int width = 800, height = 640;
  std::vector<uint8_t> shots[2][2];  // [held][back end]
  std::vector<point> mice;
  for (int held = 0; held < 2; ++held) {
    test_support::screen_steps steps;
    steps.set_up = [this] { SetUp(); };
    steps.prepare = [held, &mice] {
      window_rect = rect(0, 0, width, height);
      game_area_rect = window_rect;
      open();
      const short_rect w = get_window_rect(inventory_window_kind);
      const point p = centre(item_place_rects[40]);
      mice = {point{w.left + p.x, w.top + p.y}, point{width - 3, height - 3}};
      if (held) cursor_item = test_support::make_item(broadsword);
    };
    steps.draw = [&mice] {
      const short_rect w = get_window_rect(inventory_window_kind);
      draw_inventory_screen(w.left, w.top);
      set_mouse_point_source(test_support::read_fake_mouse);
      for (const point& m : mice) {
        test_support::fake_mouse = m;
        draw_mouse_cursor();
      }
      set_mouse_point_source(nullptr);
    };
    steps.finish = [] {
      construct_item_record(cursor_item);
      close_inventory_screen();
      free_held_pict();
    };
    const test_support::screen_pictures pictures =
        test_support::draw_on_both_back_ends(held ? "held_item" : "held_item_none", width, height, steps);
    ASSERT_TRUE(pictures.error.empty()) << pictures.error;
    EXPECT_LT(pictures.mismatches, width * height / 1000);
    shots[held][0] = pictures.shots[0];
    shots[held][1] = pictures.shots[1];
  }
  // The part of each box left of the mouse, where the pointer never draws, over the box's whole
  // height (the box at the window's corner is moved inside it, to (width - 36, height - 36)). An
  // icon need not fill its cell, so a few dozen changed pixels there show the item was drawn.
  const short_rect boxes[2] = {rect(mice[0].x - 14, mice[0].y - 14, mice[0].x - 1, mice[0].y + 21),
                               rect(width - 36, height - 36, width - 4, height - 4)};
  for (int k = 0; k < 2; ++k)
    for (const short_rect& b : boxes) {
      int changed = 0;
      for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) {
          const size_t i = (static_cast<size_t>(y) * width + x) * 4;
          for (int c = 0; c < 3; ++c) {
            if (std::abs(shots[1][k][i + c] - shots[0][k][i + c]) > 24) {
              ++changed;
              break;
            }
          }
        }
      EXPECT_GT(changed, 24) << test_support::renderer_name(test_support::both_renderers[k]) << " box at " << b.left
                             << "," << b.top;
    }
}

}  // namespace
