/*
 * Checks the equipment code on creature records built by the test_support fixtures. It covers
 * encumbrance against carry capacity, merging and adding pack stacks under a per-stack cap, coins
 * passed to the party, and taking and counting items. It also covers equipping by variety or
 * explicit slot, the action-point cost in combat, enhancement counting and rewards. SetUp resets
 * the world and gives item types 10 to 15 the varieties the tests rely on. Creature 0 is treated
 * as a party member and creature 8 is not. Pack slots run from first_pack_slot up to
 * char_item_slots, and new items land at slot 20 first.
 */
#include "world/notices.h"
#include "world/equipment.h"

#include <gtest/gtest.h>

#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "ui/inventory_screen.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

using test_support::make_creature;
using test_support::make_item;

namespace {

// Item types of the fixture.
constexpr int16_t arrows = 10;  // stackable (variety 9)
constexpr int16_t coins = 11;   // variety 14, worth 1 each
constexpr int16_t sword = 12;   // one-handed weapon (variety 3)
constexpr int16_t helmet = 13;  // variety 2, equips to slot 2
constexpr int16_t wand = 14;    // charged (variety 11)
constexpr int16_t curio = 15;   // variety 30: outside the equip table

class EquipmentTest : public ::testing::Test {
 protected:
  // The varieties are written after reset_world, so the reset cannot undo them.
  void SetUp() override {
    test_support::reset_world();
    item_types[arrows].variety = 9;
    item_types[coins].variety = 14;
    item_types[coins].value = 1;
    item_types[sword].variety = 3;
    item_types[helmet].variety = 2;
    item_types[wand].variety = 11;
    item_types[curio].variety = 30;
  }
};

TEST_F(EquipmentTest, EncumbranceThresholdsWithStrengthTen) {
  creature_types[0].statistics[0] = 8;  // 10 with the party bonus
  item_types[helmet].weight = 0;
  creature_record& pc = make_creature(0);
  ASSERT_EQ(get_stat(pc, 0), 10);
  EXPECT_EQ(get_char_carry_capacity(pc), 700);
  pc.items[2] = make_item(helmet);
  const struct {
    int16_t weight;
    int16_t encumbrance;
  } cases[] = {{699, 0}, {700, 1}, {749, 1}, {750, 2}, {760, 2}, {0, 0}};
  for (const auto& k : cases) {
    item_types[helmet].weight = k.weight;
    EXPECT_EQ(get_char_encumbrance(pc), k.encumbrance) << "weight " << k.weight;
  }
  item_types[helmet].weight = 760;
  // The same 760-weight helmet moved into pack slot 30 gives 0, so only equipped slots count
  // toward encumbrance.
  pc.items[2].type = -1;
  pc.items[30] = make_item(helmet);
  EXPECT_EQ(get_char_encumbrance(pc), 0) << "the pack weighs nothing";
}

// Stacks merge only if the sum stays within the cap. 15000 + 15000 = 30000 fits, while 35000 and
// 40000 do not, so the cap lies between 30000 and 34999.
TEST_F(EquipmentTest, PackStacksMergeOnlyUpToTheCap) {
  creature_record& pc = make_creature(0);
  pc.items[20] = make_item(arrows, 20000);
  pc.items[21] = make_item(arrows, 20000);
  pc.items[22] = make_item(arrows, 15000);
  pc.items[23] = make_item(arrows, 15000);
  merge_char_item_stacks(pc);
  // 20000 + 15000 passes the cap too: only the two 15000s and nothing else can meet.
  EXPECT_EQ(pc.items[20].amount, 20000);
  EXPECT_EQ(pc.items[21].amount, 20000);
  EXPECT_EQ(pc.items[22].amount, 30000);
  EXPECT_EQ(pc.items[23].type, -1);
}

TEST_F(EquipmentTest, GivingAStackNeverPassesTheCap) {
  creature_record& npc = make_creature(8);
  npc.items[20] = make_item(arrows, 25000);
  // 25000 + 10000 would pass the cap, so the new stack takes the next free slot, 21, whole instead
  // of being split.
  EXPECT_TRUE(add_item_to_char(npc, make_item(arrows, 10000)));
  EXPECT_EQ(npc.items[20].amount, 25000);
  EXPECT_EQ(npc.items[21].type, arrows);
  EXPECT_EQ(npc.items[21].amount, 10000);
  // 25000 + 5000 = 30000 fits, so slot 20, the first stack with room, takes it.
  EXPECT_TRUE(add_item_to_char(npc, make_item(arrows, 5000)));
  EXPECT_EQ(npc.items[20].amount, 30000) << "the first stack with room takes it";
}

TEST_F(EquipmentTest, CoinsGoToThePartyFromPartyMembersOnly) {
  // For a party member, 50 coins of value 1 become 50 party coins and no slot is used; a
  // non-member keeps the coins as an item.
  party.coins = 100;
  creature_record& pc = make_creature(0);
  EXPECT_TRUE(add_item_to_char(pc, make_item(coins, 50)));
  EXPECT_EQ(party.coins, 150);
  for (const item_record& item : pc.items) EXPECT_EQ(item.type, -1);

  creature_record& npc = make_creature(8);
  EXPECT_TRUE(add_item_to_char(npc, make_item(coins, 50)));
  EXPECT_EQ(party.coins, 150);
  EXPECT_EQ(npc.items[20].type, coins);
}

TEST_F(EquipmentTest, GivenItemsLoseTheirPropertyAndPutAwayFlags) {
  creature_record& npc = make_creature(8);
  item_record item = make_item(helmet);
  item.item_flags = item_flag_property | item_flag_put_away;
  EXPECT_TRUE(add_item_to_char(npc, item));
  EXPECT_EQ(npc.items[20].item_flags, 0);
}

// The refusal must leave every pack slot as it was, not partly filled.
TEST_F(EquipmentTest, AFullPackRefusesAndLeavesTheCreatureAlone) {
  creature_record& npc = make_creature(8);
  for (int s = first_pack_slot; s < char_item_slots; ++s) npc.items[s] = make_item(helmet);
  EXPECT_FALSE(add_item_to_char(npc, make_item(sword)));
  for (int s = first_pack_slot; s < char_item_slots; ++s) EXPECT_EQ(npc.items[s].type, helmet);
}

// The third argument takes the item and the fourth skips the pack. A stack of 1 empties its slot,
// and the sword goes whole even at amount 5. The wand only loses one of its 3.
TEST_F(EquipmentTest, TakingRemovesLastItemsAndWeaponsWhole) {
  creature_record& pc = make_creature(0);
  pc.items[20] = make_item(arrows, 1);
  pc.items[21] = make_item(sword, 5);
  pc.items[22] = make_item(wand, 3);
  EXPECT_TRUE(take_char_item(pc, arrows, true, false));
  EXPECT_EQ(pc.items[20].type, -1);
  EXPECT_TRUE(take_char_item(pc, sword, true, false));
  EXPECT_EQ(pc.items[21].type, -1);
  EXPECT_TRUE(take_char_item(pc, wand, true, false));
  EXPECT_EQ(pc.items[22].amount, 2);
  EXPECT_TRUE(take_char_item(pc, wand, false, false));
  EXPECT_EQ(pc.items[22].amount, 2) << "without the take flag it only looks";
  EXPECT_FALSE(take_char_item(pc, wand, true, true)) << "the pack is not searched";
  EXPECT_EQ(count_char_item(pc, wand), 2);
  pc.items[5] = make_item(helmet, 0);
  EXPECT_EQ(count_char_item(pc, helmet), 1) << "an amount below 2 counts one";
}

// With slot -1 the variety picks the slot, so the helmet goes to slot 2. Out of combat, out
// returns whatever was in that slot, which is empty (-1) the first time.
TEST_F(EquipmentTest, EquipByVarietyAndExplicitSlot) {
  creature_record& pc = make_creature(0);
  item_record out = make_item(helmet);
  EXPECT_TRUE(equip_char_item(pc, make_item(helmet), out, -1));
  EXPECT_EQ(pc.items[2].type, helmet);
  EXPECT_EQ(out.type, -1);

  out = make_item(-1);
  EXPECT_TRUE(equip_char_item(pc, make_item(helmet), out, -1));
  EXPECT_EQ(out.type, helmet) << "out of combat the old piece comes back";

  // 55 is past the last slot, 54. Variety 30 lies beyond the equip table, and variety 9 has no
  // slot of its own but can be placed explicitly in slot 16.
  EXPECT_FALSE(equip_char_item(pc, make_item(helmet), out, 55)) << "no slot 55";
  EXPECT_FALSE(equip_char_item(pc, make_item(curio), out, -1)) << "variety beyond the table";
  EXPECT_FALSE(equip_char_item(pc, make_item(arrows), out, -1)) << "variety 9 cannot be worn";
  EXPECT_TRUE(equip_char_item(pc, make_item(arrows, 40), out, 16));
  EXPECT_TRUE(equip_char_item(pc, make_item(arrows, 60), out, 16));
  EXPECT_EQ(pc.items[16].amount, 100) << "a stack joins the same stack";
}

// Equipping in combat costs 1000 action points: 500 is refused with both messages, and 3000 drops
// to 2000.
TEST_F(EquipmentTest, EquipInCombatCostsActionPointsAndMovesTheOldPieceToThePack) {
  game_mode = game_mode_combat;
  creature_record& pc = make_creature(0);
  pc.ap = 500;
  item_record out = make_item(-1);
  EXPECT_FALSE(equip_char_item(pc, make_item(helmet), out, -1));
  EXPECT_EQ(test_support::newest_log_line(), "Equip: Failed. Not enough action points.");
  EXPECT_STREQ(inventory_help_line, "Equip item failed. You don't have enough action points.");

  pc.ap = 3000;
  pc.items[2] = make_item(helmet);
  pc.items[2].enhancement = 4;
  EXPECT_TRUE(equip_char_item(pc, make_item(helmet), out, -1));
  EXPECT_EQ(pc.ap, 2000);
  // In combat the replaced piece goes to the first free pack slot instead of to out.
  EXPECT_EQ(pc.items[20].enhancement, 4) << "the old helmet went to the pack";
  EXPECT_EQ(out.type, -1);

  // With the pack full, the swap is undone and slot 2 keeps the helmet that was equipped by the
  // successful call above.
  for (int s = first_pack_slot; s < char_item_slots; ++s) pc.items[s] = make_item(sword);
  EXPECT_FALSE(equip_char_item(pc, make_item(helmet), out, -1));
  EXPECT_EQ(test_support::newest_log_line(), "Equip: Failed. No room in pack to replace equipped item.");
  EXPECT_EQ(pc.items[2].type, helmet);
  EXPECT_EQ(pc.items[2].enhancement, 0) << "the old piece is back in its slot";
}

// Equipping onto a pack slot in combat: the old item must find a home other than the slot it
// leaves, or the new item would overwrite it there. Nothing may be lost or duplicated.
TEST_F(EquipmentTest, EquipInCombatOntoAPackSlotKeepsTheOldItem) {
  // The cases cover target 25 with a free slot 26, target 25 with no free slot, the first pack
  // slot 20 with room, and the last slot 54, which has nothing after it.
  game_mode = game_mode_combat;
  const struct {
    int16_t target;
    bool room_after;  // a free pack slot after the target
  } cases[] = {{25, true}, {25, false}, {20, true}, {54, false}};
  for (const auto& k : cases) {
    creature_record& pc = make_creature(0);
    pc.ap = 3000;
    for (int s = first_pack_slot; s < char_item_slots; ++s) pc.items[s] = make_item(sword);
    pc.items[k.target] = make_item(helmet);
    pc.items[k.target].enhancement = 7;
    if (k.room_after) pc.items[k.target + 1].type = -1;
    item_record out = make_item(-1);
    item_record wand_item = make_item(wand, 3);
    // On success the wand takes the target slot and the old helmet moves to the next slot, keeping
    // its enhancement. On failure the helmet, the action points and the wand's absence are all
    // unchanged.
    const bool equipped = equip_char_item(pc, wand_item, out, k.target);
    const char* context = k.room_after ? "with room" : "without room";
    EXPECT_EQ(equipped, k.room_after) << k.target << " " << context;
    EXPECT_EQ(count_char_item(pc, helmet), 1) << k.target << " " << context;
    EXPECT_EQ(count_char_item(pc, wand), k.room_after ? 3 : 0) << k.target << " " << context;
    if (k.room_after) {
      EXPECT_EQ(pc.items[k.target].type, wand) << k.target;
      EXPECT_EQ(pc.items[k.target + 1].type, helmet) << k.target;
      EXPECT_EQ(pc.items[k.target + 1].enhancement, 7) << k.target;
      EXPECT_EQ(pc.ap, 2000) << k.target;
    } else {
      EXPECT_EQ(pc.items[k.target].type, helmet) << k.target;
      EXPECT_EQ(pc.items[k.target].enhancement, 7) << k.target;
      EXPECT_EQ(pc.ap, 3000) << k.target;
      EXPECT_EQ(test_support::newest_log_line(), "Equip: Failed. No room in pack to replace equipped item.");
    }
  }
}
// Slots 0, 3, 11 and 20 each hold an item with enhancement 5. Modes 0, 1 and 2 count 1, 2 and 3 of
// them, so the mode decides which slots are searched.
TEST_F(EquipmentTest, EnhancementCountsByMode) {
  creature_record& c = make_creature(8);
  c.items[0] = make_item(sword);
  c.items[0].enhancement = 5;
  c.items[11] = make_item(sword);
  c.items[11].enhancement = 5;
  c.items[3] = make_item(helmet);
  c.items[3].enhancement = 5;
  c.items[20] = make_item(helmet);
  c.items[20].enhancement = 5;
  EXPECT_EQ(count_char_enhancement(c, 5, 0), 1);
  EXPECT_EQ(count_char_enhancement(c, 5, 1), 2);
  EXPECT_EQ(count_char_enhancement(c, 5, 2), 3);
}

// The reward's amount is the type's charge count, 7. Type 600 lies past the item table and is
// refused.
TEST_F(EquipmentTest, RewardGivesTheTypeWithItsCharges) {
  item_types[wand].charges = 7;
  creature_record& npc = make_creature(8);
  EXPECT_TRUE(reward_give(npc, wand));
  EXPECT_EQ(npc.items[20].amount, 7);
  EXPECT_FALSE(reward_give(npc, 600));
}

}  // namespace
