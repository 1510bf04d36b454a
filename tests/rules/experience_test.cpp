/*
 * Tests the level table, award_party_xp and can_use_abil_slot. The fixture resets the world, shows
 * the console and fixes every roll at its minimum. main_char builds the role-0 character at a
 * level with exactly that level's total. Later tests read experience back through get_char_xp.
 */
#include "rules/experience.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

class ExperienceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    party.console_shown = 1;
    use_minimum_rolls();
  }
  // The main character at the level (role 0).
  static creature_record& main_char(int16_t level) {
    creature_record& c = test_support::make_creature(0, 0, 0);
    c.level = level;
    // Totals such as 48000 exceed int16_t, so the value is stored through uint16_t and read back
    // unsigned.
    c.xp = static_cast<int16_t>(static_cast<uint16_t>(get_level_xp(level)));
    return c;
  }
  test_support::roll_source_guard rolls_;
};

TEST_F(ExperienceTest, LevelTable) {
  const struct {
    int16_t level;
    int32_t xp;
  } rows[] = {{2, 1300}, {5, 5300}, {10, 12400}, {15, 20000}, {20, 28200}, {25, 37500}, {30, 48000}, {31, 50100}};
  for (const auto& r : rows) {
    EXPECT_EQ(get_level_xp(r.level), r.xp) << "level " << r.level;
    // A total maps to its own level, and one point less maps to the level below.
    EXPECT_EQ(get_xp_level(r.xp), r.level) << r.xp;
    EXPECT_EQ(get_xp_level(r.xp - 1), r.level - 1) << r.xp - 1;
  }
  EXPECT_EQ(get_level_xp(1), 0);
  EXPECT_EQ(get_level_xp(0), 0);
  EXPECT_EQ(get_xp_level(0), 1);
  EXPECT_EQ(get_xp_level(65535), 31);
}

// A level comes once the experience passes its total: exactly the total is not yet enough.
TEST_F(ExperienceTest, LevelsComeWithTheExperienceThatPassesTheirTotal) {
  creature_record& c = main_char(1);
  // A level-1 character at 1300 experience stays at level 1, and 1301 brings level 2. The later
  // 3999 reaches exactly 5300, which is still level 4.
  award_party_xp(1300, 0, false);
  EXPECT_EQ(c.level, 1) << "exactly 1300";
  award_party_xp(1, 0, false);
  EXPECT_EQ(c.level, 2) << "1301";
  award_party_xp(3999, 0, true);
  EXPECT_EQ(get_char_xp(c), 5300);
  EXPECT_EQ(c.level, 4) << "exactly level 5's total";
  award_party_xp(1, 0, true);
  EXPECT_EQ(c.level, 5);
}

TEST_F(ExperienceTest, ExperienceRunsPastSixteenBitsSignedAndStopsAtTheLastLevel) {
  creature_record& c = main_char(29);
  // Level 29's total is 45900, and 49900 passes level 30's 48000.
  award_party_xp(4000, 0, false);
  EXPECT_EQ(get_char_xp(c), 45900 + 4000);
  EXPECT_EQ(c.level, 30);
  // Adding 30000 stops at 65535, and the level stays at 30 even though 65535 is past level 31's
  // total.
  award_party_xp(30000, 0, false);  // 16 bits unsigned at most: held, never wrapped
  EXPECT_EQ(get_char_xp(c), 65535);
  EXPECT_EQ(c.level, 30);
  c.xp = static_cast<int16_t>(static_cast<uint16_t>(50100));
  award_party_xp(100, 0, false);
  EXPECT_EQ(get_char_xp(c), 50100);  // nothing added at level 31's total
}

TEST_F(ExperienceTest, SourceLevelScalesTheAward) {
  creature_record& c = main_char(5);
  const int32_t before = get_char_xp(c);
  // Source level 20 against character level 5 gives 20 / 5 = 400 percent, which is held at 300, so
  // 100 becomes 300.
  award_party_xp(100, 20, false);  // 400 percent, held at 300
  EXPECT_EQ(get_char_xp(c) - before, 300);
  use_maximum_rolls();
  const int32_t before_low = get_char_xp(c);
  // Source level 1 against level 5 gives 20 percent.
  award_party_xp(100, 1, false);  // 20 percent, each point kept on its roll: none at the top
  EXPECT_EQ(get_char_xp(c) - before_low, 0);
  c.level = 0;  // a damaged record: counted as level 1, no division by zero
  use_minimum_rolls();
  const int32_t before_zero = get_char_xp(c);
  // Source level 2 against level 1 gives 200 percent, so 10 becomes 20.
  award_party_xp(10, 2, false);
  EXPECT_EQ(get_char_xp(c) - before_zero, 20);
}

TEST_F(ExperienceTest, NoMainCharacter) {
  // Role 12 leaves no role-0 character, so the award logs an error.
  test_support::make_creature(0, 0, 12);
  award_party_xp(10, 0, false);
  EXPECT_EQ(test_support::newest_log_line(), "Experience Error: No main pc found!");
}

TEST_F(ExperienceTest, AbilitySlotUse) {
  creature_record& c = main_char(3);
  // Ability 7 checks stat 20 and costs 5 vitality. It sits in slot 13.
  abilities[7].skill_ability_linked_to = 20;
  abilities[7].fatigue_cost = 5;
  abilities[7].abil_type = 1;
  c.abilities[13].ability = 7;
  c.stats[20] = 0;
  char text[96] = "";
  // Stat 0 fails the skill check, and the reason is written to text.
  EXPECT_FALSE(can_use_abil_slot(0, 13, false, false, text, sizeof text));
  EXPECT_STREQ(text, "Your skills aren't high enough to use this ability.");
  c.stats[20] = 6;
  EXPECT_TRUE(can_use_abil_slot(0, 13, false, false, nullptr, 0));
  c.cooldowns[13] = 2;
  EXPECT_FALSE(can_use_abil_slot(0, 13, true, true, text, sizeof text));
  EXPECT_STREQ(text, "You can't use this ability for 2 more turn(s).");
  c.cooldowns[13] = 0;
  c.vitality = 4;
  // Vitality 4 is below the cost of 5.
  EXPECT_FALSE(can_use_abil_slot(0, 13, true, false, text, sizeof text));
  EXPECT_STREQ(text, "You don't have enough vitality left to use this ability.");
  // Slot 40 is out of range: the call fails and logs the message.
  EXPECT_FALSE(can_use_abil_slot(0, 40, true, false, nullptr, 0));
  EXPECT_EQ(test_support::newest_log_line(), "Ability num out of range.");
}

}  // namespace
