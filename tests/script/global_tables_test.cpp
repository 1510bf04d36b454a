/*
 * Tests that construct_global_tables puts the game's mutable state back to its starting values and
 * fills its read-only tables and seam tables. The first two tests dirty the modes, log, stopwatch,
 * definitions, party, flags, explored maps, stored items, journal, live slots and zone record,
 * then call the construction again and check each value. The last test reads every
 * function-pointer entry of each seam table and compares it with a value-initialised copy of that
 * table. Each test calls the construction first, so it does not depend on what an earlier test
 * left behind.
 */
#include "script/global_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/area_aim_seam.h"
#include "render/item_description_seam.h"
#include "render/nearby_effect_seam.h"
#include "rules/object_script_seam.h"
#include "rules/dialog_seam.h"
#include "rules/hint_seam.h"
#include "rules/saved_scripts_seam.h"
#include "rules/screen_seam.h"
#include "rules/view_input_seam.h"
#include "support/fake_clock.h"
#include "ui/scenario_data_seam.h"
#include "ui/talk_seam.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/text_library_seam.h"
#include "world/zone.h"

namespace {

// Dirties every table the construction owns, then checks that one call puts each back.
TEST(GlobalTables, ConstructionResetsEveryTable) {
  // The stopwatch check below expects 50000, this clock's reading, after the second construction,
  // even though the stopwatch was started here.
  test_support::fake_clock clock(50000);
  construct_global_tables();
  game_mode = game_mode_combat;
  ui_mode = 18;
  quit_flag = 1;
  start_stopwatch();
  // Each line is added with kind 2, so the loop below can tell a cleared kind 0 from a line this
  // call left behind.
  for (int i = 0; i < 75; ++i) add_log_line("noise", 2);
  set_terrain_string_range("a floating notice", 3, 4, -1);
  set_definition_text(creature_types[7].name, "Rat");
  abilities[3].nodes[0].type = 60;
  party.coins = 77;
  party.console_shown = 1;
  set_flag(4, 4, 9);
  explored_maps[1].bits[500] = 0xFF;
  // A slot this deep in both indexes shows that the reset covers the whole table, not only its
  // start.
  stored_zone_items.items[99][799].type = 5;
  add_journal_entry({"a journal entry"});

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
  EXPECT_STREQ(creature_types[7].name, "Unused");
  EXPECT_EQ(abilities[3].nodes[0].type, -1);
  EXPECT_EQ(party.coins, 0);
  EXPECT_EQ(party.console_shown, 0);
  EXPECT_EQ(get_flag(4, 4), 0);
  // The first quest state comes back as 2, not 0, so the reset writes set values rather than only
  // zeroing the party.
  EXPECT_EQ(party.quest_states[0], 2);
  EXPECT_EQ(explored_maps[1].bits[500], 0);
  EXPECT_EQ(stored_zone_items.items[99][799].type, -1);
  EXPECT_EQ(count_journal_entries(), 0);
  // The read-only tables are filled by the same call.
  EXPECT_EQ(dist_approx(0, 0, 3, 4), 5);
  EXPECT_EQ(get_direction_to_point(0, 0, 5, -5), 56);
}

// Before any zone is entered every live slot is free and the current zone is the empty one,
// even after a game had filled them.
TEST(GlobalTables, TheFirstFrameFindsEverySlotFreeAndNoZone) {
  construct_global_tables();
  test_support::make_creature(2);
  test_support::make_creature(150);
  // Slots are dirtied at spread-out indexes (2, 150, 599, 799) so that a partial reset fails one
  // of the loops below.
  ASSERT_TRUE(init_object_of_type(map_objects[599], 4, 256, 256, 0, "", 0));
  floor_items[799] = test_support::make_item(6, 1);
  // A non-default script name shows that construction writes "NullZoneSc" back, not merely that it
  // was never changed.
  set_definition_text(current_zone_record.script, "town");
  current_zone_record.items[0].type = 6;
  current_zone_record.objects[599].type = 4;
  current_zone_record.creatures[0].type = 2;

  construct_global_tables();

  // ASSERT stops at the first live slot, and the streamed slot number names it.
  for (const creature_record& c : creatures) ASSERT_FALSE(char_exists(c)) << c.slot;
  for (const map_object_record& o : map_objects) ASSERT_FALSE(object_exists(o)) << o.slot;
  for (const item_record& item : floor_items) ASSERT_EQ(item.type, -1);
  EXPECT_STREQ(current_zone_record.script, "NullZoneSc");
  for (const item_placement& p : current_zone_record.items) ASSERT_EQ(p.type, -1);
  for (const object_placement& p : current_zone_record.objects) ASSERT_EQ(p.type, -1);
  for (const creature_start_record& p : current_zone_record.creatures) ASSERT_EQ(p.type, -1);
  EXPECT_EQ(count_journal_entries(), 0);
}

// Every entry of a seam's table, after the construction, differs from the entry as the table
// declares it (its unfilled answer): an entry added to a table but left out of its fill would
// quietly refuse every call in the running game.
template <class table>
void expect_every_entry_filled(const table& filled, const char* seam) {
  using entry = void (*)();
  // The table is read as a run of entry-sized pointers, so a table holding any other member size
  // is rejected at compile time.
  static_assert(sizeof(table) % sizeof(entry) == 0, "a seam's table holds function pointers only");
  // Value-initialising a copy gives each entry its declared default, which is the answer an
  // unfilled entry would give.
  const table unfilled{};
  for (size_t n = 0; n < sizeof(table) / sizeof(entry); ++n) {
    entry a, b;
    // memcpy copies the raw pointer bytes at offset n times the pointer size; entry 2 with 8-byte
    // pointers starts at byte 16.
    std::memcpy(&a, reinterpret_cast<const char*>(&filled) + n * sizeof(entry), sizeof(entry));
    std::memcpy(&b, reinterpret_cast<const char*>(&unfilled) + n * sizeof(entry), sizeof(entry));
    EXPECT_NE(a, nullptr) << seam << " entry " << n;
    // A filled entry must be non-null and also differ from the default, since a default can itself
    // be a non-null stub.
    EXPECT_NE(a, b) << seam << " entry " << n << " is not filled";
  }
}

// Each seam table the construction fills needs its own line here, or its entries go unchecked.
TEST(GlobalTables, ConstructionFillsEveryEntryOfEverySeam) {
  construct_global_tables();
  expect_every_entry_filled(text_library_seam, "text library");
  expect_every_entry_filled(nearby_effect_seam, "nearby effect");
  expect_every_entry_filled(area_aim_seam, "area aim");
  expect_every_entry_filled(item_description_seam, "item description");
  expect_every_entry_filled(object_script_seam, "object script");
  expect_every_entry_filled(saved_scripts_seam, "saved scripts");
  expect_every_entry_filled(scenario_data_seam, "scenario data");
  expect_every_entry_filled(talk_seam, "talk");
  expect_every_entry_filled(dialog_seam, "dialog");
  expect_every_entry_filled(hint_seam, "hint");
  expect_every_entry_filled(screen_seam, "screen");
  expect_every_entry_filled(view_input_seam, "view input");
}

}  // namespace
