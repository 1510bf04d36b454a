/*
 * Checks the per-slot predicates of the creature table (active, present, used, usable), the party
 * lookups built on them, and swap_char_slots, which must rewrite every stored slot number that
 * names either swapped creature. Each test starts from a world emptied by the fixture, fills slots
 * with make_creature, then changes health, presence or layer to reach each case. Tests that turn
 * on party-only mode, fill selection_slots or give a creature a script undo that before they end.
 */
#include "world/char_slots.h"
#include "rules/slot_swap.h"
#include "ui/mouse.h"
#include "rules/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/main_loop.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/creatures.h"
#include "world/party_record.h"

using test_support::make_creature;

namespace {

// Shares one SetUp so that creatures made in one test never remain in the next.
class CharSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_world(); }
};

// Out-of-range slots (-1, 229, 230, 1000) and the never-made slot 4 fail every check. Down, absent
// and presence-0 party slots count as used but are neither active nor present. The dying slot 8
// stays active, and slot 9 on another layer is active but not present. Outside party-only mode,
// usable always equals active.
TEST_F(CharSlotsTest, SlotTestsAcrossTheTable) {
  make_creature(0);                 // standing party member
  make_creature(1).health = -1;     // down
  make_creature(2).presence = 1;    // absent
  make_creature(3).presence = 0;    // present, not counted in the party
  make_creature(8).health = -1;     // a dying creature
  make_creature(9).body.layer = 1;  // on the other layer
  // One row per slot, holding its expected answers.
  const struct {
    int16_t slot;
    bool active, present, used;
  } cases[] = {{-1, false, false, false},  {0, true, true, true},      {1, false, false, true},
               {2, false, false, true},    {3, false, false, true},    {4, false, false, false},
               {8, true, true, true},      {9, true, false, true},     {229, false, false, false},
               {230, false, false, false}, {1000, false, false, false}};
  for (const auto& k : cases) {
    EXPECT_EQ(char_is_active(k.slot), k.active) << "slot " << k.slot;
    EXPECT_EQ(char_is_present(k.slot), k.present) << "slot " << k.slot;
    EXPECT_EQ(char_slot_used(k.slot), k.used) << "slot " << k.slot;
    EXPECT_EQ(char_is_usable(k.slot), k.active) << "slot " << k.slot;
  }
}

// In party-only mode presence decides instead of health: slot 1 counts while down, slot 2 with
// presence 1 does not, and the non-party slot 8 is refused.
TEST_F(CharSlotsTest, PartyOnlyModeCountsPartySlotsInStateZeroOrTwo) {
  make_creature(0);
  make_creature(1).health = -1;
  make_creature(2).presence = 1;
  make_creature(3).presence = 0;
  make_creature(8);
  party.party_only_mode = 1;
  EXPECT_TRUE(char_is_usable(0));
  EXPECT_TRUE(char_is_usable(1)) << "standing or not";
  EXPECT_FALSE(char_is_usable(2));
  EXPECT_TRUE(char_is_usable(3));
  EXPECT_FALSE(char_is_usable(8));
  EXPECT_FALSE(char_is_usable(-1));
  // Puts normal mode back, since party is shared global state.
  party.party_only_mode = 0;
}

// An empty table answers -1 to both lookups. Once slot 3 falls, the main character is reported
// missing rather than replaced. Once slot 1 is absent, no first member is found, because the only
// other member, slot 3, is down.
TEST_F(CharSlotsTest, FirstAndMainPartyMembers) {
  EXPECT_EQ(get_first_pc(), -1);
  EXPECT_EQ(get_main_pc(), -1);
  make_creature(1, 0, 12);
  make_creature(3, 0, 4);
  EXPECT_EQ(get_first_pc(), 1);
  EXPECT_EQ(get_main_pc(), 3);
  creatures[3].health = -1;
  EXPECT_EQ(get_main_pc(), -1) << "a fallen main character is not found";
  creatures[1].presence = 1;
  EXPECT_EQ(get_first_pc(), -1);
}

// Slots 1 and 2 tie at 7 and slot 1 is reported, so the first holder found wins. When every value
// is 0, the result is 0 and slot 0.
TEST_F(CharSlotsTest, HighestStatFirstWinsTies) {
  make_creature(0).stats[36] = 4;
  make_creature(1).stats[36] = 7;
  make_creature(2).stats[36] = 7;
  int16_t slot = -1;
  EXPECT_EQ(get_highest_stat(36, &slot), 7);
  EXPECT_EQ(slot, 1);
  EXPECT_EQ(get_highest_stat(50, &slot), 0);
  EXPECT_EQ(slot, 0) << "all 0: the first standing party member";
}

}  // namespace

namespace {

// Plants both slot numbers in every kind of reference: a foe's target, last attacker and threat
// list, a summon's summoner and friend target, group 5, the selection and the script owner. After
// the swap, each reference must point at where its creature now lives, while the slot field of
// each record matches its new index.
TEST_F(CharSlotsTest, SwappingTwoMembersKeepsEveryReference) {
  creature_record& a = make_creature(1, 0, 0);
  std::snprintf(a.name, sizeof a.name, "Ada");
  creature_record& b = make_creature(3, 0, 11);
  std::snprintf(b.name, sizeof b.name, "Bo");
  creature_record& foe = make_creature(20);
  foe.target = 1;
  foe.last_attacker = 3;
  foe.threat_targets[0] = 3;
  foe.threat_targets[1] = 1;
  creature_record& pet = make_creature(210);
  pet.summoner = 1;
  pet.friend_target = 3;
  // The group membership should move with the creature, from 1 to 3.
  clear_group();
  add_char_to_group(1, 5);
  selection_slots[0] = 3;
  selection_slots[1] = 1;
  creature_scripts[1] = std::make_unique<script_record>();
  creature_scripts[1]->owner = 1;

  // The script record moves from index 1 to index 3, and its owner is rewritten too.
  swap_char_slots(1, 3);

  EXPECT_STREQ(creatures[3].name, "Ada");
  EXPECT_STREQ(creatures[1].name, "Bo");
  EXPECT_EQ(creatures[3].slot, 3);
  EXPECT_EQ(creatures[1].slot, 1);
  EXPECT_EQ(foe.target, 3);
  EXPECT_EQ(foe.last_attacker, 1);
  EXPECT_EQ(foe.threat_targets[0], 1);
  EXPECT_EQ(foe.threat_targets[1], 3);
  EXPECT_EQ(pet.summoner, 3);
  EXPECT_EQ(pet.friend_target, 1);
  EXPECT_TRUE(char_in_group(3, 5));
  EXPECT_FALSE(char_in_group(1, 5));
  EXPECT_EQ(selection_slots[0], 1);
  EXPECT_EQ(selection_slots[1], 3);
  ASSERT_TRUE(creature_scripts[3]);
  EXPECT_EQ(creature_scripts[3]->owner, 3);
  EXPECT_FALSE(creature_scripts[1]);
  // Empties the shared selection and script tables so later tests start clean.
  for (int16_t& s : selection_slots) s = -1;
  creature_scripts[3].reset();
}

// In combat the order of the round and the turn times go with the swapped creatures.
TEST_F(CharSlotsTest, SwappingKeepsEachCreaturesPlaceInTheRound) {
  make_creature(1, 0, 0);
  make_creature(3, 0, 11);
  // Slot 3 appears twice and both entries become 1, while the bystander 20 stays as it is.
  const int16_t order[] = {3, 20, 1, 3};
  std::fill(std::begin(combat_order), std::end(combat_order), int16_t{-1});
  std::copy(std::begin(order), std::end(order), combat_order);
  last_chosen_combatant = 3;
  // Turn times travel with their creatures: afterwards 111 sits at slot 3.
  char_turn_time[1] = 111;
  char_turn_time[3] = 333;
  swap_char_slots(1, 3);
  EXPECT_EQ(combat_order[0], 1);
  EXPECT_EQ(combat_order[1], 20);
  EXPECT_EQ(combat_order[2], 3);
  EXPECT_EQ(combat_order[3], 1);
  EXPECT_EQ(last_chosen_combatant, 1);
  EXPECT_EQ(char_turn_time[3], 111u);
  EXPECT_EQ(char_turn_time[1], 333u);
}

// The stat total adds a and b: 3 + 4 = 7. The item count adds the amounts 3 and 1 to give 4, and
// the two take_item calls together leave 3. Role 13 is found by get_pc_by_role while absent, but
// char_in_party finds it only after set_pc_presence makes it present. Giving role 12 presence 1
// also sets its health to -1, so 2 usable members remain.
TEST_F(CharSlotsTest, PartyWideQueries) {
  creature_record& a = make_creature(0, 0, 0);
  creature_record& b = make_creature(1, 0, 12);
  make_creature(2, 0, 13).presence = 1;
  a.stats[20] = 3;
  b.stats[20] = 4;
  EXPECT_EQ(get_stat_total(20), 7);
  a.items[22] = test_support::make_item(7, 3);
  b.items[5] = test_support::make_item(7, 1);
  EXPECT_EQ(num_of_item(7), 4);
  EXPECT_TRUE(take_item(7, true, false));  // b's is in an equipped slot
  EXPECT_TRUE(take_item(7, false, true));
  EXPECT_EQ(num_of_item(7), 3);
  EXPECT_FALSE(take_item(-1, false, false));
  EXPECT_EQ(char_in_party(12), 1);
  EXPECT_EQ(char_in_party(13), -1);  // absent
  EXPECT_EQ(get_pc_by_role(13), 2);
  set_pc_presence(13, 2);
  EXPECT_EQ(char_in_party(13), 2);
  set_pc_presence(12, 1);
  EXPECT_EQ(b.health, -1);
  EXPECT_EQ(count_usable_pcs(8), 2);
}

}  // namespace
