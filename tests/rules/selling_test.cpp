/*
 * Sells items from creature 0's pack into shop row 3, and sells the whole junk bag, checking the
 * coins paid, the shop entries restocked, the log lines and the refusals. SetUp gives four item
 * types fixed values so every payout can be worked out. In these cases a sale pays a fifth of
 * value times amount, and a shop entry holds a type plus 1000 for each unit beyond the first.
 */
#include "rules/selling.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/party_record.h"

namespace {

constexpr int16_t arrows = 40;   // stack size 10, worth 100 a piece
constexpr int16_t junk = 41;     // worth 1000, no stack
constexpr int16_t cheap = 42;    // worth 20: shops pay nothing
constexpr int16_t rubbish = 43;  // worth 0

class SellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    // With the console shown, the sale and error lines go to the log that newest_log_line reads.
    party.console_shown = 1;
    party.coins = 0;
    auto type = [](int16_t n, const char* name, int16_t value, int16_t charges) {
      std::snprintf(item_types[n].name, sizeof item_types[n].name, "%s", name);
      item_types[n].value = value;
      item_types[n].charges = charges;
      item_types[n].variety = 12;
    };
    type(arrows, "Arrows", 100, 10);
    type(junk, "Goblet", 1000, 0);
    type(cheap, "Rag", 20, 0);
    type(rubbish, "Pebble", 0, 0);
    test_support::make_creature(0);
  }
  static item_record& pack(int16_t slot, int16_t type, int16_t amount) {
    item_record& item = creatures[0].items[slot];
    item = test_support::make_item(type, amount);
    return item;
  }
  static int16_t* shop() { return party.shop_stock[3]; }
};

TEST_F(SellingTest, PartOfAStackPaysWithoutRestockingAndTheWholeStackRestocks) {
  // -1 marks an empty entry; clearing every entry makes entry 0 the one the arrows restock.
  for (int i = 0; i < shop_stock_entries; ++i) shop()[i] = -1;
  pack(20, arrows, 28);
  sell_item_to_shop(0, 20, 3, 3, true);
  EXPECT_EQ(creatures[0].items[20].amount, 25);
  EXPECT_EQ(party.coins, 60);  // 3 x 100 / 5
  EXPECT_EQ(shop()[0], -1);    // 3 arrows make no shop unit of 10
  EXPECT_EQ(test_support::newest_log_line(), "You Sell: Arrows for 60 coins.");
  sell_item_to_shop(0, 20, 100, 3, false);  // more than the stack: the stack
  // The remaining 25 pay 25 x 100 / 5 = 500, and their 25 / 10 = 2 whole units restock as one
  // entry of arrows plus 1 x 1000.
  EXPECT_EQ(creatures[0].items[20].type, -1);
  EXPECT_EQ(party.coins, 560);
  EXPECT_EQ(shop()[0], arrows + 1000);  // two units
}

TEST_F(SellingTest, ShopEntriesFillUpToUnlimited) {
  // Sold units join the units already in entry 4: 19 + 2 = 21 units gives (21 - 1) x 1000 = 20000,
  // the unlimited mark, and 18 + 2 = 20 gives 19000.
  const struct {
    int16_t held_units, sold_units, after;
  } cases[] = {{19, 2, 20000 + arrows}, {18, 2, 19000 + arrows}, {1, 1, 1000 + arrows}};
  for (const auto& k : cases) {
    for (int i = 0; i < shop_stock_entries; ++i) shop()[i] = -1;
    shop()[4] = static_cast<int16_t>((k.held_units - 1) * 1000 + arrows);
    pack(20, arrows, static_cast<int16_t>(10 * k.sold_units));
    sell_item_to_shop(0, 20, 100, 3, false);
    EXPECT_EQ(shop()[4], k.after) << k.held_units << " held, " << k.sold_units << " sold";
  }
  shop()[4] = 20000 + arrows;  // unlimited stays unlimited
  pack(20, arrows, 10);
  sell_item_to_shop(0, 20, 10, 3, false);
  EXPECT_EQ(shop()[4], 20000 + arrows);
}

TEST_F(SellingTest, WorthlessItemsAndBadSlotsAreRefused) {
  pack(20, cheap, 1);
  sell_item_to_shop(0, 20, 1, 3, true);
  EXPECT_EQ(creatures[0].items[20].type, cheap);
  EXPECT_EQ(creatures[0].items[20].amount, 1);
  EXPECT_EQ(party.coins, 0);
  // Slot 55 lies past the pack, which logs an error; a creature slot of 230 and an item slot of -1
  // are refused too, and no coins are paid.
  sell_item_to_shop(0, 55, 1, 3, true);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Item to sell out of range.");
  sell_item_to_shop(230, 20, 1, 3, true);
  sell_item_to_shop(0, -1, 1, 3, true);
  EXPECT_EQ(party.coins, 0);
}

TEST_F(SellingTest, JunkBagFillsCompactsAndRefusesWhenFull) {
  for (int16_t i = 0; i < 10; ++i)
    EXPECT_TRUE(add_to_junk_bag(test_support::make_item(junk, static_cast<int16_t>(i + 1))));
  // Removing index 5 (amount 6) shifts every later item down one, so index i holds i + 1 below 5
  // and i + 2 from 5 on.
  remove_from_junk_bag(5);
  for (int16_t i = 0; i < 9; ++i) EXPECT_EQ(get_junk_bag_item(i).amount, i < 5 ? i + 1 : i + 2) << i;
  EXPECT_EQ(get_junk_bag_item(9).type, -1);
  EXPECT_EQ(get_junk_bag_item(800).type, -1);
  remove_from_junk_bag(-1);
  remove_from_junk_bag(800);
  // Removing at -1 or 800 changed nothing, so nine items are held and this loop leaves the bag
  // exactly full.
  for (int16_t i = 9; i < junk_bag_size; ++i) EXPECT_TRUE(add_to_junk_bag(test_support::make_item(junk, 1)));
  EXPECT_FALSE(add_to_junk_bag(test_support::make_item(junk, 1)));
}

TEST_F(SellingTest, SellingTheBagCountsPastSixteenBits) {
  // Each goblet pays 1000 / 5 = 200, so 300 make 60000, past the 16-bit range; the return is 32
  // bits, while the party's coins end at max_party_coins.
  for (int16_t i = 0; i < 300; ++i) add_to_junk_bag(test_support::make_item(junk, 1));
  add_to_junk_bag(test_support::make_item(rubbish, 1));
  add_to_junk_bag(test_support::make_item(cheap, 1));
  const int32_t total = sell_junk_bag();
  EXPECT_EQ(total, 300 * 200);
  EXPECT_EQ(party.coins, max_party_coins);
  EXPECT_EQ(test_support::newest_log_line(1), "You sell everything in your junk bag.");
  EXPECT_EQ(test_support::newest_log_line(), "You receive: 60000 coins.");
  // The pebble is worth nothing and stays; the rag is worth something, pays nothing and goes.
  EXPECT_EQ(get_junk_bag_item(0).type, rubbish);
  EXPECT_EQ(get_junk_bag_item(1).type, -1);
  EXPECT_EQ(sell_junk_bag(), 0);
}

}  // namespace
