#include "rules/shop_stock.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/data_folder.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/files.h"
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
      {9, 197, 28197}, {15, 1385, 385}, {16, -1, -1},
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

// The campaign's shop file fills the rows the game's table leaves empty; its bad values are
// reported and left out, and a short file is refused as a whole.
TEST_F(ShopStockTest, TheCampaignsShopFileFillsTheOpenRows) {
  test_support::scratch_data_folder folder;
  const auto write = [&](const std::vector<int16_t>& values) {
    file_handle f = open_file(folder.path() + "/" + shop_file_name, 2, false);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(write_file_bytes(f, values.size() * sizeof(int16_t), values.data()), 0);
    close_file(f);
  };
  std::vector<int16_t> values(num_shops * shop_template_values, -1);
  values[0] = 7;                                 // row 0 is the game's own: ignored
  values[5 * shop_template_values + 0] = 3005;   // three of type 5
  values[5 * shop_template_values + 1] = 12;     // type 12 without limit
  values[5 * shop_template_values + 2] = 21005;  // 21 units: out of range
  values[6 * shop_template_values + 0] = 700;    // no such item type
  write(values);
  init_shop_stocks();
  EXPECT_EQ(shop(5)[0], 2005);
  EXPECT_EQ(shop(5)[1], 28012);
  EXPECT_EQ(shop(5)[2], -1);
  EXPECT_EQ(shop(6)[0], -1);
  EXPECT_EQ(shop(0)[0], 28015);
  EXPECT_EQ(test_support::count_log_lines("Error: Bad stock value 21005 for shop 5."), 1);
  EXPECT_EQ(test_support::count_log_lines("Error: Bad stock value 700 for shop 6."), 1);

  test_support::reset_world();
  values.resize(40);
  write(values);
  init_shop_stocks();
  EXPECT_EQ(test_support::newest_log_line(), "Error: The shop file is too short.");
  EXPECT_EQ(shop(5)[0], -1);
  EXPECT_EQ(shop(0)[0], 28015);
}

}  // namespace
