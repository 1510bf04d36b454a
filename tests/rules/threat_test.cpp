/*
 * Checks the per-creature threat lists, where each creature slot holds threat_list_size parallel
 * entries of a target slot and a hate value, and an unused entry reads target -1 and hate 0. Each
 * test builds a small scene with the fixture's place helper, then calls add_threat, prune_threats,
 * clear_threats, best_threat_target, spread_threat, spread_threat_near or kill_char. It reads the
 * outcome through get_threat, which answers -1 when the target has no entry, or by copying the raw
 * arrays. Some tests write out-of-range values straight into the arrays to check that later calls
 * bring them back into range.
 */
#include "rules/threat.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fake_clock.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "rules/health.h"

namespace {

// Creature type that SetUp gives species 1; the pairs test gives a creature this type and expects
// it never to be hated.
constexpr int16_t turret_type = 5;

class ThreatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    // Setting the species after the reset is what lets type 5 count as a turret for the
    // never-hated check in PairsThatNeverHate.
    creature_types[turret_type].species = 1;
  }

  // A standing creature with a 64-unit footprint at the top-left of tile (tx, ty).
  static creature_record& place(int16_t slot, int tx, int ty, int16_t attitude) {
    creature_record& c = test_support::make_creature(slot);
    c.attitude = attitude;
    // A tile spans 256 units, so tile (12, 10) puts the body at (3072, 2560); keeping every
    // creature on a tile corner makes the distances between them whole tiles, which the range
    // checks count on.
    place_map_body(c.body, static_cast<int16_t>(tx * 256), static_cast<int16_t>(ty * 256), 64, 64, 0, 0);
    return c;
  }
  // Creature 20, hostile, listing party members 0, 1 and 2 (standing in a row) with these hates.
  static void hostile_hating_three(int16_t h0, int16_t h1, int16_t h2) {
    // Attitude 10 is the hostile side and 0 the party in these tests; the three members stand two,
    // three and four tiles east of creature 20.
    place(20, 10, 10, 10);
    const int16_t hate[3] = {h0, h1, h2};
    for (int16_t i = 0; i < 3; ++i) {
      place(i, 12 + i, 10, 0);
      add_threat(20, i, hate[i]);
    }
  }
  static std::vector<int16_t> targets(int16_t slot) {
    const creature_record& c = creatures[slot];
    // Copies all threat_list_size entries, unused ones included, so a test can compare the whole
    // list, where an unused entry shows target -1 and hate 0.
    return std::vector<int16_t>(c.threat_targets, c.threat_targets + threat_list_size);
  }
  static std::vector<int16_t> hates(int16_t slot) {
    const creature_record& c = creatures[slot];
    return std::vector<int16_t>(c.threat_hate, c.threat_hate + threat_list_size);
  }

  test_support::roll_source_guard rolls_;
};

TEST_F(ThreatTest, HateStaysWithinZeroToAThousand) {
  place(20, 10, 10, 10);
  place(0, 12, 10, 0);
  // Hate is clamped after each addition: 900 + 300 gives 1000, and 1000 - 2000 gives 0, which
  // keeps the entry, since get_threat then reads 0 rather than -1.
  add_threat(20, 0, 900);
  add_threat(20, 0, 300);
  EXPECT_EQ(get_threat(20, 0), 1000);
  add_threat(20, 0, -2000);
  EXPECT_EQ(get_threat(20, 0), 0);

  place(1, 13, 10, 0);
  add_threat(20, 1, -50);  // a new entry starts at 0 at least
  EXPECT_EQ(targets(20)[1], 1);
  EXPECT_EQ(get_threat(20, 1), 0);

  creatures[20].threat_hate[1] = 5000;  // a damaged save
  // A stored value out of range is clamped on the next addition: 5000 + 10 is held at 1000.
  add_threat(20, 1, 10);
  EXPECT_EQ(get_threat(20, 1), 1000);
}

TEST_F(ThreatTest, AStrongThreatPushesEveryWeakerEntryOutOfAFullList) {
  place(20, 10, 10, 10);
  const int16_t hate[threat_list_size] = {300, 500, 200, 600, 700, 800, 900, 1000};
  for (int16_t i = 0; i < threat_list_size; ++i) {
    place(i, 12 + i, 10, 0);
    add_threat(20, i, hate[i]);
  }
  place(30, 12, 14, 1);
  add_threat(20, 30, 0);  // nothing to push out with
  add_threat(20, 30, -5);
  EXPECT_EQ(targets(20), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  // With the list full, a hate of 400 replaces every entry weaker than it, here entries 0 (300)
  // and 2 (200), so slot 30 ends up in two entries while those of 500 and more stay.
  add_threat(20, 30, 400);
  EXPECT_EQ(targets(20), (std::vector<int16_t>{30, 1, 30, 3, 4, 5, 6, 7}));
  EXPECT_EQ(hates(20), (std::vector<int16_t>{400, 500, 400, 600, 700, 800, 900, 1000}));
  add_threat(20, 30, 50);  // only the first entry holding it rises
  // Only entry 0 takes the 50, giving 400 + 50 = 450; the duplicate at entry 2 stays at 400.
  EXPECT_EQ(hates(20)[0], 450);
  EXPECT_EQ(hates(20)[2], 400);
}

TEST_F(ThreatTest, AnEntryWhoseTargetIsGoneIsReusedFirst) {
  hostile_hating_three(100, 100, 100);
  creatures[0].health = -1;  // unconscious: no longer active
  place(3, 15, 10, 0);
  add_threat(20, 3, 30);
  // Entry 0, whose target went unconscious, is overwritten before any unused entry from index 3
  // on, and its hate restarts at the new 30 instead of keeping 100.
  EXPECT_EQ(targets(20), (std::vector<int16_t>{3, 1, 2, -1, -1, -1, -1, -1}));
  EXPECT_EQ(hates(20)[0], 30);
}

TEST_F(ThreatTest, PairsThatNeverHate) {
  place(20, 10, 10, 10);
  place(0, 12, 10, 0);
  place(21, 11, 10, 4);  // neutral
  add_threat(21, 0, 100);
  add_threat(20, 21, 100);
  EXPECT_EQ(get_threat(21, 0), -1) << "a neutral creature gains no hate";
  EXPECT_EQ(get_threat(20, 21), -1) << "nor is it hated";

  creature_record& turret = place(22, 11, 11, 2);
  turret.type = turret_type;
  add_threat(20, 22, 100);
  EXPECT_EQ(get_threat(20, 22), -1) << "turrets are never hated";

  creature_record& summon = place(210, 12, 12, 2);
  summon.summon_level = 103;
  add_threat(210, 0, 100);
  EXPECT_EQ(get_threat(210, 0), -1) << "a party summon never hates the party";
  add_threat(210, 20, 100);
  // The same summon still gains hate toward the hostile creature 20.
  EXPECT_EQ(get_threat(210, 20), 100);

  // A type of -1 marks slot 20 as empty; after that, adding hate from it records nothing.
  creatures[20].type = -1;
  add_threat(210, 20, 100);  // the target has gone
  add_threat(20, 0, 100);    // and so has the one that would hate
  EXPECT_EQ(get_threat(20, 0), -1);
}

TEST_F(ThreatTest, PruningForgetsTargetsThatAreGoneOrNoLongerEnemies) {
  hostile_hating_three(100, 200, 300);
  creatures[0].health = -1;
  creatures[1].statuses[13] = 3;          // charmed: on the other side now
  creatures[20].threat_targets[3] = 900;  // a damaged save
  // Pruning resets an entry to target -1 and hate 0 when its target is unconscious, charmed or
  // outside the slot range (900); only member 2's entry, hate 300, survives.
  prune_threats(20);
  EXPECT_EQ(targets(20), (std::vector<int16_t>{-1, -1, 2, -1, -1, -1, -1, -1}));
  EXPECT_EQ(hates(20), (std::vector<int16_t>{0, 0, 300, 0, 0, 0, 0, 0}));

  // Clearing empties every entry, whatever the state of its target.
  clear_threats(20);
  EXPECT_EQ(targets(20), std::vector<int16_t>(threat_list_size, -1));
}

TEST_F(ThreatTest, TheBestTargetIsTheMostHatedWithinRangeOnThisLayer) {
  place(20, 10, 10, 10);
  place(0, 12, 10, 0);  // 4 cells away
  place(1, 16, 10, 0);  // 12 cells away
  place(2, 11, 10, 0);  // 2 cells away, other layer
  place(3, 10, 11, 0);  // 2 cells away
  creatures[2].body.layer = 1;
  add_threat(20, 0, 300);
  add_threat(20, 1, 900);
  add_threat(20, 2, 800);
  add_threat(20, 3, 300);
  // At range 4, members 0 (four cells) and 3 (two cells) are in reach, and member 2 is left out by
  // its layer despite its 800 hate; both reachable hates are 300 and member 0 wins as the earlier
  // entry. Range 12 reaches member 1's 900, range 3 only member 3, and range 1 nobody.
  EXPECT_EQ(best_threat_target(20, 4), 0) << "the first of two equal hates";
  EXPECT_EQ(best_threat_target(20, 12), 1);
  EXPECT_EQ(best_threat_target(20, 3), 3);
  EXPECT_EQ(best_threat_target(20, 1), -1);
  EXPECT_EQ(best_threat_target(21, 12), -1) << "an empty slot has no list";
}

TEST_F(ThreatTest, SpreadingReachesEnemiesWithinRangeThatTheSourceSees) {
  place(0, 10, 10, 0);    // the source
  place(20, 13, 10, 10);  // 3 tiles
  place(21, 18, 10, 10);  // 8 tiles
  place(22, 10, 14, 10);  // 4 tiles, behind a wall
  place(23, 11, 10, 2);   // a friend
  place(24, 12, 10, 11);
  creatures[24].body.layer = 1;  // not present
  // Walls tiles (10, 11) to (10, 13), between the source at (10, 10) and creature 22 at (10, 14);
  // terrain 1 blocks its whole 256-unit tile, and the blockage is rebuilt so the sight test sees
  // the change.
  for (int y = 11; y <= 13; ++y) current_zone_record.maps[0].terrain[10][y] = 1;
  terrain_types[1].block_rect1 = int_rect{0, 0, 256, 256};
  terrain_types[1].blockage_type1 = blockage_both;
  rebuild_blockage(zone_world_area);

  // Only creature 20, an enemy three tiles away on the source's layer and in its sight, gains the
  // source as a target with hate 40.
  spread_threat(0, 5, 40, true);
  EXPECT_EQ(get_threat(20, 0), 40);
  EXPECT_EQ(get_threat(21, 0), -1) << "beyond the range";
  EXPECT_EQ(get_threat(22, 0), -1) << "out of the source's sight";
  EXPECT_EQ(get_threat(23, 0), -1) << "not an enemy";
  EXPECT_EQ(get_threat(24, 0), -1) << "not on the layer";

  // A negative amount lowers existing hate, 40 - 15 = 25, and with sight not required creature 22
  // gains a new entry whose hate is held at 0.
  spread_threat(0, 5, -15, false);  // hiding: sight not needed
  EXPECT_EQ(get_threat(20, 0), 25);
  EXPECT_EQ(get_threat(22, 0), 0);
}

TEST_F(ThreatTest, ACreatureNoticesTheEnemiesItSeesWithinFourTiles) {
  place(20, 10, 10, 10);
  place(0, 11, 10, 0);    // 1 tile
  place(1, 14, 10, 0);    // 4 tiles
  place(2, 15, 10, 0);    // 5 tiles
  place(21, 10, 11, 10);  // an ally
  // Each enemy noticed takes one queued roll, member 0 then member 1 as the test expects, and
  // gains roll + 4 minus its distance in tiles: 2 + 4 - 1 = 5 and 0 + 4 - 4 = 0; with both rolls
  // used, nobody else was counted.
  use_queued_rolls({2, 0});
  spread_threat_near(20);
  EXPECT_EQ(get_threat(20, 0), 2 - 1 + 4);
  EXPECT_EQ(get_threat(20, 1), 0 - 4 + 4);
  EXPECT_EQ(get_threat(20, 2), -1);
  EXPECT_EQ(get_threat(20, 21), -1);
  EXPECT_EQ(queued_rolls_left(), 0);
}

TEST_F(ThreatTest, AFreedSlotLeavesEveryListSoItsNextHolderInheritsNoHate) {
  place(0, 10, 10, 0);
  place(20, 12, 10, 10);
  place(21, 13, 10, 10);
  add_threat(0, 20, 500);
  add_threat(21, 0, 10);
  // Killing slot 20 strips it from creature 0's list, so the creature later placed in that slot
  // starts unhated, while hate between other pairs, like 21's toward 0, is untouched.
  kill_char(20, false);
  place(20, 14, 10, 10);  // a new creature in the slot
  EXPECT_EQ(get_threat(0, 20), -1);
  EXPECT_EQ(get_threat(21, 0), 10);
}

}  // namespace
