/*
 * Exercises the creature group table in party.creature_groups, where each group is a fixed row of
 * creature slot numbers and -1 marks an empty slot. The tests cover adding, removing, counting and
 * looking up members, and rebuilding the party's group. Each test starts from a reset world and an
 * empty message log, so the log lines it reads are its own. Helpers turn a whole row into a
 * vector, so one EXPECT_EQ checks every slot, trailing empties included. Several tests write
 * numbers straight into rows to build states the add functions would refuse.
 */
#include "rules/groups.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "world/sound.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "ui/message_log.h"
#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "rules/health.h"
#include "rules/targets.h"

using test_support::make_creature;
using test_support::newest_log_kind;
using test_support::newest_log_line;

namespace {

class GroupsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    clear_message_log();
    party.console_shown = 1;  // short messages go to the log
  }

  // Copies every slot of the row, so a leftover member or a missing -1 anywhere makes the
  // comparison fail.
  static std::vector<int16_t> slots_of(int group) {
    const int16_t* g = party.creature_groups[group];
    return std::vector<int16_t>(g, g + creature_group_size);
  }
  // Pads the listed members with -1 up to the row size; group_of({}) is an all-empty row, and a -1
  // in the list stands for a hole left by a removal.
  static std::vector<int16_t> group_of(std::initializer_list<int16_t> members) {
    std::vector<int16_t> v(members);
    v.resize(creature_group_size, -1);
    return v;
  }
  // Log lines written since the test began.
  static int log_lines_written() {
    // Counts back from the newest line until the first empty one, capped at 60; this only works
    // because SetUp or the test cleared the log.
    int n = 0;
    while (n < 60 && !newest_log_line(n).empty()) ++n;
    return n;
  }

  test_support::roll_source_guard rolls_;
};

TEST_F(GroupsTest, ClearingEmptiesEveryGroupAndPutsTheStandingPartyInGroupZero) {
  make_creature(0);
  make_creature(1).health = -1;  // unconscious: not added
  make_creature(3);
  make_creature(20);
  // These stale entries, in group 0 and in the last group, show that clearing wipes rows rather
  // than only appending.
  party.creature_groups[0][9] = 20;
  party.creature_groups[39][4] = 20;
  clear_group();
  // Slot 1 is unconscious and slot 20 is not part of the party, so only 0 and 3 stand.
  EXPECT_EQ(slots_of(0), group_of({0, 3}));
  for (int g = 1; g < num_creature_groups; ++g) EXPECT_EQ(slots_of(g), group_of({})) << "group " << g;
}

TEST_F(GroupsTest, TheSameCreatureTwiceFillsTwoSlotsAndOneRemovalClearsTheFirst) {
  make_creature(20);
  make_creature(21);
  add_char_to_group(20, 5);
  add_char_to_group(21, 5);
  // Adding does not check for duplicates: 20 takes a third slot.
  add_char_to_group(20, 5);
  EXPECT_EQ(slots_of(5), group_of({20, 21, 20}));
  remove_char_from_group(20, 5);
  // Only the first matching slot is cleared, and the row is not compacted, so 20 is still a member
  // through slot 2.
  EXPECT_EQ(slots_of(5), group_of({-1, 21, 20}));
  EXPECT_TRUE(char_in_group(20, 5));
  add_char_to_group(20, 5);  // the first empty slot again
  EXPECT_EQ(slots_of(5), group_of({20, 21, 20}));
}

TEST_F(GroupsTest, AddingRefusesBadGroupsCreaturesThatAreNotOkAndFullGroups) {
  make_creature(20);
  make_creature(21).type = -1;  // freed slot
  // -1 and 1000 fall outside the table; 40 is refused too, and each refusal logs a red line.
  for (int16_t group : {int16_t{-1}, int16_t{40}, int16_t{1000}}) {
    add_char_to_group(20, group);
    EXPECT_EQ(newest_log_line(), "Creature assigned to group out of range.") << group;
    EXPECT_EQ(newest_log_kind(), log_kind_red);
  }
  clear_message_log();
  // -1, a freed slot, and 230 and 1003 beyond the table are all dropped without a log line.
  for (int16_t creature : {int16_t{-1}, int16_t{21}, int16_t{230}, int16_t{1003}}) add_char_to_group(creature, 2);
  EXPECT_EQ(slots_of(2), group_of({}));
  EXPECT_EQ(log_lines_written(), 0) << "a creature that is not ok is ignored without a word";

  // Repeating the same creature is enough to fill the row.
  for (int i = 0; i < creature_group_size; ++i) add_char_to_group(20, 2);
  EXPECT_EQ(num_chars_in_group(2), creature_group_size);
  add_char_to_group(20, 2);
  EXPECT_EQ(newest_log_line(), "Error: Creature 20 assigned to full group.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
}

TEST_F(GroupsTest, RangesAreHeldToTheCreatureTableAndABadGroupIsReportedOnce) {
  make_creature(8);
  make_creature(9);
  make_creature(229);
  // The range -5..300 is clipped to the creature table, and only existing creatures join, in
  // ascending order.
  add_range_to_group(-5, 300, 7);
  EXPECT_EQ(slots_of(7), group_of({8, 9, 229}));
  clear_message_log();
  // The bad group is reported once for the whole range, not once per creature.
  add_range_to_group(0, 229, 40);
  EXPECT_EQ(log_lines_written(), 1);
  EXPECT_EQ(newest_log_line(), "Creature assigned to group out of range.");
}

TEST_F(GroupsTest, DeadMembersAreNotCountedButFirstAndRandomMayStillAnswerThem) {
  make_creature(20).type = -1;  // died after joining
  make_creature(21);
  party.creature_groups[4][0] = 20;
  party.creature_groups[4][3] = 21;
  EXPECT_EQ(num_chars_in_group(4), 1);
  EXPECT_EQ(first_group_member(4), 20);
  EXPECT_EQ(get_group_member(4, 0), -1);
  EXPECT_EQ(get_group_member(4, 3), 21);
  // The first draw lands on an empty slot and is redrawn; the second lands on the dead member,
  // which is returned because only slot use is checked.
  use_queued_rolls({7, 0});  // slot 7 is empty, slot 0 holds the dead one
  EXPECT_EQ(random_group_member(4), 20);
  EXPECT_TRUE(char_in_group(20, 4));
  EXPECT_EQ(what_group_in(20), -1) << "a creature that is not ok is in no group";
  EXPECT_EQ(what_group_in(21), 4);

  creatures[21].type = -1;  // the last living member dies too
  EXPECT_EQ(num_chars_in_group(4), 0);
  EXPECT_EQ(first_group_member(4), -1);
  EXPECT_EQ(random_group_member(4), -1);
}

TEST_F(GroupsTest, WhatGroupInAnswersTheFirstGroupHoldingTheCreature) {
  make_creature(30);
  add_char_to_group(30, 12);
  add_char_to_group(30, 3);
  EXPECT_EQ(what_group_in(30), 3);
  EXPECT_EQ(what_group_in(31), -1);
  EXPECT_EQ(what_group_in(-1), -1);
  EXPECT_EQ(what_group_in(230), -1);
}

TEST_F(GroupsTest, ARandomDrawThatKeepsMissingSettlesOnTheFirstUsedSlot) {
  make_creature(40);
  party.creature_groups[6][4] = 40;
  // After every draw misses, the search falls back to the first used slot, which is 4 here.
  use_minimum_rolls();  // every draw shows slot 0, which is empty
  EXPECT_EQ(random_group_member(6), 40);
}

TEST_F(GroupsTest, MemberSlotsOutOfTheCreatureTableCountAsEmpty) {
  // A damaged save: numbers outside 0-229 in member slots.
  make_creature(50);
  // 500, -7 and 230 all lie outside 0-229, so only slot 3 holds a usable member.
  party.creature_groups[9][0] = 500;
  party.creature_groups[9][1] = -7;
  party.creature_groups[9][2] = 230;
  party.creature_groups[9][3] = 50;
  EXPECT_EQ(num_chars_in_group(9), 1);
  EXPECT_EQ(first_group_member(9), 50);
  for (int16_t n = 0; n < 3; ++n) EXPECT_EQ(get_group_member(9, n), -1) << n;
  use_queued_rolls({0, 1, 2, 3});
  EXPECT_EQ(random_group_member(9), 50);
  EXPECT_FALSE(char_in_group(500, 9));
  remove_char_from_group(500, 9);
  EXPECT_EQ(party.creature_groups[9][0], 500) << "nothing is named 500, so nothing is removed";
  add_char_to_group(50, 9);
  // Slot 0 is the first unusable slot, so 50 replaces 500 there, while -7 and 230 stay as they
  // were.
  EXPECT_EQ(slots_of(9), group_of({50, -7, 230, 50})) << "the first unusable slot takes the newcomer";
}

TEST_F(GroupsTest, EmptySlotsAreNeverTakenForTheCreatureMinusOne) {
  // A -1 in an empty slot is never treated as a member, so removing -1 leaves the row untouched.
  EXPECT_FALSE(char_in_group(-1, 0));
  remove_char_from_group(-1, 0);
  remove_char_from_all_groups(-1);
  EXPECT_EQ(slots_of(0), group_of({}));
}

TEST_F(GroupsTest, MembersAndGroupsOutOfRangeAnswerNothing) {
  make_creature(20);
  add_char_to_group(20, 1);
  for (int16_t group : {int16_t{-1}, int16_t{40}}) {
    EXPECT_EQ(num_chars_in_group(group), 0);
    EXPECT_EQ(get_group_member(group, 0), -1);
    EXPECT_EQ(first_group_member(group), -1);
    EXPECT_EQ(random_group_member(group), -1);
    EXPECT_FALSE(char_in_group(20, group));
  }
  // Member indexes below 0 or at the row size answer -1 too.
  EXPECT_EQ(get_group_member(1, -1), -1);
  EXPECT_EQ(get_group_member(1, creature_group_size), -1);
}

TEST_F(GroupsTest, RemovingFromAllGroupsClearsEverySlotHoldingTheCreature) {
  make_creature(20);
  make_creature(21);
  add_char_to_group(20, 1);
  add_char_to_group(21, 1);
  add_char_to_group(20, 1);
  add_char_to_group(20, 39);
  remove_char_from_all_groups(20);
  EXPECT_EQ(slots_of(1), group_of({-1, 21, -1}));
  EXPECT_EQ(slots_of(39), group_of({}));
}

TEST_F(GroupsTest, ACreatureThatDiesLeavesItsGroupsSoItsSlotsNextHolderJoinsNone) {
  make_creature(20);
  add_char_to_group(20, 3);
  // Killing removes the creature from every group, so the new creature put into slot 20 inherits
  // nothing.
  kill_char(20, false);
  make_creature(20);  // a new creature put into the freed slot
  EXPECT_FALSE(char_in_group(20, 3));
  EXPECT_EQ(num_chars_in_group(3), 0);
}

TEST_F(GroupsTest, RebuildingThePartyGroupKeepsOnlyTheStandingParty) {
  make_creature(0);
  make_creature(2);
  make_creature(5).presence = 1;  // away from the map
  make_creature(60);
  // 60 and the bogus 777 are outside the party, and slot 5 is away from the map, so the rebuild
  // drops all three.
  add_char_to_group(60, 0);
  party.creature_groups[0][9] = 777;
  rebuild_party_group();
  EXPECT_EQ(slots_of(0), group_of({0, 2}));
  EXPECT_EQ(first_group_member(0), 0);
}

TEST_F(GroupsTest, ResettingActionsStopsEveryoneButLetsTheDyingFinish) {
  test_support::fake_clock clock;
  creature_record& walker = make_creature(1);
  walker.action = 3;
  creature_record& dying = make_creature(30);
  dying.action = 13;
  dying.anim.type = 5;
  dying.health = -4;
  // Both the pending object use and a delayed sound are set up so the test can see the reset clear
  // them.
  object_use_value = 6;
  play_sound_delay(4, 500);
  ASSERT_EQ(delayed_sounds[0].sound, 4);

  reset_char_actions();
  EXPECT_EQ(walker.action, 0);
  // Action 13 with a type 5 animation and negative health is a dying creature; the reset leaves
  // both its action and its animation in place.
  EXPECT_EQ(dying.action, 13);
  EXPECT_EQ(dying.anim.type, 5);
  EXPECT_EQ(object_use_value, -1);
  for (const delayed_sound_record& d : delayed_sounds) EXPECT_EQ(d.sound, -1);
}

}  // namespace
