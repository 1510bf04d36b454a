// Save games: the four files and their layouts, the round trip, damaged and interrupted saves,
// the header with its thumbnail and preview, the slot list, quicksave and autosave.
#include "rules/save_games.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/picture.h"
#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/text.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "rules/combat.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/map_canvas.h"
#include "support/processes.h"
#include "support/renderer_kinds.h"
#include "support/saved_games.h"
#include "support/scratch_folder.h"
#include "support/script_cases.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/pass_clock.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/animation.h"
#include "ui/save_load_screen.h"
#include "script/global_tables.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace fs = std::filesystem;
using test_support::clear_shown;
using test_support::file_bytes;
using test_support::newest_log_kind;
using test_support::newest_log_line;
using test_support::put_file_bytes;
using test_support::shown_message;
using test_support::world_snapshot;

namespace {

// A successful save floats "Game saved." over the party after its files are written; that text
// is not in the files, so it and its owner's effects mark are let go before the world is
// compared with what a load brings back.
void drop_save_notice() {
  for (sfx_record& e : sfx_table)
    if (e.type >= 1001 && e.type <= 1005 && std::strcmp(e.text, "Game saved.") == 0) {
      if (e.owner >= 0 && e.owner < creature_slots) creatures[e.owner].has_sfx = 0;
      init_sfx(e);
    }
}

// Whether a floating text with the wording is showing.
bool floating_text_shown(const char* text) {
  for (const sfx_record& e : sfx_table)
    if (e.type >= 1001 && e.type <= 1005 && std::strcmp(e.text, text) == 0) return true;
  return false;
}

const char* const save_files[] = {"header", "data", "items", "journal"};

int16_t read16(const std::vector<uint8_t>& bytes, size_t at) {
  int16_t v;
  std::memcpy(&v, &bytes.at(at), sizeof v);
  return v;
}

int32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t v;
  std::memcpy(&v, &bytes.at(at), sizeof v);
  return v;
}

class SaveGames : public ::testing::Test {
 protected:
  void SetUp() override {
    world.build_game();
    clear_shown();
    quit_flag = 0;
  }
  void TearDown() override {
    file_fault_hook = nullptr;
    quit_flag = 0;
  }

  static std::string slot_file(int slot, const char* name) { return save_file_path(slot, name); }

  // The slot's four files, in order.
  static std::vector<std::vector<uint8_t>> slot_files(int slot) {
    std::vector<std::vector<uint8_t>> out;
    for (const char* name : save_files) out.push_back(file_bytes(slot_file(slot, name)));
    return out;
  }

  // Anything the save left lying about: in the slot's folder beside its own four files, and
  // beside the slot's folder (the folder a save is written into first).
  static std::vector<std::string> stray_files(int slot) {
    std::vector<std::string> out;
    const fs::path folder = fs::path(slot_file(slot, "header")).parent_path();
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name != "header" && name != "data" && name != "items" && name != "journal") out.push_back(name);
    }
    for (const auto& entry : fs::directory_iterator(folder.parent_path()))
      if (entry.path().filename().string().find('.') != std::string::npos)
        out.push_back(entry.path().filename().string());
    return out;
  }

  test_support::saved_game_world world;
};

TEST_F(SaveGames, TheFourFilesHaveTheirLengthsAndTheProbesLandAtTheirOffsets) {
  ASSERT_TRUE(save_game("Mill", 3));
  EXPECT_EQ(newest_log_line(), "Save: Game saved.");
  EXPECT_EQ(newest_log_kind(), log_kind_blue);
  EXPECT_TRUE(floating_text_shown("Game saved."));

  const auto files = slot_files(3);
  EXPECT_EQ(files[0].size(), 196732u);
  EXPECT_EQ(files[1].size(), 10432232u);
  EXPECT_EQ(files[2].size(), 4800000u);
  EXPECT_EQ(files[3].size(), 2u * 5122u);  // two entries, slot 1 deleted
  const auto& data = files[1];
  EXPECT_EQ(read32(data, 200), 1234);
  EXPECT_EQ(read16(data, 36228 + 6580), 1);      // creature slot 1's slot field
  EXPECT_EQ(read16(data, 36228 + 6580 + 2), 0);  // and its type
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[2386428 + 214960]), "keep");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[3080680]), "Guard.txt");
  EXPECT_EQ(read16(data, 3080680 + script_file::kind), script_kind_creature);
  EXPECT_EQ(read32(data, 3080680 + script_file::token_array), 0);  // pointers are stored as 0
  EXPECT_EQ(read32(data, 3080680 + script_file::literals), 0);
  EXPECT_EQ(read16(data, 3080680 + 8836 + script_file::kind), -1);  // creature 1 has no script
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[5112960]), "lever.txt");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[10414560]), "keep.txt");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[10423396]), "keepdlg.txt");
  EXPECT_EQ(read16(data, 36188 + 2 * misc_saved_in_combat), 0);
  const auto& journal = files[3];
  EXPECT_EQ(read16(journal, 0), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&journal[2]), "Day one");
  EXPECT_EQ(read16(journal, 5122), 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(&journal[5122 + 2 + 512]), "The mill.");
  EXPECT_TRUE(stray_files(3).empty());
}

TEST_F(SaveGames, ASaveInCombatCarriesTheCombatBlockBeforeTheScriptStates) {
  game_mode = game_mode_combat;
  ASSERT_TRUE(save_game("Fight", 4));
  const auto data = file_bytes(slot_file(4, "data"));
  ASSERT_EQ(data.size(), 10432706u);
  EXPECT_EQ(read16(data, 36188 + 2 * misc_saved_in_combat), 1);
  EXPECT_EQ(read16(data, 3080680 + offsetof(combat_state_block, active)), -1);  // the stand-in's order
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[3081154]), "Guard.txt");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[10415034]), "keep.txt");
  EXPECT_STREQ(reinterpret_cast<const char*>(&data[10423870]), "keepdlg.txt");
}

// Saved, loaded into a different game, saved again: the same bytes, in and out of combat.
class SaveRoundTrip : public SaveGames, public ::testing::WithParamInterface<int16_t> {};

TEST_P(SaveRoundTrip, LoadingThenSavingAgainGivesTheSameFiles) {
  game_mode = GetParam();
  fill_save_header();
  ASSERT_TRUE(save_game("First", 5));
  drop_save_notice();
  const std::string before = world_snapshot();
  const auto first = slot_files(5);

  world.build_game(99);  // another game is running when the load comes
  game_mode = GetParam();
  ASSERT_TRUE(read_saved_game(5));
  EXPECT_EQ(party.coins, 1234);
  EXPECT_EQ(world_snapshot(), before);
  ASSERT_NE(creature_scripts[0], nullptr);
  EXPECT_STREQ(creature_scripts[0]->name, "Guard.txt");
  EXPECT_FALSE(creature_scripts[0]->tokens.empty());
  ASSERT_NE(creature_scripts[9], nullptr);
  EXPECT_EQ(test_support::int_variable(*creature_scripts[9], "runs"), 1);

  game_mode = current_save_header.game_mode;
  ASSERT_TRUE(save_game("First", 6));
  const auto second = slot_files(6);
  for (int n = 1; n < 4; ++n) EXPECT_TRUE(first[n] == second[n]) << save_files[n];
  // The header too, but for the time of saving.
  ASSERT_EQ(first[0].size(), second[0].size());
  EXPECT_TRUE(std::equal(first[0].begin(), first[0].begin() + 196696, second[0].begin()));
  EXPECT_TRUE(std::equal(first[0].begin() + 196706, first[0].end(), second[0].begin() + 196706));
}

INSTANTIATE_TEST_SUITE_P(Modes, SaveRoundTrip, ::testing::Values(game_mode_exploring, game_mode_combat),
                         [](const ::testing::TestParamInfo<int16_t>& info) {
                           return info.param == game_mode_combat ? std::string("InCombat") : std::string("Exploring");
                         });

// Every value a load checks, at the far end of what the game itself can give it: the save is
// taken back whole. (A load that refuses what the game can make loses that game.)
TEST_F(SaveGames, AWorldAtTheEndsOfEveryCheckedRangeSavesAndLoads) {
  party.current_zone = num_zones - 1;
  create_zone_script();  // the zone script belongs to the zone the party is in
  party.current_layer = 1;
  party.coins = max_party_coins;
  party.current_tick = turn_counter_period - 1;
  party.difficulty = 3;
  party.creature_groups[39][0] = creature_slots - 1;
  party.quest_mark_quests[0] = num_quests - 1;
  creature_record& c = creatures[9];
  c.type = num_creature_types - 1;
  c.abilities[char_ability_slots - 1].ability = num_abilities - 1;
  c.items[char_item_slots - 1] = creatures[0].items[20];
  c.items[char_item_slots - 1].type = num_item_types - 1;
  place_map_body(c.body, INT16_MAX, INT16_MIN, largest_footprint, largest_footprint, 64, 64);
  c.body.layer = 1;
  set_map_body_facing(c.body, direction_count - 1);
  c.step_goal = point{INT16_MIN, INT16_MAX};
  c.path[63] = point{INT16_MAX, INT16_MAX};
  c.destinations[63] = point{INT16_MIN, INT16_MIN};
  c.threat_targets[7] = last_object_who;
  c.summoner = creature_slots - 1;
  map_objects[1].type = num_object_types - 1;
  map_objects[1].body.layer = 1;
  missile_table[3].type = num_projectile_types - 1;
  missile_table[3].homing_target = last_object_who;
  sfx_table[7].type = 1005;
  sfx_table[8] = sfx_table[7];
  sfx_table[8].type = num_sfx_types - 1;
  marker_table[2].type = 16;
  marker_table[2].owner = creature_slots - 1;
  floor_items[0].type = num_item_types - 1;
  current_zone_record.items[0].type = num_item_types - 1;
  current_zone_record.objects[0].type = num_object_types - 1;
  current_zone_record.creatures[0].type = num_creature_types - 1;
  current_zone_record.creatures[0].layer = 1;
  stored_zone_items.items[num_zones - 1][799] = floor_items[0];
  fill_save_header();
  current_save_header.ui_mode = 34;  // the header's modes are not the running game's
  ASSERT_TRUE(save_game("Ends", 5));
  drop_save_notice();
  const std::string before = world_snapshot();

  world.build_game(99);
  ASSERT_TRUE(read_saved_game(5)) << shown_message();
  const std::string after = world_snapshot();
  ASSERT_EQ(after.size(), before.size());
  const auto differ = std::mismatch(before.begin(), before.end(), after.begin());
  EXPECT_TRUE(differ.first == before.end()) << "first difference at byte " << (differ.first - before.begin());
}

TEST_F(SaveGames, AnEmptyJournalGivesAnEmptyFileAndLoadsEmpty) {
  clear_journal();
  ASSERT_TRUE(save_game("Quiet", 2));
  EXPECT_EQ(fs::file_size(slot_file(2, "journal")), 0u);
  world.build_game(5);
  ASSERT_NE(count_journal_entries(), 0);
  ASSERT_TRUE(read_saved_game(2));
  EXPECT_EQ(count_journal_entries(), 0);

  // A missing journal file is an empty journal too.
  world.build_game(5);
  fs::remove(slot_file(2, "journal"));
  ASSERT_TRUE(read_saved_game(2));
  EXPECT_EQ(count_journal_entries(), 0);
}

TEST_F(SaveGames, TheTitleIsCutTo39CharactersAndTheHeaderKeepsZoneAndModes) {
  const std::string sixty(60, 'T');
  ui_mode = 21;
  fill_save_header();
  ASSERT_TRUE(save_game(sixty.c_str(), 7));
  const auto header = file_bytes(slot_file(7, "header"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&header[0])), std::string(39, 'T'));
  EXPECT_STREQ(reinterpret_cast<const char*>(&header[40]), "Mill Road");
  EXPECT_EQ(read16(header, 80), 13145);
  EXPECT_EQ(read16(header, 82), 1);
  EXPECT_EQ(read16(header, 84), 1);
  EXPECT_EQ(read16(header, 196726), game_mode_exploring);
  EXPECT_EQ(read16(header, 196728), 21);
  const int16_t year = read16(header, 196700);
  EXPECT_GE(year, 2020);
  EXPECT_GE(read16(header, 196698), 1);  // month
  EXPECT_LE(read16(header, 196698), 12);
}

TEST_F(SaveGames, TheSlotListHoldsOnlyHeadersWithTheMagic) {
  ASSERT_TRUE(save_game("One", 0));
  ASSERT_TRUE(save_game("Two", 18));
  ASSERT_TRUE(save_game("Three", 9));
  auto header = file_bytes(slot_file(9, "header"));
  header[80] = 0;  // a wrong magic: no save of the game's
  put_file_bytes(slot_file(9, "header"), header);
  put_file_bytes(slot_file(11, "header"), std::vector<uint8_t>(100, 0));  // a short header

  read_save_slot_headers();
  for (int n = 0; n < save_slot_count; ++n) EXPECT_EQ(save_slot_headers[n] != nullptr, n == 0 || n == 18) << n;
  EXPECT_STREQ(save_slot_headers[0]->title, "One");
  EXPECT_STREQ(save_slot_headers[18]->zone_name, "Mill Road");
  // Neither is taken for an empty slot: each is listed with why it cannot be loaded.
  for (int n = 0; n < save_slot_count; ++n) EXPECT_EQ(!save_slot_unreadable[n].empty(), n == 9 || n == 11) << n;
  EXPECT_EQ(save_slot_unreadable[11], "Load Error: Couldn't load from file. This saved game is damaged. Error 21.");
  free_save_slot_headers();
  EXPECT_EQ(save_slot_headers[0], nullptr);
  EXPECT_EQ(save_slot_unreadable[9], "");

  // The slot with the wrong magic does not load either.
  const std::string before = world_snapshot();
  EXPECT_FALSE(read_saved_game(9));
  EXPECT_EQ(shown_message(), "Load Error: Couldn't load from file. This saved game is damaged. Error 21.");
  EXPECT_EQ(world_snapshot(), before);
}

TEST_F(SaveGames, FilesThatCannotBeOpenedAreRedLinesAndTheGameGoesOn) {
  // Nothing saved in slot 12: the load finds no header.
  const std::string before = world_snapshot();
  EXPECT_FALSE(read_saved_game(12));
  EXPECT_EQ(shown_message(), "Load Error: Couldn't open header file.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
  EXPECT_EQ(quit_flag, 0);
  EXPECT_EQ(world_snapshot(), before);

  // A slot folder that is gone is made again; one that cannot be made refuses the save, which
  // says so, and the other slots go on as before.
  const fs::path folder_13 = fs::path(slot_file(13, "header")).parent_path();
  fs::remove_all(folder_13);
  EXPECT_TRUE(save_game("Lost", 13));
  fs::remove_all(folder_13);
  test_support::put_file_bytes(folder_13.string(), {1});
  EXPECT_FALSE(save_game("Blocked", 13));
  EXPECT_EQ(shown_message(),
            "Save Error: Couldn't make the folder for this slot. Try saving in a different slot. Error 4.");
  EXPECT_EQ(quit_flag, 0);
  EXPECT_TRUE(save_game("Elsewhere", 14));
  fs::remove(folder_13);
  clear_shown();

  EXPECT_FALSE(save_game("Nowhere", 20));
  EXPECT_EQ(shown_message(), "Save Error: There is no such save slot.");
  EXPECT_FALSE(read_saved_game(-1));
  EXPECT_EQ(shown_message(), "Load Error: There is no such save slot.");
}

// ---------------------------------------------------------------------------------------------
// Damaged saves: every cut and every bad value is refused, and nothing of the running game moves.

struct cut_case {
  const char* file;
  long length;
  const char* message;
};

const char* const header_damaged = "Load Error: Couldn't load from file. This saved game is damaged. Error 21.";
std::string data_damaged(const char* number) {
  return std::string("Load Error: Couldn't load some data. This saved game is damaged. Error ") + number + ".";
}

TEST_F(SaveGames, EveryCutOfEveryFileIsRefusedAndChangesNothing) {
  ASSERT_TRUE(save_game("Whole", 1));
  game_mode = game_mode_combat;
  fill_save_header();
  ASSERT_TRUE(save_game("Whole in combat", 2));
  const auto whole = slot_files(1);
  const auto whole_combat = slot_files(2);

  std::vector<cut_case> cuts;
  for (long n : {0L, 1L, 79L, 80L, 81L, 88L, 196695L, 196731L}) cuts.push_back({"header", n, header_damaged});
  // Each block's end, one byte before it and one after (the next block's first byte).
  const std::pair<long, const char*> blocks[] = {{save_data::creatures, "25"},
                                                 {save_data::map_objects, "26"},
                                                 {save_data::missiles, "27"},
                                                 {save_data::sfx, "28"},
                                                 {save_data::markers, "29"},
                                                 {save_data::floor_items, "30"},
                                                 {save_data::zone, "31"},
                                                 {save_data::explored_0, "32"},
                                                 {save_data::explored_1, "33"},
                                                 {save_data::creature_scripts, "33"},
                                                 {save_data::object_scripts, "34"},
                                                 {save_data::zone_script, "35"},
                                                 {save_data::dialogue_script, "36"},
                                                 {save_data::length, "37"}};
  static std::vector<std::string> messages;  // kept alive for the table's pointers
  messages.clear();
  messages.reserve(64);
  cuts.push_back({"data", 0, (messages.emplace_back(data_damaged("25"))).c_str()});
  long start = 0;
  for (size_t b = 0; b < std::size(blocks); ++b) {
    const long end = blocks[b].first;
    const char* inside = (messages.emplace_back(data_damaged(blocks[b].second))).c_str();
    cuts.push_back({"data", end - 1, inside});
    if (start + 1 < end) cuts.push_back({"data", start + 1, inside});
    start = end;
    if (b + 1 < std::size(blocks))
      cuts.push_back({"data", end, (messages.emplace_back(data_damaged(blocks[b + 1].second))).c_str()});
  }
  const char* const items_damaged = (messages.emplace_back(data_damaged("41"))).c_str();
  for (long n : {0L, 1L, 59L, 60L, 4799999L}) cuts.push_back({"items", n, items_damaged});
  const char* const journal_damaged = "Load Error: Couldn't load the journal. This saved game is damaged. Error 51.";
  for (long n : {1L, 2L, 5121L, 5123L, 10243L}) cuts.push_back({"journal", n, journal_damaged});

  const std::string before = world_snapshot();
  for (const cut_case& c : cuts) {
    for (int n = 0; n < 4; ++n) put_file_bytes(slot_file(1, save_files[n]), whole[n]);
    auto bytes = whole[std::string(c.file) == "header"  ? 0
                       : std::string(c.file) == "data"  ? 1
                       : std::string(c.file) == "items" ? 2
                                                        : 3];
    ASSERT_LT(static_cast<size_t>(c.length), bytes.size()) << c.file << " " << c.length;
    bytes.resize(static_cast<size_t>(c.length));
    put_file_bytes(slot_file(1, c.file), bytes);
    clear_shown();
    EXPECT_FALSE(read_saved_game(1)) << c.file << " cut to " << c.length;
    EXPECT_EQ(shown_message(), c.message) << c.file << " cut to " << c.length;
    EXPECT_TRUE(world_snapshot() == before) << c.file << " cut to " << c.length;
  }

  // In combat the combat block itself can be cut: Error 33, as the block before it.
  for (long n : {save_data::combat + 1, save_data::combat + 473, save_data::combat + 474 + 1}) {
    for (int f = 0; f < 4; ++f) put_file_bytes(slot_file(2, save_files[f]), whole_combat[f]);
    auto bytes = whole_combat[1];
    bytes.resize(static_cast<size_t>(n));
    put_file_bytes(slot_file(2, "data"), bytes);
    EXPECT_FALSE(read_saved_game(2)) << n;
    EXPECT_EQ(shown_message(), data_damaged(n < save_data::combat + 474 ? "33" : "34")) << n;
    EXPECT_TRUE(world_snapshot() == before) << n;
  }
}

// A value in a file put out of range at a byte offset.
struct bad_value_case {
  const char* name;
  int file;  // index into save_files
  long offset;
  int32_t value;
  int width;          // 2 or 4 bytes
  const char* error;  // the number of the "Error" line, or "journal", or "header"
};

constexpr long creature_9 = save_data::creatures + 9 * 6580;
constexpr long object_1 = save_data::map_objects + 1 * 1168;
constexpr long party_misc = 36188;
constexpr long body_of_creature = offsetof(creature_record, body);
constexpr long body_of_object = offsetof(map_object_record, body);
constexpr long box_right = offsetof(map_body, box) + offsetof(int_rect, right);
constexpr long box_bottom = offsetof(map_body, box) + offsetof(int_rect, bottom);
constexpr long creature_item_20 = offsetof(creature_record, items) + 20 * sizeof(item_record);

const bad_value_case bad_values[] = {
    {"HeaderGameModeTitle", 0, 196726, 0, 2, "header"},
    {"HeaderGameModeUnknown", 0, 196726, 12, 2, "header"},
    {"HeaderUiModeNegative", 0, 196728, -1, 2, "header"},
    {"HeaderUiModeTooHigh", 0, 196728, 35, 2, "header"},
    {"HeaderSaysCombatWithoutBlock", 0, 196726, game_mode_combat, 2, "header"},
    {"PartyZone", 1, 9008, 100, 2, "25"},
    {"PartyZoneNegative", 1, 9008, -1, 2, "25"},
    {"PartyLayer", 1, 9004, 2, 2, "25"},
    {"PartyCoins", 1, 200, 30001, 4, "25"},
    {"PartyTurnCounter", 1, 24632, 10000, 2, "25"},
    {"PartyGroupMember", 1, 35036 + 2 * 5, 230, 2, "25"},
    {"PartyQuestMark", 1, 36148, 300, 2, "25"},
    {"PartyCombatFlag", 1, party_misc + 2 * misc_saved_in_combat, 2, 2, "25"},
    {"PartyDifficulty", 1, 35836, 4, 2, "25"},
    {"CreatureType", 1, creature_9 + 2, 256, 2, "26"},
    {"CreatureLayer", 1, creature_9 + static_cast<long>(offsetof(creature_record, body) + offsetof(map_body, layer)), 2,
     2, "26"},
    {"CreatureItemType", 1, creature_9 + static_cast<long>(offsetof(creature_record, items)), 600, 2, "26"},
    {"CreatureAbility", 1, creature_9 + static_cast<long>(offsetof(creature_record, abilities)), 310, 2, "26"},
    // Boxes, positions and targets no game can make: a leader box 131,122 path cells a side
    // (the first ground click searched it cell by cell for ever), and boxes whose far edge runs
    // past the 32-bit range.
    {"LeaderBoxHangsTheSearch", 1, save_data::creatures + body_of_creature + box_right, 2560 + 131122 * 64, 4, "26"},
    {"CreatureBoxWidthOverflows", 1, creature_9 + body_of_creature + box_right, INT32_MAX, 4, "26"},
    {"CreatureBoxInsideOut", 1, creature_9 + body_of_creature + box_right, 0, 4, "26"},
    {"CreaturePosition", 1, creature_9 + body_of_creature, 40000, 4, "26"},
    {"CreatureTileElsewhere", 1, creature_9 + body_of_creature + static_cast<long>(offsetof(map_body, tile)), 3, 4,
     "26"},
    {"CreatureDirection", 1, creature_9 + body_of_creature + static_cast<long>(offsetof(map_body, direction)), 64, 2,
     "26"},
    {"CreaturePathPoint", 1, creature_9 + static_cast<long>(offsetof(creature_record, path)) + 8, -70000, 4, "26"},
    {"CreatureDestination", 1, creature_9 + static_cast<long>(offsetof(creature_record, destinations)), 1 << 20, 4,
     "26"},
    {"CreatureThreatTarget", 1, creature_9 + static_cast<long>(offsetof(creature_record, threat_targets)), 600, 2,
     "26"},
    {"CreatureSummoner", 1, creature_9 + static_cast<long>(offsetof(creature_record, summoner)), -5, 2, "26"},
    {"CreaturePackItemBox", 1, save_data::creatures + creature_item_20 + 4 + box_bottom, INT32_MIN, 4, "26"},
    {"ObjectBoxHeightOverflows", 1, object_1 + body_of_object + box_bottom, INT32_MAX, 4, "27"},
    {"ObjectType", 1, object_1 + 2, 370, 2, "27"},
    {"ObjectLayer", 1, object_1 + 12 + 16, -1, 2, "27"},
    {"MissileType", 1, save_data::missiles + 3 * 100, 256, 2, "28"},
    {"MissileLayer", 1, save_data::missiles + 3 * 100 + 24 + 16, 7, 2, "28"},
    {"EffectType", 1, save_data::sfx + 7 * 112, 999, 2, "29"},
    {"MissileHomingTarget", 1, save_data::missiles + 3 * 100 + 2, 230 + 5, 2, "28"},
    {"MissileBox", 1, save_data::missiles + 3 * 100 + 24 + box_right, 4000 + 257, 4, "28"},
    {"MarkerBox", 1, save_data::markers + 2 * 60 + 4 + box_bottom, -100, 4, "30"},
    {"FloorItemBox", 1, save_data::floor_items + 60 + 4 + box_right, 1 << 30, 4, "31"},
    {"MarkerType", 1, save_data::markers + 2 * 60, 17, 2, "30"},
    {"MarkerOwner", 1, save_data::markers + 2 * 60 + 2, 230, 2, "30"},
    {"FloorItemType", 1, save_data::floor_items + 60, 600, 2, "31"},
    {"FloorItemTypeNegative", 1, save_data::floor_items + 60, -2, 2, "31"},
    {"ZoneItemPlacement", 1, save_data::zone + static_cast<long>(offsetof(zone_record, items)), 600, 2, "32"},
    {"ZoneCreatureStartType", 1, save_data::zone + static_cast<long>(offsetof(zone_record, creatures)), 256, 2, "32"},
    {"CreatureScriptKind", 1, save_data::creature_scripts + 20, 6, 2, "34"},
    {"ObjectScriptKind", 1, save_data::object_scripts + 8836 + 20, -2, 2, "35"},
    {"ZoneScriptKind", 1, save_data::zone_script + 20, 99, 2, "36"},
    {"DialogueScriptKind", 1, save_data::dialogue_script + 20, -7, 2, "37"},
    {"StoredItemType", 2, 60L * 800 * 4, 600, 2, "41"},
    {"StoredItemLayer", 2, 60L * 800 * 4 + 4 + 16, 2, 2, "41"},
    {"JournalSlot", 3, 0, 200, 2, "journal"},
    {"JournalSlotNegative", 3, 5122, -1, 2, "journal"},
    {"JournalSlotRepeated", 3, 5122, 0, 2, "journal"},
};

class SaveBadValues : public SaveGames, public ::testing::WithParamInterface<bad_value_case> {};

TEST_P(SaveBadValues, AreRefusedWithTheirBlocksErrorAndChangeNothing) {
  const bad_value_case& c = GetParam();
  ASSERT_TRUE(save_game("Good", 8));
  auto bytes = file_bytes(slot_file(8, save_files[c.file]));
  if (c.width == 2) {
    const int16_t v = static_cast<int16_t>(c.value);
    std::memcpy(&bytes.at(static_cast<size_t>(c.offset)), &v, 2);
  } else {
    std::memcpy(&bytes.at(static_cast<size_t>(c.offset)), &c.value, 4);
  }
  put_file_bytes(slot_file(8, save_files[c.file]), bytes);

  world.build_game(42);
  const std::string before = world_snapshot();
  EXPECT_FALSE(read_saved_game(8));
  const std::string error = c.error;
  if (error == "header") {
    EXPECT_EQ(shown_message(), header_damaged);
  } else if (error == "journal") {
    EXPECT_EQ(shown_message(), "Load Error: Couldn't load the journal. This saved game is damaged. Error 51.");
  } else {
    EXPECT_EQ(shown_message(), data_damaged(c.error));
  }
  EXPECT_TRUE(world_snapshot() == before);
  EXPECT_EQ(party.coins, 42);
}

INSTANTIATE_TEST_SUITE_P(Values, SaveBadValues, ::testing::ValuesIn(bad_values),
                         [](const ::testing::TestParamInfo<bad_value_case>& info) { return info.param.name; });

TEST_F(SaveGames, ADataFileWithBytesBeyondItsBlocksIsRefused) {
  ASSERT_TRUE(save_game("Long", 8));
  auto bytes = file_bytes(slot_file(8, "data"));
  bytes.push_back(0);
  put_file_bytes(slot_file(8, "data"), bytes);
  const std::string before = world_snapshot();
  EXPECT_FALSE(read_saved_game(8));
  EXPECT_EQ(shown_message(), data_damaged("38"));
  EXPECT_TRUE(world_snapshot() == before);
}

TEST_F(SaveGames, TextsFromASaveAreCutInsideTheirBuffers) {
  ASSERT_TRUE(save_game("Texts", 8));
  auto header = file_bytes(slot_file(8, "header"));
  std::memset(&header[0], 'A', 80);  // title and zone name without a terminator
  put_file_bytes(slot_file(8, "header"), header);
  auto data = file_bytes(slot_file(8, "data"));
  std::memset(&data[save_data::creatures + 9 * 6580 + 4], 'N', 24);  // a creature name
  std::memset(&data[save_data::sfx + 7 * 112 + 56], 'X', 40);        // a floating text
  put_file_bytes(slot_file(8, "data"), data);
  auto journal = file_bytes(slot_file(8, "journal"));
  std::memset(&journal[2], 'J', 512);
  put_file_bytes(slot_file(8, "journal"), journal);

  ASSERT_TRUE(read_saved_game(8));
  EXPECT_EQ(std::string(current_save_header.title), std::string(39, 'A'));
  EXPECT_EQ(std::string(current_save_header.zone_name), std::string(39, 'A'));
  EXPECT_EQ(std::string(creatures[9].name), std::string(23, 'N'));
  EXPECT_EQ(std::string(sfx_table[7].text), std::string(39, 'X'));
  EXPECT_EQ(journal_entries[0]->texts[0], std::string(511, 'J'));

  read_save_slot_headers();
  ASSERT_NE(save_slot_headers[8], nullptr);
  EXPECT_EQ(std::string(save_slot_headers[8]->title), std::string(39, 'A'));
}

// ---------------------------------------------------------------------------------------------
// Interrupted saves: a failed write at any point leaves the earlier save whole. (Every other
// step of putting a save in place, and a program killed at any step, are tried in
// tests/world/save_slots_test.cpp.)

int fault_countdown = -1;
file_operation fault_kind = file_operation::write;
int operations_seen = 0;

bool fail_nth(file_operation op) {
  if (op != fault_kind) return false;
  ++operations_seen;
  return fault_countdown > 0 && operations_seen == fault_countdown;
}

TEST_F(SaveGames, AFailedWriteLeavesTheEarlierSaveWhole) {
  ASSERT_TRUE(save_game("Earlier", 10));
  drop_save_notice();
  const auto earlier = slot_files(10);
  const std::string earlier_world = world_snapshot();
  world.build_game(2222);
  game_mode = game_mode_combat;  // a different shape of file, too

  // Count the writes of a whole save: the work folder's mark, then the four files.
  fault_kind = file_operation::write;
  fault_countdown = -1;
  operations_seen = 0;
  file_fault_hook = fail_nth;
  ASSERT_TRUE(save_game("Counting", 11));
  file_fault_hook = nullptr;
  const int total = operations_seen;
  ASSERT_EQ(total, 1077);

  // The mark, the header, party, first and last creature, each single-write block, the combat
  // block, the first and last script state of each kind, the items, each journal record.
  const int points[] = {1,   2,   3,   4,   233, 234,  235,  236,  237,  238,       239,  240,
                        241, 242, 243, 472, 473, 1072, 1073, 1074, 1075, total - 1, total};
  for (int point : points) {
    fault_countdown = point;
    operations_seen = 0;
    file_fault_hook = fail_nth;
    clear_shown();
    EXPECT_FALSE(save_game("Interrupted", 10)) << point;
    file_fault_hook = nullptr;
    EXPECT_EQ(shown_message().rfind("Save Error: ", 0), 0u) << shown_message();
    const auto now = slot_files(10);
    for (int f = 0; f < 4; ++f) EXPECT_TRUE(now[f] == earlier[f]) << save_files[f] << " after failure " << point;
    EXPECT_TRUE(stray_files(10).empty()) << point;
  }

  // And the slot still loads the earlier game whole.
  game_mode = game_mode_exploring;
  ASSERT_TRUE(read_saved_game(10));
  EXPECT_TRUE(world_snapshot() == earlier_world);
}

// Each failure names its block's number and what the player can do: another slot helps with
// most, but not with a full disk or a folder that cannot be written, which it names instead.
TEST_F(SaveGames, FailedSavesReportTheirNumberAndTheirCause) {
  using kit::file_failure;
  struct numbered {
    file_operation kind;
    int nth;  // of that kind in the save: write 1 is the work folder's mark, 2 the header
    file_failure cause;
    const char* line;
  };
  const file_operation write = file_operation::write;
  const file_failure other = file_failure::other, no_room = file_failure::no_room;
  const numbered cases[] = {
      {write, 1, other, "Save Error: Couldn't put the saved game in place. Try saving in a different slot. Error 3."},
      {write, 2, other, "Save Error: Couldn't write to file. Try saving in a different slot. Error 1."},
      {write, 3, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 5."},
      {write, 4, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 6."},
      {write, 234, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 7."},
      {write, 238, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 11."},
      {write, 239, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 12."},
      {write, 240, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 13."},
      {write, 241, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 13."},
      {write, 242, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 14."},
      {write, 472, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 15."},
      {write, 1072, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 16."},
      {write, 1073, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 17."},
      {write, 1074, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 41."},
      {write, 1075, other, "Save Error: Couldn't save some data. Try saving in a different slot. Error 51."},
      {write, 2, no_room, "Save Error: Couldn't write to file. There is no room left on the disk. Error 1."},
      {write, 1074, no_room, "Save Error: Couldn't save some data. There is no room left on the disk. Error 41."},
      {write, 1074, file_failure::read_only,
       "Save Error: Couldn't save some data. The folder for saved games can't be written to. Error 41."},
      // A flush that fails is a failed save: the header's, then the items'.
      {file_operation::sync, 3, no_room,
       "Save Error: Couldn't close file. There is no room left on the disk. Error 2."},
      {file_operation::sync, 5, other, "Save Error: Couldn't close file. Try saving in a different slot. Error 2."},
      {file_operation::make_folder, 1, file_failure::read_only,
       "Save Error: Couldn't put the saved game in place. The folder for saved games can't be written to. Error 3."},
      {file_operation::make_folder, 1, no_room,
       "Save Error: Couldn't put the saved game in place. There is no room left on the disk. Error 3."},
      {file_operation::open, 2, no_room, "Save Error: Couldn't open header file. There is no room left on the disk."},
      {file_operation::open, 3, other, "Save Error: Couldn't open data file."},
      // The folder of the written files, and the holder once the save is ready.
      {file_operation::sync, 7, no_room,
       "Save Error: Couldn't put the saved game in place. There is no room left on the disk. Error 3."},
      {file_operation::sync, 8, other,
       "Save Error: Couldn't put the saved game in place. Try saving in a different slot. Error 3."},
      {file_operation::rename, 1, other,
       "Save Error: Couldn't put the saved game in place. Try saving in a different slot. Error 3."},
      // Another program holding a file (a backup tool, a virus scanner) is named as such: the
      // work folder's rename, a file opened, the disk's quota.
      {file_operation::rename, 2, file_failure::in_use,
       "Save Error: Couldn't put the saved game in place. Another program is using the saved game. Save again in a "
       "moment. Error 3."},
      {file_operation::open, 2, file_failure::in_use,
       "Save Error: Couldn't open header file. Another program is using the saved game. Save again in a moment."},
  };
  ASSERT_TRUE(save_game("Earlier", 14));
  const auto earlier = slot_files(14);
  for (const numbered& c : cases) {
    fault_kind = c.kind;
    fault_countdown = c.nth;
    operations_seen = 0;
    file_fault_cause = c.cause;
    file_fault_hook = fail_nth;
    clear_shown();
    EXPECT_FALSE(save_game("Numbered", 14)) << c.line;
    file_fault_hook = nullptr;
    EXPECT_EQ(shown_message(), c.line);
    EXPECT_TRUE(slot_files(14) == earlier) << c.line;
  }
  file_fault_cause = file_failure::other;
  // In combat the combat block is written after the explored maps.
  game_mode = game_mode_combat;
  fault_kind = write;
  fault_countdown = 242;
  operations_seen = 0;
  file_fault_hook = fail_nth;
  EXPECT_FALSE(save_game("Numbered", 15));
  file_fault_hook = nullptr;
  EXPECT_EQ(shown_message(), "Save Error: Couldn't save some data. Try saving in a different slot. Error 13b.");
  EXPECT_FALSE(fs::exists(slot_file(15, "header")));
}

// A failed save with the console hidden shows in the floating box, which the next key clears:
// it is in the log as well, whole, over as many lines as it takes. With the console shown a
// short line is logged once.
TEST_F(SaveGames, ASaveErrorIsKeptInTheLogWhateverTheConsoleShows) {
  const struct {
    int16_t console;
    kit::file_failure cause;
    const char* told;
  } cases[] = {
      {0, kit::file_failure::no_room,
       "Save Error: Couldn't put the saved game in place. There is no room left on the disk. Error 3."},
      {1, kit::file_failure::in_use,
       "Save Error: Couldn't put the saved game in place. Another program is using the saved game. Save again in a "
       "moment. Error 3."},
      {0, kit::file_failure::other, "Save Error: Couldn't open header file."},
      {1, kit::file_failure::other, "Save Error: Couldn't open header file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    party.console_shown = c.console;
    clear_shown();
    const bool at_header = std::string(c.told).find("header") != std::string::npos;
    fault_kind = file_operation::open;
    fault_countdown = at_header ? 2 : 1;
    operations_seen = 0;
    file_fault_cause = c.cause;
    file_fault_hook = fail_nth;
    EXPECT_FALSE(save_game("Lost", 6));
    file_fault_hook = nullptr;
    file_fault_cause = kit::file_failure::other;
    EXPECT_EQ(shown_message(), c.told);
    // The log's newest lines, read back into one text.
    std::string logged;
    int lines = 0;
    for (int back = 0; back < 4 && logged.rfind("Save Error:", 0) != 0; ++back, ++lines)
      logged = newest_log_line(back) + (logged.empty() ? "" : " " + logged);
    EXPECT_EQ(logged, c.told);
    EXPECT_EQ(test_support::count_log_lines(c.told), lines == 1 ? 1 : 0) << "logged once";
  }
}

// Each file goes to the system in pieces of its buffer, not of the C library's few kilobytes:
// a save of 15 MB is a few dozen writes (the system counts them for the process).
TEST_F(SaveGames, ASaveGoesToTheDiskInFewWrites) {
  const long long before = test_support::system_writes_so_far();
  if (before < 0) GTEST_SKIP() << "the system does not count a process's writes here";
  ASSERT_TRUE(save_game("Counted", 6));
  const long long writes = test_support::system_writes_so_far() - before;
  EXPECT_LT(writes, 60);
  EXPECT_GE(writes, 15);  // the data file alone is ten buffers' worth
}

// ---------------------------------------------------------------------------------------------
// Quicksave and autosave.

TEST_F(SaveGames, QuicksaveAndAutosaveUseTheirSlotsAndSayDone) {
  quicksave_game();
  EXPECT_EQ(newest_log_line(), "Quicksave: Done. (Press F4 to load Quicksave game.)");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
  read_save_slot_headers();
  ASSERT_NE(save_slot_headers[18], nullptr);
  EXPECT_STREQ(save_slot_headers[18]->title, "Quicksave (F4 to load)");

  autosave_game();
  EXPECT_EQ(newest_log_line(), "Autosave: Done.");
  EXPECT_EQ(newest_log_kind(), log_kind_blue);
  read_save_slot_headers();
  ASSERT_NE(save_slot_headers[19], nullptr);
  EXPECT_STREQ(save_slot_headers[19]->title, "Autosave");

  // Leaving a zone in combat does not autosave.
  fs::remove(slot_file(19, "header"));
  game_mode = game_mode_combat;
  autosave_game();
  EXPECT_EQ(newest_log_line(), "Autosave: Left zone in combat mode. Couldn't autosave.");
  EXPECT_EQ(newest_log_kind(), log_kind_red);
  EXPECT_FALSE(fs::exists(slot_file(19, "header")));
}

// ---------------------------------------------------------------------------------------------
// The thumbnail, read back from the frame through the kit on both back ends, and its preview.

class SaveThumbnail : public SaveGames, public ::testing::WithParamInterface<int> {};

TEST_P(SaveThumbnail, IsSampledFromTheGameAreaOfTheFrame) {
  kit::window w(GetParam());
  if (!w.create(640, 480, 32, true, "thumbnail")) GTEST_SKIP() << w.last_error();
  set_rect(game_area_rect, 64, 48, 576, 432);  // 512 x 384: every other pixel
  w.set_default_view();
  w.set_view(0, 0, 0, 1, true);
  kit::picture p;
  // Left half of the game area red, right half blue, a green band across its top quarter.
  p.fill_rect(64, 48, 320, 432, 1, 0, 0, 1);
  p.fill_rect(320, 48, 576, 432, 0, 0, 1, 1);
  p.fill_rect(64, 48, 576, 144, 0, 1, 0, 1);
  w.flip();
  std::memset(current_save_header.thumbnail, 0x55, sizeof current_save_header.thumbnail);
  capture_save_thumbnail();
  const uint32_t* t = current_save_header.thumbnail;
  auto at = [&](int x, int y) { return t[x * 192 + y]; };
  EXPECT_EQ(at(0, 0), 0x0000FF00u);
  EXPECT_EQ(at(255, 47), 0x0000FF00u);
  EXPECT_EQ(at(0, 48), 0x00FF0000u);
  EXPECT_EQ(at(127, 191), 0x00FF0000u);
  EXPECT_EQ(at(128, 48), 0x000000FFu);
  EXPECT_EQ(at(255, 191), 0x000000FFu);

  make_save_preview(current_save_header);
  const uint32_t* preview = save_preview_array();
  auto bytes = [&](int x, int y) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&preview[y * 256 + x]);
    return std::vector<int>{b[0], b[1], b[2], b[3]};
  };
  EXPECT_EQ(bytes(0, 0), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(bytes(0, 100), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(bytes(200, 100), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(bytes(10, 200), (std::vector<int>{0, 0, 0, 0}));  // below the thumbnail: clear
  ASSERT_NE(save_preview_picture(), nullptr);
  EXPECT_EQ(save_preview_picture()->width(), 256);
  EXPECT_EQ(save_preview_picture()->height(), 256);
  free_save_preview();
  EXPECT_EQ(save_preview_picture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Renderers, SaveThumbnail, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

TEST_F(SaveGames, WithoutAWindowTheThumbnailStaysAsItWas) {
  current_save_header.thumbnail[5] = 0x123456;
  capture_save_thumbnail();
  EXPECT_EQ(current_save_header.thumbnail[5], 0x123456u);
}

TEST_F(SaveGames, AFreshHeaderHasItsConstructionValues) {
  save_header_record h;
  std::memset(&h, 0x77, sizeof h);
  init_save_header(h);
  EXPECT_EQ(h.magic, 13145);
  EXPECT_EQ(h.one_a, 1);
  EXPECT_EQ(h.one_b, 1);
  EXPECT_EQ(h.title[0], '\0');
  EXPECT_EQ(h.thumbnail[1000], 0u);
  EXPECT_EQ(h.game_mode, 0);
  EXPECT_EQ(h.padding_196730[1], 0);
}

// ---------------------------------------------------------------------------------------------
// Map objects through a save and a load.

// One of the demo's objects in a state a game can give it.
struct object_state {
  const char* what;
  int16_t type;
  std::function<void(map_object_record&)> set;
};

const object_state object_states[] = {
    {"a shut door, its idle frame counted on", 1, [](map_object_record& o) { o.anim.frame = 5; }},
    {"an opened door", 1,
     [](map_object_record& o) {
       o.icon = 3;
       set_object_blockage(o, 0);
     }},
    {"a door swinging", 1,
     [](map_object_record& o) {
       run_object_animation(o, 0, 0, 150);
       o.anim.frame = 2;
     }},
    {"a broken door", 1, [](map_object_record& o) { kill_object(o, 0); }},
    {"an opened chest with its memory and its script's state", 2,
     [](map_object_record& o) {
       o.icon = static_cast<int16_t>(o.icon + 1);
       for (int16_t n = 0; n < 10; ++n) o.memory_cells[n] = static_cast<int16_t>(n * 7 - 20);
       o.script_state = 3;
       o.pending_script_message = 4;
       o.tool_difficulty = 12;
       o.walk_damage = 2;
       o.act_at_distance = 1;
     }},
    {"a sconce flickering, with its light and glow changed", 5,
     [](map_object_record& o) {
       o.anim.frame = 7;
       o.light_level = 2;
       o.glow_trans = 35;
     }},
    {"a lever swinging back", 3,
     [](map_object_record& o) {
       run_reverse_object_animation(o, 1, 90);
       o.anim.frame = 4;
     }},
    {"a chest fading in", 2, [](map_object_record& o) { start_fade(o.fade, 1, 100); }},
};

// What the load restarts on the new run's clock, so that no step catches up the time between
// the save and the load: each animation's next step.
std::vector<map_object_record> objects_without_timers() {
  std::vector<map_object_record> out(map_objects, map_objects + map_object_slots);
  for (map_object_record& o : out) o.anim.next_step_time = 0;
  return out;
}

// The objects as the map draws them, under the demo's own sheets, everything seen.
std::vector<uint8_t> draw_objects(test_support::map_canvas& canvas, const std::string& png) {
  canvas.centre_on_tile(6, 6);
  canvas.explore_all(true);
  build_draw_list();
  canvas.clear();
  draw_sorted_list();
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  canvas.save_png(folder + "/" + png + ".png");
  return canvas.read_all();
}

class SavedObjects : public ::testing::TestWithParam<int> {};

// Every state a map object can be in comes back from a save loaded into a fresh world, on a
// later clock, exactly: the records (but for the animations' next steps, restarted by the load)
// and the picture the map draws of them.
TEST_P(SavedObjects, ComeBackInEveryStateAndAreDrawnAsTheyWere) {
  test_support::fake_clock clock(50000);
  loop_now = clock.now();
  test_support::scratch_folder saves;
  const std::string previous_root = save_root;
  const uint8_t previous_ok = save_root_ok;
  save_root = saves.path();
  save_root_ok = 1;
  {
    test_support::map_canvas canvas(640, 480, GetParam());
    if (!canvas.ready()) GTEST_SKIP() << canvas.error();
    ASSERT_TRUE(canvas.use_demo_data());
    create_save_folders();
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    int16_t n = 0;
    for (const object_state& s : object_states) {
      map_object_record& o = map_objects[n];
      // Two rows of four across the view, every one seen by the party.
      ASSERT_TRUE(
          init_object_of_type(o, s.type, (4 + n % 4 + n / 4 * 2) * 256, (8 - n % 4 + n / 4 * 2) * 256, 0, "", 0))
          << s.what;
      o.seen = 1;
      s.set(o);
      ++n;
    }
    const std::string table_name = GetParam() == kit::renderer_opengl ? "opengl" : "2d";
    const std::vector<uint8_t> drawn = draw_objects(canvas, "saved_objects_" + table_name + "_before");
    const std::vector<map_object_record> records = objects_without_timers();
    fill_save_header();
    ASSERT_TRUE(save_game("Objects", 4));

    // A fresh start, some minutes on: empty tables, the definitions read again, then the load.
    construct_global_tables();
    ASSERT_TRUE(canvas.use_demo_data());
    clock.advance(300000);
    loop_now = clock.now();
    ASSERT_TRUE(load_saved_game(4)) << last_load_refusal();
    const std::vector<map_object_record> loaded = objects_without_timers();
    for (size_t i = 0; i < std::size(object_states); ++i)
      EXPECT_EQ(std::memcmp(&loaded[i], &records[i], sizeof loaded[i]), 0) << object_states[i].what;
    EXPECT_EQ(std::memcmp(loaded.data(), records.data(), loaded.size() * sizeof loaded[0]), 0);
    EXPECT_TRUE(draw_objects(canvas, "saved_objects_" + table_name + "_after") == drawn)
        << "see test_pictures/saved_objects_" << table_name << "_before.png and _after.png";
  }
  save_root = previous_root;
  save_root_ok = previous_ok;
}

INSTANTIATE_TEST_SUITE_P(Renderers, SavedObjects, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

}  // namespace
