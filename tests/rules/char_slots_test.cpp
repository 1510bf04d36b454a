/*
 * Checks the slot predicates over the creature table: active, present, used and usable. Slots
 * below zero and the out-of-range 229, 230 and 1000 come out false for all of them. It also checks
 * party-only mode, the first and main party members, and the highest-stat lookup.
 */
#include "rules/char_slots.h"

#include <gtest/gtest.h>

#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/party_record.h"

using test_support::make_creature;

namespace {

class CharSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_world(); }
};

TEST_F(CharSlotsTest, SlotTestsAcrossTheTable) {
  make_creature(0);                        // standing party member
  make_creature(1).health = -1;            // down
  make_creature(2).presence = 1;           // absent
  make_creature(3).presence = 0;           // present, not counted in the party
  make_creature(8).health = -1;            // a dying creature
  make_creature(9).body.layer = 1;         // on the other layer
  // A dying creature still counts as active, while one on the other layer is active but not
  // present; slot 4 was never made and is unused.
  const struct {
    int16_t slot;
    bool active, present, used;
  } cases[] = {{-1, false, false, false}, {0, true, true, true},    {1, false, false, true},
               {2, false, false, true},   {3, false, false, true},  {4, false, false, false},
               {8, true, true, true},     {9, true, false, true},   {229, false, false, false},
               {230, false, false, false}, {1000, false, false, false}};
  for (const auto& k : cases) {
    EXPECT_EQ(char_is_active(k.slot), k.active) << "slot " << k.slot;
    EXPECT_EQ(char_is_present(k.slot), k.present) << "slot " << k.slot;
    EXPECT_EQ(char_slot_used(k.slot), k.used) << "slot " << k.slot;
    // Outside party-only mode, usable agrees with active on every row.
    EXPECT_EQ(char_is_usable(k.slot), k.active) << "slot " << k.slot;
  }
}

TEST_F(CharSlotsTest, PartyOnlyModeCountsPartySlotsInStateZeroOrTwo) {
  make_creature(0);
  make_creature(1).health = -1;
  make_creature(2).presence = 1;
  make_creature(3).presence = 0;
  make_creature(8);
  // In this mode only slots 0 to 3 are checked by presence: a fallen member stays usable, presence
  // 1 is refused, and slot 8 is refused even when standing.
  party.party_only_mode = 1;
  EXPECT_TRUE(char_is_usable(0));
  EXPECT_TRUE(char_is_usable(1)) << "standing or not";
  EXPECT_FALSE(char_is_usable(2));
  EXPECT_TRUE(char_is_usable(3));
  EXPECT_FALSE(char_is_usable(8));
  EXPECT_FALSE(char_is_usable(-1));
  party.party_only_mode = 0;
}

TEST_F(CharSlotsTest, FirstAndMainPartyMembers) {
  EXPECT_EQ(get_first_pc(), -1);
  EXPECT_EQ(get_main_pc(), -1);
  make_creature(1, 0, 12);
  make_creature(3, 0, 4);
  EXPECT_EQ(get_first_pc(), 1);
  EXPECT_EQ(get_main_pc(), 3);
  creatures[3].health = -1;
  // Slot 1 is not taken as main in slot 3's place.
  EXPECT_EQ(get_main_pc(), -1) << "a fallen main character is not found";
  creatures[1].presence = 1;
  EXPECT_EQ(get_first_pc(), -1);
}

TEST_F(CharSlotsTest, HighestStatFirstWinsTies) {
  make_creature(0).stats[36] = 4;
  make_creature(1).stats[36] = 7;
  make_creature(2).stats[36] = 7;
  int16_t slot = -1;
  EXPECT_EQ(get_highest_stat(36, &slot), 7);
  EXPECT_EQ(slot, 1);
  // When no one has the stat, the result is 0 and the first standing party member.
  EXPECT_EQ(get_highest_stat(50, &slot), 0);
  EXPECT_EQ(slot, 0) << "all 0: the first standing party member";
}

}  // namespace
