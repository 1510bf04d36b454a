/*
 * Tests the party record and its helpers: clearing and construction, stuff-done flags, quests,
 * zone states, coins, special items, the turn counter, per-zone bit tables, explored maps, the
 * zone item store and the journal. Many checks read the record as raw bytes at fixed offsets,
 * which pins down its memory layout. Messages are checked through the newest log lines. SetUp
 * turns the console on, because print_message writes to the log only while it is shown.
 */
#include "world/game_window.h"
#include "world/party_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "world/text_libraries.h"
#include "script/text_libraries.h"
#include "support/log_lines.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"

namespace {

using test_support::newest_log_kind;
using test_support::newest_log_line;

// Raw bytes of the party record, for the offset checks.
const uint8_t* raw_party() { return reinterpret_cast<const uint8_t*>(&party); }

// Lines written to the log since the given write position (the ring holds 60).
int lines_since(int16_t before) { return (log_next_line - before + log_line_count) % log_line_count; }

// Builds the global tables before each test.
class PartyRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_global_tables();
    party.console_shown = 1;  // so print_message writes to the log
  }
};

// ---------------------------------------------------------------------------------------------
// Construction and clearing

TEST_F(PartyRecordTest, ClearingSetsTheStartingValuesAtTheirFileOffsets) {
  // These two words are made nonzero so that the checks at 35850 and 35852 can show that clearing
  // keeps them.
  party.console_shown = 1;
  party.party_only_mode = 1;
  party.coins = 500;
  party.stuff_done_flags[5][5] = 9;
  const short_rect saved_window = window_rect;
  // The map panel's position is taken from window_rect, so the window is fixed at a right edge of
  // 1024 during the clear and then restored for other tests.
  window_rect = short_rect{0, 0, 768, 1024};
  clear_party_record();
  window_rect = saved_window;

  // Reads a native-order 16-bit word. memcpy avoids a misaligned read.
  auto word_at = [](int offset) {
    int16_t v;
    std::memcpy(&v, raw_party() + offset, 2);
    return v;
  };
  EXPECT_EQ(party.coins, 0);
  // Flag row 5, column 5 sits at byte 204 + 80 * 5 + 5 and goes back to 0.
  EXPECT_EQ(raw_party()[204 + 80 * 5 + 5], 0);
  EXPECT_EQ(raw_party()[204 + 80 * 101 + 0], 1);  // a new game
  EXPECT_EQ(raw_party()[34634], 2);               // quest 0 is active
  EXPECT_EQ(word_at(35836), 1);                   // difficulty Normal
  EXPECT_EQ(word_at(35838), 1);
  EXPECT_EQ(word_at(35840), 20);
  EXPECT_EQ(word_at(35842), 20);
  EXPECT_EQ(word_at(35844), 1);
  EXPECT_EQ(word_at(35846), 1024 - 299);  // the map panel sits at the window's right edge
  EXPECT_EQ(word_at(35848), 20);
  EXPECT_EQ(word_at(9312), -1);                       // first shop entry
  EXPECT_EQ(word_at(9312 + 2 * (100 * 76 - 1)), -1);  // last shop's stocked flag
  EXPECT_EQ(word_at(35036), -1);                      // first creature group slot
  EXPECT_EQ(word_at(36148), -1);                      // first quest mark's quest
  EXPECT_EQ(word_at(35850), 1);                       // the console word is kept
  EXPECT_EQ(word_at(35852), 1);                       // and so is the party-only mode
}

TEST_F(PartyRecordTest, ConstructionResetsTheWordsThatClearingKeeps) {
  party.party_only_mode = 1;
  // Unlike clearing, construction zeroes the console and party-only words. It also makes quest 0
  // active.
  construct_party_record();
  EXPECT_EQ(party.console_shown, 0);
  EXPECT_EQ(party.party_only_mode, 0);
  EXPECT_EQ(party.quest_states[0], 2);
}

// ---------------------------------------------------------------------------------------------
// Stuff-done flags

TEST_F(PartyRecordTest, FlagsAreTheBytesAt204Plus80RowsPlusColumn) {
  // Corners and a middle cell of the 110 by 80 flag table.
  const std::pair<int, int> cells[] = {{0, 0}, {0, 79}, {1, 0}, {57, 33}, {109, 79}};
  uint8_t value = 11;
  for (auto [row, column] : cells) {
    ASSERT_TRUE(set_flag(row, column, value));
    EXPECT_EQ(raw_party()[204 + 80 * row + column], value) << row << "," << column;
    EXPECT_EQ(get_flag(row, column), value);
    // The values step by 40 as bytes (11, 51, 91, 131, 171), so each cell gets a different value.
    value = static_cast<uint8_t>(value + 40);
  }
}

TEST_F(PartyRecordTest, SetFlagStoresTheLowByte) {
  // Only the low byte is stored: 0x1234 keeps 0x34, and -1 keeps 255.
  ASSERT_TRUE(set_flag(3, 4, 0x1234));
  EXPECT_EQ(get_flag(3, 4), 0x34);
  ASSERT_TRUE(set_flag(3, 4, -1));
  EXPECT_EQ(get_flag(3, 4), 255);
}

TEST_F(PartyRecordTest, IncFlagClampsTo0And255) {
  set_flag(2, 2, 250);
  // The sum saturates rather than wrapping: 250 + 10 gives 255, and 250 - 300 gives 0.
  ASSERT_TRUE(inc_flag(2, 2, 10));
  EXPECT_EQ(get_flag(2, 2), 255);
  set_flag(2, 2, 250);
  ASSERT_TRUE(inc_flag(2, 2, -300));
  EXPECT_EQ(get_flag(2, 2), 0);
  ASSERT_TRUE(inc_flag(2, 2, 7));
  EXPECT_EQ(get_flag(2, 2), 7);
}

TEST_F(PartyRecordTest, OutOfRangeFlagsAreRefusedWithTheirLines) {
  // One row or column past each end of the 110 by 80 table.
  const std::pair<int, int> cells[] = {{110, 0}, {-1, 0}, {0, 80}, {0, -1}, {109, 80}};
  const party_record before = party;
  for (auto [row, column] : cells) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
    EXPECT_FALSE(flag_in_range(row, column));
    EXPECT_EQ(get_flag(row, column), 0);
    EXPECT_EQ(newest_log_line(), "Error: Accessed out of range Stuff Done Flag.");
    EXPECT_EQ(newest_log_kind(), log_kind_red);
    EXPECT_FALSE(set_flag(row, column, 1));
    EXPECT_EQ(newest_log_line(), "Error: Attempted to change out of range Stuff Done Flag.");
    EXPECT_FALSE(inc_flag(row, column, 1));
    EXPECT_EQ(newest_log_line(), "Error: Attempted to change out of range Stuff Done Flag.");
  }
  // The refused calls left every byte of the record unchanged.
  EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
}

// ---------------------------------------------------------------------------------------------
// Quests

struct quest_case {
  // State held before the call.
  uint8_t current;
  // State asked for.
  int state;
  // State expected afterwards.
  uint8_t expected;
  std::vector<std::string> lines;  // oldest first
};

// Moving up to 1 or 2 prints the added line and its hint. Reaching 10 from 5 or 9 prints the
// completion line. Reaching 3 or 12 prints the advanced line. Asking for a lower state changes
// nothing, 10 and 11 never replace each other, and 0 goes to 10 silently.
TEST_F(PartyRecordTest, QuestTransitionTable) {
  const std::string added = "A new quest has been added to your list.";
  const std::string hint = "  (To see your quest list, press the Journal button.)";
  const std::string done = "A quest has been completed.";
  const std::string advanced = "Quest Advanced:";  // the name is empty, the padding trimmed
  const quest_case cases[] = {
      {0, 0, 0, {}},
      {0, 1, 1, {added, hint}},
      {1, 1, 1, {}},
      {0, 2, 2, {added, hint}},
      {1, 2, 2, {added, hint}},
      {2, 2, 2, {}},
      {2, 1, 2, {}},
      {0, 10, 10, {}},
      {5, 10, 10, {done}},
      {9, 10, 10, {done}},
      {10, 10, 10, {}},
      {11, 10, 11, {}},
      {5, 11, 11, {}},
      {10, 11, 10, {}},
      {10, 2, 10, {}},
      {10, 12, 12, {advanced}},
      {2, 3, 3, {advanced}},
      {3, 3, 3, {}},
      {7, 5, 7, {}},
  };
  // No quest library lies in the test's data folder: the one report of its absence comes
  // before the lines are counted.
  load_text_library(text_library_quests);
  for (const quest_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " -> " + std::to_string(c.state));
    // Every row uses quest 20 and starts it at its own state.
    party.quest_states[20] = c.current;
    const int16_t before = log_next_line;
    toggle_quest(20, c.state);
    EXPECT_EQ(party.quest_states[20], c.expected);
    // Asserted, so that the per-line reads below stay within the lines just written.
    ASSERT_EQ(lines_since(before), static_cast<int>(c.lines.size()));
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // The lines are listed oldest first, while newest_log_line counts back from the newest, so
      // item i is size - 1 - i lines back.
      const int back = static_cast<int>(c.lines.size() - 1 - i);
      EXPECT_EQ(newest_log_line(back), c.lines[i]);
      EXPECT_EQ(newest_log_kind(back), c.lines[i] == advanced ? log_kind_normal : log_kind_green);
    }
  }
}

TEST_F(PartyRecordTest, QuestRefusals) {
  // A state of 105 is at least 100 and so counts as hidden. Hidden quests refuse changes and keep
  // their state.
  party.quest_states[4] = 105;
  toggle_quest(4, 6);
  EXPECT_EQ(newest_log_line(), "Error: Tried to change hidden quest.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
  EXPECT_EQ(party.quest_states[4], 105);

  toggle_quest(300, 2);
  EXPECT_EQ(newest_log_line(), "Error: Quest out of range.");
  toggle_quest(-1, 2);
  EXPECT_EQ(newest_log_line(), "Error: Quest out of range.");

  // A byte holds the state and 100 up means hidden: such states never get in by wrapping.
  party.quest_states[4] = 3;
  // Cut to a byte, -156 and 256 would become 100 and 0, yet they are refused like the rest.
  for (int state : {-1, -156, 100, 155, 256}) {
    toggle_quest(4, state);
    EXPECT_EQ(newest_log_line(), "Error: Quest state out of range.") << state;
    EXPECT_EQ(party.quest_states[4], 3) << state;
  }
}

TEST_F(PartyRecordTest, AQuestPastTheNameLibraryReportsTheMissingNameOnce) {
  // Quest 62 has no name in the library, so one error line comes before the advanced line, and the
  // state still changes.
  party.quest_states[62] = 2;
  const int16_t before = log_next_line;
  toggle_quest(62, 4);
  ASSERT_EQ(lines_since(before), 2);
  EXPECT_EQ(newest_log_line(1), "Error: Text string out of range.");
  EXPECT_EQ(newest_log_line(0), "Quest Advanced:");
  EXPECT_EQ(party.quest_states[62], 4);
}

TEST_F(PartyRecordTest, AdvancingAQuestPastTwoClearsItsMarks) {
  party.quest_mark_quests[0] = 8;
  party.quest_places[0] = point{300, 400};
  party.quest_mark_quests[5] = 8;
  party.quest_places[5] = point{10, 20};
  party.quest_mark_quests[1] = 9;
  party.quest_places[1] = point{7, 7};

  toggle_quest(8, 2);  // added, not advanced: the marks stay
  EXPECT_EQ(party.quest_mark_quests[0], 8);

  // Going to 3 resets every mark of quest 8 to -1 with a place of 0,0. Quest 9's mark stays.
  toggle_quest(8, 3);
  for (int m : {0, 5}) {
    EXPECT_EQ(party.quest_mark_quests[m], -1);
    EXPECT_EQ(party.quest_places[m].x, 0);
    EXPECT_EQ(party.quest_places[m].y, 0);
  }
  EXPECT_EQ(party.quest_mark_quests[1], 9);
  EXPECT_EQ(party.quest_places[1].x, 7);
}

TEST_F(PartyRecordTest, HidingAndShowingAQuest) {
  party.quest_states[12] = 3;
  // A visibility of 1 adds 100 once, so calling it twice still gives 103. A visibility of 0 takes
  // the 100 off again.
  toggle_quest_vis(12, 1);
  toggle_quest_vis(12, 1);
  EXPECT_EQ(party.quest_states[12], 103);
  toggle_quest_vis(12, -1);  // not positive, not 0: nothing
  EXPECT_EQ(party.quest_states[12], 103);
  toggle_quest_vis(12, 0);
  EXPECT_EQ(party.quest_states[12], 3);
  toggle_quest_vis(12, 0x80);  // -128 as a signed byte
  EXPECT_EQ(party.quest_states[12], 3);
  // Quest 300 is out of range.
  toggle_quest_vis(300, 1);
  EXPECT_EQ(newest_log_line(), "Error: Quest out of range.");
}

// ---------------------------------------------------------------------------------------------
// Zone states, coins, special items, turns

TEST_F(PartyRecordTest, ZoneStateTable) {
  struct row {
    // A state, and the states that change_zone_state gives from it with 1 and with 0.
    int16_t state, after_close, after_clear;
  };
  // For example, 1 goes to 0 with 1 and stays 1 with 0, while 4 stays 4 with 1 and goes to 3 with
  // 0.
  const row rows[] = {{0, 4, 1}, {1, 0, 1}, {2, 4, 2}, {3, 4, 3}, {4, 4, 3}};
  for (const row& r : rows) {
    party.zone_states[7] = r.state;
    change_zone_state(7, 1);
    EXPECT_EQ(party.zone_states[7], r.after_close) << "close " << r.state;
    party.zone_states[7] = r.state;
    change_zone_state(7, 0);
    EXPECT_EQ(party.zone_states[7], r.after_clear) << "clear " << r.state;
  }
}

TEST_F(PartyRecordTest, ZoneStateOfTheCurrentZoneAndBadZones) {
  party.current_zone = 42;
  party.zone_states[42] = 1;
  // Zone -1 stands for party.current_zone, here 42.
  change_zone_state(-1, 1);
  EXPECT_EQ(party.zone_states[42], 0);

  // Zones run from 0 to 99.
  for (int zone : {100, -2}) {
    change_zone_state(zone, 0);
    EXPECT_EQ(newest_log_line(), "Error: Zone out of range.");
  }
  party.current_zone = 100;  // a damaged save
  change_zone_state(-1, 0);
  EXPECT_EQ(newest_log_line(), "Error: Zone out of range.");
}

TEST_F(PartyRecordTest, CoinsStayWithin0And30000) {
  party.coins = 29000;
  // Coins stay between 0 and 30000: 29000 + 5000 gives 30000, and 50 - 100 gives 0.
  alter_party_coins(5000);
  EXPECT_EQ(party.coins, 30000);
  party.coins = 50;
  alter_party_coins(-100);
  EXPECT_EQ(party.coins, 0);
  party.coins = 100;
  // The most negative 16-bit amount still ends at 0.
  alter_party_coins(-32768);
  EXPECT_EQ(party.coins, 0);
}

TEST_F(PartyRecordTest, SpecialItems) {
  party.special_items[9] = 3;
  // The value is added to the count and floored at 0: 3 - 5 gives 0 with a loss line, and 0 + 2
  // gives 2 with a gain line.
  set_spec_item(9, -5);
  EXPECT_EQ(party.special_items[9], 0);
  EXPECT_EQ(newest_log_line().rfind("You lose something special: ", 0), 0u);
  EXPECT_EQ(newest_log_kind(), log_kind_normal);

  set_spec_item(9, 2);
  EXPECT_EQ(party.special_items[9], 2);
  EXPECT_EQ(newest_log_line().rfind("You gain something special: ", 0), 0u);

  const int16_t before = log_next_line;
  // Adding 0 prints nothing.
  set_spec_item(9, 0);
  EXPECT_EQ(lines_since(before), 0);

  party.special_items[59] = 32000;
  // 32000 + 1000 saturates at INT16_MAX.
  set_spec_item(59, 1000);
  EXPECT_EQ(party.special_items[59], INT16_MAX);

  // Special items run from 0 to 59.
  set_spec_item(60, 1);
  EXPECT_EQ(newest_log_line(), "Error: Special item out of range.");
}

TEST_F(PartyRecordTest, TurnCounterWrapsAt10000) {
  party.current_tick = 9999;
  // The counter wraps from 9999 to 0, and 0 counts as a multiple of 10.
  advance_current_tick();
  EXPECT_EQ(party.current_tick, 0);
  EXPECT_TRUE(tick_is_multiple_of(10));
  advance_current_tick();
  EXPECT_FALSE(tick_is_multiple_of(10));
  EXPECT_TRUE(tick_is_multiple_of(0));  // a count below 1 counts as 1
}

// ---------------------------------------------------------------------------------------------
// Creature-gone and object-destroyed bits

TEST_F(PartyRecordTest, CreatureGoneBitsAreAddressedByZoneRowAndSlot) {
  // The byte is 24634 + 25 * zone + slot / 8, and the bit is slot % 8. For zone 3, slot 100 gives
  // 24634 + 75 + 12 and bit 4.
  struct place {
    int zone, slot, offset, bit;
  };
  const place places[] = {
      {0, 8, 24634 + 1, 0},
      {0, 15, 24634 + 1, 7},
      {3, 100, 24634 + 3 * 25 + 12, 4},
      // Slot 207 of zone 5 falls into the first byte of zone 6's row.
      {5, 207, 24634 + 6 * 25, 7},
      {5, 200, 24634 + 6 * 25, 0},
  };
  for (const place& p : places) {
    SCOPED_TRACE(std::to_string(p.zone) + "/" + std::to_string(p.slot));
    EXPECT_FALSE(char_killed_in_zone(p.zone, p.slot));
    // A third argument of 0 sets the bit, and 1 clears it again.
    set_char_killed_in_zone(p.zone, p.slot, 0);
    EXPECT_EQ(raw_party()[p.offset], 1 << p.bit);
    EXPECT_TRUE(char_killed_in_zone(p.zone, p.slot));
    set_char_killed_in_zone(p.zone, p.slot, 1);
    EXPECT_EQ(raw_party()[p.offset], 0);
    EXPECT_FALSE(char_killed_in_zone(p.zone, p.slot));
  }
}

TEST_F(PartyRecordTest, Zone99KeepsItsLastCreaturesOffTheObjectBits) {
  // By the row arithmetic, zone 99's slots 200 to 207 would land at 24634 + 2475 + 25 = 27134, the
  // first byte of zone 0's object bits. The checks show they are kept apart and that slots 200 and
  // 201 stay distinct.
  set_char_killed_in_zone(99, 207, 0);
  set_char_killed_in_zone(99, 200, 0);
  EXPECT_TRUE(char_killed_in_zone(99, 207));
  EXPECT_TRUE(char_killed_in_zone(99, 200));
  EXPECT_FALSE(char_killed_in_zone(99, 201));
  EXPECT_EQ(raw_party()[27134], 0);  // object bits of zone 0
  for (int object = 0; object < 8; ++object) EXPECT_FALSE(object_destroyed_in_zone(0, object));
  set_char_killed_in_zone(99, 207, 1);
  EXPECT_FALSE(char_killed_in_zone(99, 207));
  EXPECT_TRUE(char_killed_in_zone(99, 200));
}

// The byte is 27134 + 75 * zone + object / 8, and the bit is object % 8, for 600 objects a zone.
// For example, object 300 of zone 99 gives 27134 + 7425 + 37 and bit 4.
TEST_F(PartyRecordTest, ObjectDestroyedBitsAreAddressedByZoneRowAndSlot) {
  struct place {
    int zone, object, offset, bit;
  };
  const place places[] = {
      {0, 0, 27134, 0}, {0, 9, 27135, 1}, {3, 599, 27134 + 3 * 75 + 74, 7}, {99, 300, 27134 + 99 * 75 + 37, 4}};
  for (const place& p : places) {
    EXPECT_FALSE(object_destroyed_in_zone(p.zone, p.object));
    set_object_destroyed_in_zone(p.zone, p.object);
    EXPECT_EQ(raw_party()[p.offset], 1 << p.bit) << p.zone << "/" << p.object;
    EXPECT_TRUE(object_destroyed_in_zone(p.zone, p.object));
  }
}

TEST_F(PartyRecordTest, ZoneBitsRefuseBadZonesAndSlots) {
  // Creature slots run from 8 to 207, object slots from 0 to 599 and zones from 0 to 99. The final
  // memcmp shows that refusals write nothing.
  const party_record before = party;
  const struct {
    int zone, slot;
    const char* line;
  } creature_cases[] = {{100, 8, "Error: Zone out of range."},
                        {-1, 8, "Error: Zone out of range."},
                        {0, 7, "Error: Creature slot out of range."},
                        {0, 208, "Error: Creature slot out of range."}};
  for (const auto& c : creature_cases) {
    set_char_killed_in_zone(c.zone, c.slot, 0);
    EXPECT_EQ(newest_log_line(), c.line);
    EXPECT_FALSE(char_killed_in_zone(c.zone, c.slot));
  }
  set_object_destroyed_in_zone(0, 600);
  EXPECT_EQ(newest_log_line(), "Error: Object slot out of range.");
  set_object_destroyed_in_zone(100, 0);
  EXPECT_EQ(newest_log_line(), "Error: Zone out of range.");
  EXPECT_FALSE(object_destroyed_in_zone(0, -1));
  EXPECT_EQ(std::memcmp(&before, &party, sizeof party), 0);
}

// ---------------------------------------------------------------------------------------------
// Explored maps

TEST_F(PartyRecordTest, ExploredBitsAreAddressedByZoneColumnGroupAndRow) {
  // The byte is 2048 * zone + 128 * (x / 8) + y, and the bit is x % 8. For example, tile 13,77 of
  // zone 5 gives 10240 + 128 + 77 and bit 5.
  struct place {
    int zone, x, y, byte, bit;
  };
  const place places[] = {{0, 0, 0, 0, 0},
                          {0, 127, 127, 15 * 128 + 127, 7},
                          {5, 13, 77, 5 * 2048 + 1 * 128 + 77, 5},
                          {99, 64, 3, 99 * 2048 + 8 * 128 + 3, 0}};
  for (const place& p : places) {
    SCOPED_TRACE(std::to_string(p.zone) + ": " + std::to_string(p.x) + "," + std::to_string(p.y));
    explored_map& map = explored_maps[1];
    clear_explored_map(map);
    // The zone comes from party.current_zone, not from an argument.
    party.current_zone = static_cast<int16_t>(p.zone);
    EXPECT_FALSE(tile_in_explored_map(map, p.x, p.y));
    set_tile_in_explored_map(map, p.x, p.y);
    EXPECT_EQ(map.bits[p.byte], 1 << p.bit);
    EXPECT_TRUE(tile_in_explored_map(map, p.x, p.y));
    // The same tile of the neighbouring zone is untouched.
    party.current_zone = static_cast<int16_t>(p.zone == 99 ? 98 : p.zone + 1);
    EXPECT_FALSE(tile_in_explored_map(map, p.x, p.y));
  }
}

TEST_F(PartyRecordTest, ExploredMapsIgnoreTilesOffTheMapAndBadZonesOrLayers) {
  explored_map& map = explored_maps[0];
  // Tiles run from 0 to 127 on each axis.
  const std::pair<int, int> off_map[] = {{-1, 0}, {0, -1}, {128, 0}, {0, 128}};
  for (auto [x, y] : off_map) {
    set_tile_in_explored_map(map, x, y);
    EXPECT_FALSE(tile_in_explored_map(map, x, y));
  }
  // In zone 100 setting a tile is ignored, and the map stays all zero.
  party.current_zone = 100;
  set_tile_in_explored_map(map, 1, 1);
  EXPECT_FALSE(tile_in_explored_map(map, 1, 1));
  for (uint8_t b : map.bits) ASSERT_EQ(b, 0);

  // Layers 0 and 1 each have a map. Layer 2 logs an error and gives null.
  party.current_layer = 1;
  EXPECT_EQ(current_explored_map(), &explored_maps[1]);
  party.current_layer = 2;
  EXPECT_EQ(current_explored_map(), nullptr);
  EXPECT_EQ(newest_log_line(), "Error: Layer out of range.");
}

// ---------------------------------------------------------------------------------------------
// Zone item store

TEST_F(PartyRecordTest, ZoneItemStoreRowsAndTheJunkBag) {
  for (int zone : {0, 57, junk_bag_row}) {
    item_record* row = get_zone_item_row(zone);
    ASSERT_NE(row, nullptr);
    // Each row holds 800 items and starts zone * 800 * 60 bytes into the store. The junk bag is a
    // row found by the same arithmetic.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(row) - reinterpret_cast<const uint8_t*>(&stored_zone_items),
              zone * 800 * 60);
    // An empty item has type -1.
    EXPECT_EQ(row[0].type, -1);
    EXPECT_EQ(row[799].type, -1);
  }
  EXPECT_EQ(get_zone_item_row(100), nullptr);
  EXPECT_EQ(newest_log_line(), "Error: Zone out of range.");

  get_zone_item_row(3)[5].type = 12;
  get_zone_item_row(3)[5].amount = 4;
  // Clearing sets every item back to type -1 with amount 0.
  clear_zone_item_store();
  EXPECT_EQ(get_zone_item_row(3)[5].type, -1);
  EXPECT_EQ(get_zone_item_row(3)[5].amount, 0);
}

// ---------------------------------------------------------------------------------------------
// Journal

using texts = std::array<const char*, journal_entry_texts>;

TEST_F(PartyRecordTest, TheJournalStartsEmpty) {
  EXPECT_EQ(count_journal_entries(), 0);
  for (const auto& e : journal_entries) EXPECT_EQ(e, nullptr);
}

TEST_F(PartyRecordTest, JournalEntriesTakeTheFirstFreeSlotAndKeepTheirTexts) {
  // A new entry takes the lowest free slot, and the call returns that slot. Null and empty texts
  // are both kept as empty strings.
  EXPECT_EQ(add_journal_entry({"a", "b", "c", "d", "e", "f", "", nullptr, "i", "j"}), 0);
  EXPECT_EQ(add_journal_entry({"x"}), 1);
  const journal_entry_record& e = *journal_entries[0];
  EXPECT_EQ(e.index, 0);
  EXPECT_EQ(e.texts[5], "f");
  EXPECT_EQ(e.texts[6], "");
  EXPECT_EQ(e.texts[7], "");
  EXPECT_EQ(e.texts[9], "j");

  // The freed slot 0 is the one the next entry takes.
  delete_journal_entry(0);
  EXPECT_EQ(journal_entries[0], nullptr);
  EXPECT_EQ(count_journal_entries(), 1);
  EXPECT_EQ(add_journal_entry({"y"}), 0);
  EXPECT_EQ(journal_entries[0]->index, 0);
  delete_journal_entry(0);
  delete_journal_entry(0);    // already free: nothing
  delete_journal_entry(200);  // outside the table: nothing
  EXPECT_EQ(count_journal_entries(), 1);
}

TEST_F(PartyRecordTest, JournalDropsEntriesWithTheSameFirstFiveTexts) {
  ASSERT_EQ(add_journal_entry({"q", "w", "e", "r", "t", "one"}), 0);
  // An entry whose first five texts match an existing one is refused with -1.
  EXPECT_EQ(add_journal_entry({"q", "w", "e", "r", "t", "two", "three"}), -1);
  EXPECT_EQ(count_journal_entries(), 1);
  // A sixth text is not compared, but a difference in the first five is.
  EXPECT_EQ(add_journal_entry({"q", "w", "e", "r", "T"}), 1);

  // Null and empty texts are the same text.
  ASSERT_EQ(add_journal_entry({"n", nullptr, "", "x", nullptr}), 2);
  EXPECT_EQ(add_journal_entry({"n", "", nullptr, "x", ""}), -1);
  EXPECT_EQ(count_journal_entries(), 3);
}

// Slots 0 to 199 fill in order, after which new entries are refused with -1. clear_journal empties
// every slot.
TEST_F(PartyRecordTest, TheJournalHoldsAtMost200Entries) {
  for (int i = 0; i < max_journal_entries; ++i) {
    const std::string name = "entry " + std::to_string(i);
    ASSERT_EQ(add_journal_entry({name.c_str()}), i);
  }
  EXPECT_EQ(add_journal_entry({"one too many"}), -1);
  EXPECT_EQ(count_journal_entries(), 200);
  clear_journal();
  EXPECT_EQ(count_journal_entries(), 0);
}

}  // namespace
