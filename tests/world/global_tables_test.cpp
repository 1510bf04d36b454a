/*
 * Exercises construct_global_tables as the one reset point for shared game state. The first call
 * gives a known base, so the writes that follow are the only changes the second call has to undo.
 */
#include "world/global_tables.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "ui/message_log.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

// Dirties every table the construction owns, then checks that one call puts each back.
TEST(GlobalTables, ConstructionResetsEveryTable) {
  test_support::fake_clock clock(50000);
  construct_global_tables();
  game_mode = game_mode_combat;
  ui_mode = 18;
  quit_flag = 1;
  start_stopwatch();
  for (int i = 0; i < 75; ++i) add_log_line("noise", 2);
  set_terrain_string_range("a floating notice", 3, 4, -1);
  set_definition_text(creature_types[7].name, "Rat");
  abilities[3].nodes[0].type = 60;
  party.coins = 77;
  party.console_shown = 1;
  set_flag(4, 4, 9);
  explored_maps[1].bits[500] = 0xFF;
  stored_zone_items.items[99][799].type = 5;
  add_journal_entry({"a journal entry"});

  construct_global_tables();

  EXPECT_EQ(game_mode, 0);
  EXPECT_EQ(ui_mode, 0);
  EXPECT_EQ(quit_flag, 0);
  // The fake clock never moves from 50000 ms, so a reading equal to the whole clock shows that
  // construction cleared the start mark set by start_stopwatch.
  EXPECT_EQ(get_stopwatch_ms(), 50000u);
  EXPECT_EQ(log_next_line, 0);
  for (int i = 0; i < log_line_count; ++i) {
    EXPECT_EQ(log_lines[i][0], '\0') << i;
    EXPECT_EQ(log_line_kinds[i], 0) << i;
  }
  EXPECT_EQ(terrain_string[0], '\0');
  EXPECT_STREQ(creature_types[7].name, "Unused");
  EXPECT_EQ(abilities[3].nodes[0].type, -1);
  EXPECT_EQ(party.coins, 0);
  EXPECT_EQ(party.console_shown, 0);
  EXPECT_EQ(get_flag(4, 4), 0);
  // Quest state 0 reads 2 rather than 0, so the party reset writes defaults instead of only
  // zeroing.
  EXPECT_EQ(party.quest_states[0], 2);
  EXPECT_EQ(explored_maps[1].bits[500], 0);
  EXPECT_EQ(stored_zone_items.items[99][799].type, -1);
  EXPECT_EQ(count_journal_entries(), 0);
  // The read-only tables are filled by the same call.
  EXPECT_EQ(dist_approx(0, 0, 3, 4), 5);
  // Directions take 64 steps, with 0 north and 48 east. The north-east point (5, -5) lies halfway
  // from 48 to 64, at 56.
  EXPECT_EQ(get_direction_to_point(0, 0, 5, -5), 56);
}

}  // namespace
