/*
 * Tests item rules against the shared world tables. Each test rewrites entries of item_types or
 * abilities and builds records with make_item and make_creature. It then checks value, price,
 * usability, stacking, charges, floor placement or mouseover text. Description calls write into
 * the global mouseover_box, so the box is reset before each description and its lines are read
 * back from there. Floor tests work on the global floor_items array and the movement blockage
 * lists.
 */
#include "world/items.h"
#include "rules/item_descriptions.h"
#include "rules/ability_effects.h"
#include "rules/periodic.h"
#include "ui/hints.h"
#include "world/mouseover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/data_folder.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

using test_support::make_creature;
using test_support::make_item;

namespace {

class ItemTest : public ::testing::Test {
 protected:
  // Each test starts from a reset world and an empty mouseover box, because descriptions write
  // their lines into that shared box.
  void SetUp() override {
    test_support::reset_world();
    reset_mouseover(nullptr, 0, 230);
  }

  // Collects text only from lines of kind 0, from index 0 through last_line inclusive. Lines of
  // other kinds are left out of every text check.
  static std::vector<std::string> mouseover_texts() {
    std::vector<std::string> out;
    for (int i = 0; i <= mouseover_box.last_line; ++i)
      if (mouseover_box.lines[i].kind == 0) out.emplace_back(mouseover_box.lines[i].text);
    return out;
  }
  static bool has_line(const std::string& text) {
    for (const std::string& line : mouseover_texts())
      if (line == text) return true;
    return false;
  }
};

// Type 650 lies beyond the item table while 599 is still inside it. The queries on the bad record
// reset its stored type to -1, so a bad record is cleared in place.
TEST_F(ItemTest, ATypeBeyondTheTableReadsAsNoItemAndIsCleared) {
  item_record item = make_item(650);
  EXPECT_EQ(get_item_value(item), 0);
  EXPECT_EQ(get_item_variety(item), -1);
  EXPECT_FALSE(item_exists(item));
  EXPECT_EQ(item.type, -1);
  item_record fine = make_item(599);
  EXPECT_TRUE(item_exists(fine));
  EXPECT_EQ(fine.type, 599);
}

TEST_F(ItemTest, ValueAndSalePrice) {
  const struct {
    int16_t value, ability, variety, amount;
    int16_t worth, price;
  } cases[] = {
      {40, 12, 11, 3, 60, 12},         // half value per charge with an ability
      {25, 12, 11, 3, 36, 0},          // below 30 it does not sell
      {40, -1, 9, 3, 120, 24},         // no ability: full value each
      {40, 0, 9, 3, 120, 24},          // ability 0 counts as none here
      {40, 12, 11, 0, 40, 8},          // no amount: the plain value
      {1, -1, 14, 57, 57, 57},         // coins sell for their amount
      {20000, -1, 9, 3, 32767, 6553},  // held at the 16-bit limit
  };
  // Worked rows: value 40 with an ability and 3 charges is worth 3 × 20 = 60 and sells for 60 / 5
  // = 12. Value 25 halves to 12, giving 3 × 12 = 36, but sells for 0 under the 30 floor. 20000 × 3
  // is held at 32767 and sells for 32767 / 5 = 6553.
  for (const auto& k : cases) {
    item_types[20].value = k.value;
    item_types[20].ability = k.ability;
    item_types[20].variety = k.variety;
    const item_record item = make_item(20, k.amount);
    EXPECT_EQ(get_item_value(item), k.worth) << "value " << k.value << " amount " << k.amount;
    EXPECT_EQ(get_item_sell_price(item), k.price) << "value " << k.value;
  }
}

TEST_F(ItemTest, WeightTextOfTheDescription) {
  const struct {
    int16_t weight;
    const char* text;
  } cases[] = {{15, " Weight: 1.5 lbs."}, {20, " Weight: 2 lbs."}, {11, " Weight: 1.1 lbs."}};
  // Weight is kept in tenths: 15 reads 1.5, and 20 reads 2 with no decimal.
  for (const auto& k : cases) {
    item_types[21].weight = k.weight;
    reset_mouseover(nullptr, 0, 230);
    describe_item(make_item(21), false, -1, 0);
    EXPECT_TRUE(has_line(k.text)) << "weight " << k.weight;
  }
  // A weight of 10 or less adds no weight line at all.
  item_types[21].weight = 10;
  reset_mouseover(nullptr, 0, 230);
  describe_item(make_item(21), false, -1, 0);
  for (const std::string& line : mouseover_texts())
    EXPECT_EQ(line.find("Weight"), std::string::npos) << "10 and below show no weight";
}

TEST_F(ItemTest, DescribingDoesNotChangeTheItem) {
  item_types[22].charges = 0;
  item_types[22].value = 50;
  item_types[22].variety = 1;
  const item_record item = make_item(22, 5);
  describe_item(item, false, -1, 0);
  EXPECT_EQ(item.amount, 5);
  // 250 is the value of 50 per unit times the amount of 5.
  EXPECT_TRUE(has_line("Value: 250. ")) << "the line is shown as if the amount were 0";
}

TEST_F(ItemTest, BonusEnhancementAndForgeMaterialLines) {
  item_types[23].variety = 3;
  item_types[23].stats_to_affect[0] = 212;
  item_types[23].stats_addition[0] = -2;
  item_types[23].stats_to_affect[1] = 230;
  item_types[23].stats_to_affect[2] = 203;
  item_record item = make_item(23);
  item.enhancement = 1;
  // The expected text shows code 212 with an addition of -2 read as -10% evade, which is 5% per
  // point. Enhancement 1 reads as a 3% bonus, given to hit for variety 3. Codes 230 and 203 add
  // the two forge lines.
  describe_item(item, false, -1, 0);
  EXPECT_TRUE(has_line("-10% chance to evade attacks."));
  EXPECT_TRUE(has_line("Combine this with a weapon or piece of armor in an enchanted forge."));
  EXPECT_TRUE(has_line("Makes a weapon 3% more likely to hit."));
  EXPECT_TRUE(has_line("Makes armor provide 3% more protection."));
  EXPECT_TRUE(has_line("Enhancement: +3% bonus to hit."));
  // Variety 2 turns the same enhancement into protection, and the first line stays in colour 0.
  item_types[23].variety = 2;
  reset_mouseover(nullptr, 0, 230);
  describe_item(item, false, -1, 0);
  EXPECT_TRUE(has_line("Enhancement: +3% protection."));
  EXPECT_EQ(mouseover_box.lines[0].colour, 0);
}

TEST_F(ItemTest, StatisticBonusLinesNameTheStatisticByItsOwnString) {
  test_support::scratch_data_folder folder;
  // The statistic names come from the textskills.txt library written to the scratch folder. Codes
  // 0, 12 and 99 show the names given there, with the sign of the addition in front.
  folder.write_script("textskills.txt", "begintextlibrary; 0 = \"Might\"; 12 = \"Lunge\"; 99 = \"Last\";");
  const struct {
    int16_t code, amount;
    const char* line;
  } cases[] = {{0, 2, "+2 to Might."}, {12, -1, "-1 to Lunge."}, {99, 3, "+3 to Last."}};
  for (const auto& k : cases) {
    item_types[24].stats_to_affect[0] = k.code;
    item_types[24].stats_addition[0] = k.amount;
    reset_mouseover(nullptr, 0, 230);
    describe_item(make_item(24), false, -1, 0);
    EXPECT_TRUE(has_line(k.line)) << "code " << k.code;
  }
}

TEST_F(ItemTest, TheComparisonLinesUpTheSameAfterAnyDescription) {
  item_types[24].variety = 2;  // worn in slot 2
  abilities[6].abil_type = 0;
  creature_record& pc = make_creature(0, 0, 0);
  pc.items[2] = make_item(24);
  const struct { int16_t ability, enhancement; } cases[] = {{-1, 0}, {6, 0}, {6, 3}, {-1, 3}};
  for (const auto& k : cases) {
    item_types[24].ability = k.ability;
    item_record hovered = make_item(24);
    hovered.enhancement = static_cast<uint8_t>(k.enhancement);
    ASSERT_TRUE(describe_item_hover(hovered, point{0, 0}, short_rect{0, 0, 36, 36}, false, 0, 0));
    int found = -1;
    for (int i = 0; i <= mouseover_box.last_line; ++i)
      if (std::string(mouseover_box.lines[i].text) == "Currently Using:") found = i;
    ASSERT_GE(found, 0) << "ability " << k.ability;
    // Whatever ability or enhancement the hovered item carries, the worn item's header sits at
    // indent 12 in colour 3. The comparison block is therefore placed the same after any
    // description above it.
    EXPECT_EQ(mouseover_box.lines[found].indent, 12) << "ability " << k.ability << " enhancement " << k.enhancement;
    EXPECT_EQ(mouseover_box.lines[found].colour, 3);
  }
}

TEST_F(ItemTest, AnEquippedItemIsNotComparedWithItself) {
  item_types[24].variety = 2;  // worn in slot 2
  creature_record& pc = make_creature(0, 0, 0);
  pc.items[2] = make_item(24);
  auto compared = [] {
    for (int i = 0; i <= mouseover_box.last_line; ++i)
      if (std::string(mouseover_box.lines[i].text) == "Currently Using:") return true;
    return false;
  };
  // The worn item itself: its description alone.
  ASSERT_TRUE(describe_item_hover(pc.items[2], point{0, 0}, short_rect{0, 0, 36, 36}, false, 0, 0));
  EXPECT_FALSE(compared()) << "the worn item is compared with itself";
  // The same kind of item in the pack: compared with the one worn.
  pc.items[20] = make_item(24);
  ASSERT_TRUE(describe_item_hover(pc.items[20], point{0, 0}, short_rect{0, 0, 36, 36}, false, 0, 0));
  EXPECT_TRUE(compared());
}

// The sell screen's price is said of the hovered item: it stands under that item's lines, above
// the comparison, whether or not something is worn in its place.
TEST_F(ItemTest, AHoveredItemsOwnLineComesBeforeTheComparison) {
  item_types[24].variety = 2;  // worn in slot 2
  creature_record& pc = make_creature(0, 0, 0);
  pc.items[20] = make_item(24);
  auto index_of = [](const char* text) {
    for (int i = 0; i <= mouseover_box.last_line; ++i)
      if (std::string(mouseover_box.lines[i].text) == text) return i;
    return -1;
  };
  for (const bool worn : {true, false}) {
    // Slot 2 holds either the same kind of item or nothing, so both branches of the comparison are
    // covered.
    pc.items[2] = worn ? make_item(24) : item_record{};
    // The extra text is the last argument. With nothing worn, it ends up as the very last line of
    // the box.
    ASSERT_TRUE(describe_item_hover(pc.items[20], point{0, 0}, short_rect{0, 0, 36, 36}, true, 0, 0, "Sells for 18."));
    const int own = index_of("Sells for 18.");
    const int comparison = index_of("Currently Using:");
    ASSERT_GE(own, 0) << "worn " << worn;
    if (worn) {
      ASSERT_GE(comparison, 0);
      EXPECT_LT(own, comparison) << "the price reads as the worn item's";
    } else {
      EXPECT_EQ(comparison, -1);
      EXPECT_EQ(own, mouseover_box.last_line);
    }
  }
}

TEST_F(ItemTest, RequirementsAreListedForACreatureThatCannotUseIt) {
  item_types[24].variety = 2;
  item_types[24].min_str = 30;
  item_types[24].shaman = 2;
  make_creature(0, 0, 0);
  // Describing for creature 0 shows the refusal line and then each requirement the item sets.
  describe_item(make_item(24), true, 0, 0);
  EXPECT_TRUE(has_line("Can't equip this item."));
  EXPECT_TRUE(has_line("Minimum Strength: 30."));
  EXPECT_TRUE(has_line("Shaman required."));
}

TEST_F(ItemTest, ClassRulesOfUse) {
  // A class field of 1 bars that class. The Duelist in slot 0 is refused, while creatures 1 and 9
  // may use the item.
  item_types[25].duelist = 1;
  const item_record item = make_item(25);
  make_creature(0, 0, 5);  // a Duelist (class 0, second gender)
  make_creature(1, 0, 1);
  make_creature(9, 0, -1);
  EXPECT_FALSE(char_can_use_item(item, 0, false));
  EXPECT_TRUE(char_can_use_item(item, 1, false));
  EXPECT_TRUE(char_can_use_item(item, 9, false));
  // A value of 2 makes the class required, so the Duelist qualifies and creature 9, made with no
  // role, is refused.
  item_types[25].duelist = 2;
  EXPECT_TRUE(char_can_use_item(item, 0, false));
  EXPECT_FALSE(char_can_use_item(item, 9, false)) << "no role never matches a required class";
  EXPECT_FALSE(char_can_use_item(item, 3, false)) << "an empty slot";
}

TEST_F(ItemTest, StackingAndUsableAbility) {
  const struct {
    int16_t variety, amount;
    bool stackable;
  } cases[] = {{9, 1, true},  {10, 0, true},  {12, 1, true}, {13, 1, true},
               {11, 1, true}, {11, 0, false}, {3, 5, false}, {14, 5, false}};
  // In these cases, varieties 9, 10, 12 and 13 stack whatever the amount, and variety 11 stacks
  // only while it has an amount. Varieties 3 and 14 do not stack.
  for (const auto& k : cases) {
    item_types[26].variety = k.variety;
    EXPECT_EQ(item_is_stackable(make_item(26, k.amount)), k.stackable) << "variety " << k.variety;
  }
  // A variety 11 item whose ability has type 0 is usable only while its amount is above 0.
  item_types[27].variety = 11;
  item_types[27].ability = 3;
  abilities[3].abil_type = 0;
  EXPECT_TRUE(item_has_usable_ability(make_item(27, 1)));
  EXPECT_FALSE(item_has_usable_ability(make_item(27, 0)));
  item_types[27].variety = 15;
  item_types[27].ability = -1;
  EXPECT_TRUE(item_has_usable_ability(make_item(27, 0))) << "variety 15 is always usable";
}

TEST_F(ItemTest, AbilityRecordOfAnItem) {
  item_types[29].ability = 8;
  std::strcpy(abilities[8].name, "Blast");
  abilities[8].abil_type = 4;
  ability_record out;
  get_item_ability_record(make_item(29), out);
  EXPECT_STREQ(out.name, "Blast");
  EXPECT_EQ(out.abil_type, 4);
  item_types[29].ability = -1;
  get_item_ability_record(make_item(29), out);
  EXPECT_EQ(out.abil_type, -1);
  // abil_type is set to 4 first, so the -1 read next proves the call wrote the record for a
  // missing item instead of leaving it as it was.
  out.abil_type = 4;
  get_item_ability_record(make_item(-1), out);
  EXPECT_EQ(out.abil_type, -1);
}

TEST_F(ItemTest, ChargesRunOut) {
  item_record item = make_item(28, 2);
  // Using a charge lowers the amount by one. Using the last one removes the item by setting its
  // type to -1.
  use_item_charge(item);
  EXPECT_EQ(item.amount, 1);
  use_item_charge(item);
  EXPECT_EQ(item.type, -1);
}

TEST_F(ItemTest, FloorPlacementOrder) {
  item_types[30].variety = 1;
  const item_record item = make_item(30);
  const int32_t x = 5000, y = 7000;  // snaps to (4992, 6976)
  // 5000 and 7000 round down to multiples of 64: 78 × 64 = 4992 and 109 × 64 = 6976.
  const int32_t sx = 4992, sy = 6976;
  const struct {
    int32_t dx, dy;
  } expected[] = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}, {2, 0}};
  // Each placement fills a spot, so successive calls walk the search order. It runs from the
  // centre to the neighbours east, south, west and north, then the diagonals, then two east. Every
  // item gets a 64-wide box and a 36-wide picture.
  for (const auto& e : expected) {
    int16_t k = -1;
    ASSERT_TRUE(place_floor_item(item, x, y, &k, 0, false));
    EXPECT_EQ(floor_items[k].body.position.x, sx + 64 * e.dx);
    EXPECT_EQ(floor_items[k].body.position.y, sy + 64 * e.dy);
    EXPECT_EQ(int_rect_width(floor_items[k].body.box), 64);
    EXPECT_EQ(rect_width(floor_items[k].body.screen_box), 36);
  }
}

TEST_F(ItemTest, BounceSkipsTheCentreAndPutAwayTakesIt) {
  item_types[30].variety = 1;
  int16_t k = -1;
  // With bounce set, the centre is passed over, so the item lands one step east and starts with a
  // bounce of at least 27.
  ASSERT_TRUE(place_floor_item(make_item(30), 4992, 6976, &k, 0, true));
  EXPECT_EQ(floor_items[k].body.position.x, 4992 + 64);
  EXPECT_EQ(floor_items[k].body.position.y, 6976);
  EXPECT_GE(get_item_bounce(floor_items[k]), 27);

  // A plain item takes the free centre first, so the put-away item then lands on an occupied
  // point.
  ASSERT_TRUE(place_floor_item(make_item(30), 4992, 6976, &k, 0, false));
  item_record put_away = make_item(30);
  set_item_put_away(put_away, 1);
  ASSERT_TRUE(place_floor_item(put_away, 4992, 6976, &k, 0, false));
  EXPECT_EQ(floor_items[k].body.position.x, 4992) << "a put-away item takes the point itself";
  EXPECT_EQ(floor_items[k].body.position.y, 6976);
}

// Files one movement rectangle in every blockage block it touches.
void block_movement(const int_rect& r) {
  // Blocks are 2048 units square and indexed as [x block][y block], with rect fields given as top,
  // left, bottom, right. A list that is already full drops the rect.
  for (int bx = 0; bx < blockage_blocks; ++bx)
    for (int by = 0; by < blockage_blocks; ++by) {
      const int_rect block{by * 2048, bx * 2048, (by + 1) * 2048, (bx + 1) * 2048};
      blockage_list& l = movement_blockage[bx][by];
      if (int_rects_overlap(block, r) && l.count < blockage_list_size) l.rects[l.count++] = r;
    }
}

TEST_F(ItemTest, BlockedSpotsAreSkippedAndNoSpotRefuses) {
  clear_blockage();
  // This blocks every x below 5100. Every spot one step around (4992, 6976) overlaps it, even x
  // 5056, whose box reaches 5120, so the first free spot is two east, at 5120.
  block_movement(int_rect{0, 0, 32768, 5100});
  int16_t k = -1;
  ASSERT_TRUE(place_floor_item(make_item(30), 4992, 6976, &k, 0, false));
  EXPECT_EQ(floor_items[k].body.position.x, 4992 + 128) << "first free spot: (2, 0)";
  // With the whole map blocked, no spot is free and placement fails. It also fails for a missing
  // item and for a point off the map.
  block_movement(int_rect{0, 0, 32768, 32768});
  EXPECT_FALSE(place_floor_item(make_item(30), 4992, 6976, &k, 0, false));
  EXPECT_FALSE(place_floor_item(make_item(-1), 4992, 6976, &k, 0, false));
  EXPECT_FALSE(place_floor_item(make_item(30), -64, 6976, &k, 0, false)) << "off the map";
}

TEST_F(ItemTest, ItemsAtTheMapsEdgeStayOnTheMap) {
  // 32704 is the last 64-unit spot inside a 32768-unit map of 128 tiles of 256. Spots searched
  // outward from it must stay on the map, with or without bounce.
  const int32_t edge = 128 * 256 - 64;
  int16_t k = -1;
  for (int n = 0; n < 12; ++n) {
    ASSERT_TRUE(place_floor_item(make_item(30), edge, edge, &k, 0, n % 2 == 1));
    EXPECT_TRUE(loc_in_map_bounds(floor_items[k].body.position.x, floor_items[k].body.position.y));
    EXPECT_LE(floor_items[k].body.position.x, edge);
    EXPECT_LE(floor_items[k].body.position.y, edge);
  }
}

TEST_F(ItemTest, TheEightHundredAndFirstItemReplacesCheapJunk) {
  item_types[30].value = 500;
  item_types[450].value = 5;
  // Every slot is filled on a 100-wide grid of 64-unit spots. Slots 300 and 500 hold type 450,
  // worth 5, and the rest hold type 30, worth 500.
  for (int i = 0; i < floor_item_count; ++i) {
    floor_items[i] = make_item(i == 300 || i == 500 ? 450 : 30);
    floor_items[i].body.position = point{64 * (i % 100), 64 * (i / 100)};
  }
  int16_t k = -1;
  ASSERT_TRUE(place_floor_item(make_item(31), 20000, 20000, &k, 0, false));
  // The new item takes the cheap slot 300 and leaves the other cheap item in slot 500.
  EXPECT_EQ(k, 300);
  EXPECT_EQ(floor_items[500].type, 450);

  // Turning slot 500 into type 30 leaves no cheap item to replace, so the full floor refuses the
  // next one.
  floor_items[500].type = 30;
  EXPECT_FALSE(place_floor_item(make_item(31), 20000, 20000, &k, 0, false)) << "no cheap junk left: refused";
}

TEST_F(ItemTest, AFullFloorKeepsItsJunkWhenTheNewItemFindsNoSpot) {
  item_types[30].value = 500;
  item_types[450].value = 5;
  for (int i = 0; i < floor_item_count; ++i) {
    floor_items[i] = make_item(i == 300 ? 450 : 30);
    floor_items[i].body.position = point{64 * (i % 100), 64 * (i / 100)};
  }
  clear_blockage();
  block_movement(int_rect{0, 0, 32768, 32768});
  int16_t k = -1;
  // The floor is full and the whole map is blocked, so nothing is placed. Slot 300 keeps its junk
  // at its grid spot, (300 % 100 × 64, 300 / 100 × 64) = (0, 192).
  EXPECT_FALSE(place_floor_item(make_item(31), 20000, 20000, &k, 0, false));
  EXPECT_EQ(floor_items[300].type, 450) << "the junk stays when nothing was placed";
  EXPECT_EQ(floor_items[300].body.position.x, 0);
  EXPECT_EQ(floor_items[300].body.position.y, 192);
}

TEST_F(ItemTest, BouncingCoinsNearThePartyPickThemselvesUp) {
  test_support::roll_source_guard rolls;
  use_maximum_rolls();  // no unit passes the 20 percent roll: exactly the value
  item_types[40].variety = 14;
  item_types[40].value = 1;
  creature_record& pc = make_creature(0, 0, 0);
  // The party member's 128-unit box starts at (5000, 5000) and so covers the landing point (5100,
  // 5100).
  place_map_body(pc.body, 5000, 5000, 128, 128, 40, 60);
  party.coins = 10;
  int16_t k = -1;
  ASSERT_TRUE(place_floor_item(make_item(40, 30), 5100, 5100, &k, 0, true));
  ASSERT_TRUE(place_floor_item(make_item(40, 30), 5100, 5100, nullptr, 0, false));
  // Forty updates of every floor slot let the bouncing coins be collected, adding 30 to the 10
  // held, while the coins placed without a bounce stay where they are.
  for (int step = 0; step < 40; ++step)
    for (item_record& f : floor_items) update_floor_item(f);
  EXPECT_EQ(floor_items[k].type, -1);
  EXPECT_EQ(party.coins, 40);
  EXPECT_EQ(floor_items[k == 0 ? 1 : 0].type, 40) << "coins placed without a bounce stay";
  EXPECT_EQ(test_support::newest_log_line(), "You get 30 coins.");
}

}  // namespace
