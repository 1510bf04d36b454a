// The shop screen on the demo data: prices, buying down to the last unit, unlimited supplies, a
// full pack, the opening errors, the demo's own shop rows from its shop file, and the screen
// drawn on both back ends.
#include "ui/shop_screen.h"
#include "world/window_slots.h"
#include "ui/talk_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "rules/shop_stock.h"
#include "support/screen_pictures.h"
#include "support/demo_world.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "ui/events.h"
#include "ui/inventory_screen.h"
#include "world/game_window.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/scroll_bar.h"
#include "world/utilities.h"

namespace {

constexpr int16_t broadsword = 2, arrows = 5, chain_shirt = 8;

class ShopScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(2));
    init_window_slots();
    layout_play_screen();
    construct_widget_tables();
    for (int16_t n = 0; n < 2; ++n)
      for (item_record& item : creatures[n].items) construct_item_record(item);
    party.coins = 500;
  }
  void TearDown() override { test_support::unload_demo_world(); }
  // Shop 50 is left empty by the game and the demo: the tests stock it themselves.
  static void stock(std::initializer_list<int16_t> entries) {
    int16_t* s = party.shop_stock[50];
    for (int i = 0; i < shop_stock_entries; ++i) s[i] = -1;
    int i = 0;
    for (int16_t e : entries) s[i++] = e;
  }
  static void buy(int16_t row) {
    const point p = rect_center(shop_price_rects[row]);
    click_shop_screen(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
  }
  static int16_t pack_count(int16_t type) {
    int16_t n = 0;
    for (const item_record& item : creatures[0].items) n += item.type == type;
    return n;
  }
};

TEST_F(ShopScreen, PricesFollowTheAdjustment) {
  const int16_t arrow_value = item_types[arrows].value;
  item_types[arrows].value = 7;
  EXPECT_EQ(shop_entry_price(arrows, 2), 9) << "14 x 7 / 10, truncated";
  item_types[arrows].value = arrow_value;
  EXPECT_EQ(shop_entry_price(broadsword + 3000, 0), 90) << "the count does not change the price";
  EXPECT_EQ(shop_entry_price(broadsword, 6), 225);
  EXPECT_EQ(shop_entry_count(broadsword + 3000), 4);
  EXPECT_EQ(shop_entry_type(broadsword + 3000), broadsword);
  EXPECT_EQ(shop_entry_count(shop_unlimited_entry + arrows), 29);
  EXPECT_STREQ(shop_price_name(2), "Pretty Average");
  EXPECT_STREQ(shop_price_name(6), "Utterly Ridiculous");
}

TEST_F(ShopScreen, BuyingTheLastUnitRemovesTheRowAndAnUnlimitedOneStays) {
  stock({broadsword + 1000, chain_shirt, shop_unlimited_entry + arrows});
  begin_shop_mode(0, 50, 0, 0, "Stall", "A table of odds and ends.");
  ASSERT_EQ(ui_mode, ui_mode_shop);
  EXPECT_EQ(shop_buyer, 0);
  buy(1);  // the chain shirt, the only one
  EXPECT_EQ(party.coins, 500 - 120);
  EXPECT_STREQ(shop_message, "You buy an item.");
  EXPECT_EQ(pack_count(chain_shirt), 1);
  EXPECT_EQ(party.shop_stock[50][1], shop_unlimited_entry + arrows) << "the rows below move up";
  EXPECT_EQ(party.shop_stock[50][2], -1);
  buy(0);
  EXPECT_EQ(party.shop_stock[50][0], broadsword) << "two broadswords, one left";
  for (int i = 0; i < 3; ++i) buy(1);
  EXPECT_EQ(party.shop_stock[50][1], shop_unlimited_entry + arrows) << "never runs out";
  EXPECT_EQ(party.coins, 500 - 120 - 90 - 3 * 30) << "an arrow costs 30";
}

TEST_F(ShopScreen, AFullPackOrAnEmptyPurseBuysNothing) {
  stock({broadsword});
  for (int s = first_pack_slot; s < 55; ++s) creatures[0].items[s] = test_support::make_item(chain_shirt);
  begin_shop_mode(0, 50, 0, 0, "Stall", "");
  buy(0);
  EXPECT_STREQ(shop_message, "Not enough room in pack.");
  EXPECT_EQ(party.coins, 500);
  EXPECT_EQ(party.shop_stock[50][0], broadsword);
  for (item_record& item : creatures[0].items) construct_item_record(item);
  party.coins = 89;
  shop_message[0] = 0;
  buy(0);
  EXPECT_STREQ(shop_message, "");
  EXPECT_EQ(party.coins, 89);
  EXPECT_EQ(pack_count(broadsword), 0);
}

TEST_F(ShopScreen, OutOfRangeShopsAndAdjustmentsOpenNothing) {
  party.console_shown = 1;  // short messages go to the log
  begin_shop_mode(0, 100, 2, 0, "Stall", "");
  EXPECT_EQ(test_support::newest_log_line(), "Shop Error: Shop out of range called.");
  begin_shop_mode(0, 5, 7, 0, "Stall", "");
  EXPECT_EQ(test_support::newest_log_line(), "Shop Error: Shop cost adjustment out of range.");
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(shop_window_kind));
}

TEST_F(ShopScreen, TheDemoShopsAreStockedFromTheShopFileAndCloseBackToTheTalk) {
  ui_mode = ui_mode_talking;
  begin_shop_mode(ui_mode_talking, 1, 1, 0, "Pedlar", "");
  EXPECT_EQ(party.shop_stock[1][0], shop_unlimited_entry + arrows);
  EXPECT_EQ(party.shop_stock[1][1], 1000 + 1) << "two short swords";
  EXPECT_EQ(party.shop_stock[0][0], shop_unlimited_entry + 15) << "the game's own row 0 stays";
  EXPECT_GT(party.shop_stock[2][0], 0);
  EXPECT_EQ(party.shop_stock[60][0], -1);
  talk_state.return_mode = 26;  // a talk opened from some screen
  click_shop_screen(0, 0, 100);
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_FALSE(window_kind_open(shop_window_kind));
  EXPECT_EQ(talk_state.return_mode, 0) << "the talk then ends in the idle world";
}

// A bought item is a new item of its type and nothing more: no enhancement from whatever the
// memory held before (a free forge bonus, or a weapon the forge refuses). Whether the record was
// ever set shows under a memory checker (valgrind's memcheck reports the comparisons below).
TEST_F(ShopScreen, ABoughtItemIsAPlainNewItem) {
  stock({1000 + broadsword});
  begin_shop_mode(0, 50, 0, 0, "Stall", "");
  buy(0);
  buy(0);
  for (int s = first_pack_slot; s < first_pack_slot + 2; ++s) {
    const item_record& item = creatures[0].items[s];
    EXPECT_EQ(item.type, broadsword);
    EXPECT_EQ(item.enhancement, 0) << s;
  }
}

// Stock of more rows than the screen shows, so that its scroll bar is in use.
void stock_many() {
  int16_t* s = party.shop_stock[50];
  for (int i = 0; i < shop_stock_entries; ++i) s[i] = i < 20 ? static_cast<int16_t>(1000 + arrows) : int16_t{-1};
}

// Clicks reach the shop through the window manager, as the player's do, on a screen as wide as
// the one whose bar answered clicks on the rows' names.
TEST_F(ShopScreen, OnlyAClickOnTheScrollBarScrollsTheRows) {
  const short_rect old_window = window_rect, old_game_area = game_area_rect;
  window_rect = corners(0, 0, 1280, 800);
  game_area_rect = window_rect;
  stock_many();
  begin_shop_mode(0, 50, 0, 0, "Stall", "");
  const short_rect w = get_window_rect(shop_window_kind);
  const auto click = [&w](int x, int y) {
    return click_windows(static_cast<int16_t>(w.left + x), static_cast<int16_t>(w.top + y), 0);
  };
  for (int16_t row = 0; row < shop_visible_rows; ++row) {
    const short_rect& name = shop_name_rects[row];
    for (int x = name.left + 1; x < name.right; x += 8) {
      ASSERT_TRUE(click(x, name.top + 4));
      ASSERT_EQ(get_scroll_bar_pos(shop_scroll_bar), 0) << "row " << row << " at x " << x;
    }
  }
  const point arrow = rect_center(shop_scroll_bar.down_arrow);
  EXPECT_TRUE(click(arrow.x, arrow.y));
  EXPECT_EQ(get_scroll_bar_pos(shop_scroll_bar), 1);
  EXPECT_EQ(party.coins, 500) << "no click bought anything";
  window_rect = old_window;
  game_area_rect = old_game_area;
}

// An entry that selling made unlimited (20000 + type) is as unlimited as the shop file's own
// (28000 + type): buying from it leaves it as it was. Counts of 1 to 20 drop by one.
TEST_F(ShopScreen, AnEntryMadeUnlimitedBySellingNeverRunsOut) {
  struct entry_case {
    int16_t entry;
    bool limited;
  } cases[] = {{1000 + arrows, true},
               {19000 + arrows, true},
               {20000 + arrows, false},
               {25000 + arrows, false},
               {shop_unlimited_entry + arrows, false}};
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(shop_entry_is_unlimited(c.entry), !c.limited);
    stock({c.entry});
    party.coins = 500;
    begin_shop_mode(0, 50, 0, 0, "Stall", "");
    buy(0);
    EXPECT_EQ(party.shop_stock[50][0], c.limited ? c.entry - 1000 : c.entry);
    click_shop_screen(0, 0, 100);
  }
}

TEST_F(ShopScreen, DrawnAlikeOnBothBackEnds) {
  constexpr int width = 800, height = 640;
  test_support::screen_steps steps;
  steps.set_up = [this] { SetUp(); };
  steps.prepare = [] {
    std::snprintf(creatures[0].name, sizeof creatures[0].name, "Aldra");
    party.coins = 100;
    begin_shop_mode(0, 1, 2, 0, "Mill Road Pedlar", "A cart of odds and ends, and a pedlar who talks of rain.");
  };
  steps.draw = [] {
    const short_rect w = get_window_rect(shop_window_kind);
    draw_shop_screen(w.left, w.top);
  };
  steps.finish = [] { close_shop_screen(); };
  const test_support::screen_pictures shots = test_support::draw_on_both_back_ends("shop_screen", width, height, steps);
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  EXPECT_LT(shots.mismatches, width * height / 1000);
}

}  // namespace
