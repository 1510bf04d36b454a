#include "rules/shop_stock.h"

#include <gtest/gtest.h>

#include "support/world_fixtures.h"
#include "world/party_record.h"

namespace {

class ShopStockTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_world(); }
  static int16_t* shop(int n) { return party.shop_stock[n]; }
  static constexpr int flag = shop_stock_entries;
};

TEST_F(ShopStockTest, TemplateValuesBecomeStockEntries) {
  init_shop_stocks();
  const struct {
    int i;
    int16_t template_value, entry;
  } cases[] = {
      {0, 15, 28015},   // below 1000: an unlimited supply of type 15
      {2, 2014, 1014},  // two of type 14
      {4, 1021, 21},    // one of type 21
      {9, 197, 28197},
      {15, 1385, 385},
      {16, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shop_template_value(0, c.i), c.template_value) << c.i;
    EXPECT_EQ(shop(0)[c.i], c.entry) << c.i;
  }
  EXPECT_EQ(shop(0)[flag], 1);
  EXPECT_EQ(shop(3)[0], 28402);
  EXPECT_EQ(shop(3)[6], 28516);
  EXPECT_EQ(shop(3)[7], -1);
}

TEST_F(ShopStockTest, RowsThatStartEmptyStockNothing) {
  init_shop_stocks();
  for (int s : {1, 29, 99}) {
    EXPECT_EQ(shop_template_value(s, 0), -1) << s;
    EXPECT_EQ(shop(s)[0], -1) << s;
    EXPECT_EQ(shop(s)[flag], -1) << s;
  }
  EXPECT_EQ(shop_template_value(-1, 0), -1);
  EXPECT_EQ(shop_template_value(100, 0), -1);
  EXPECT_EQ(shop_template_value(0, 25), -1);
}

TEST_F(ShopStockTest, AShopIsStockedOncePerGame) {
  init_shop_stocks();
  // Everything bought: the shop stays empty.
  for (int i = 0; i < shop_stock_entries; ++i) shop(0)[i] = -1;
  init_shop_stocks();
  EXPECT_EQ(shop(0)[0], -1);

  // A shop that already holds stock, flag or not, is left alone; so are entries 25-74.
  clear_party_record();
  shop(3)[0] = 5;
  shop(0)[30] = 77;
  init_shop_stocks();
  EXPECT_EQ(shop(3)[0], 5);
  EXPECT_EQ(shop(3)[1], -1);
  EXPECT_EQ(shop(0)[0], 28015);
  EXPECT_EQ(shop(0)[30], 77);
}

}  // namespace
