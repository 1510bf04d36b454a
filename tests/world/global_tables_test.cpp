#include "world/global_tables.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "ui/message_log.h"
#include "world/geometry.h"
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

  construct_global_tables();

  EXPECT_EQ(game_mode, 0);
  EXPECT_EQ(ui_mode, 0);
  EXPECT_EQ(quit_flag, 0);
  EXPECT_EQ(get_stopwatch_ms(), 50000u);
  EXPECT_EQ(log_next_line, 0);
  for (int i = 0; i < log_line_count; ++i) {
    EXPECT_EQ(log_lines[i][0], '\0') << i;
    EXPECT_EQ(log_line_kinds[i], 0) << i;
  }
  EXPECT_EQ(terrain_string[0], '\0');
  // The read-only tables are filled by the same call.
  EXPECT_EQ(dist_approx(0, 0, 3, 4), 5);
  EXPECT_EQ(get_direction_to_point(0, 0, 5, -5), 56);
}

}  // namespace
