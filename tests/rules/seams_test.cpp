// The rules alone: this program links kit/ world/ render/ rules/ and nothing above them. The
// rules reach the interpreter and the interface through their seams' tables, which the test
// fills with stand-ins of its own, and the real rules run through them: a world tick runs the
// creatures' and the zone's scripts, a use of a container and the dismissal of a summoned
// creature open their screen and dialog, and a save writes and a load hands back every script
// block. An entry nothing filled gives its neutral answer or a fatal error naming its seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_effects.h"
#include "rules/ability_engine.h"
#include "rules/ability_targeting.h"
#include "rules/combat.h"
#include "rules/dialog_seam.h"
#include "rules/floor_tables.h"
#include "rules/hint_seam.h"
#include "rules/item_descriptions.h"
#include "rules/main_loop.h"
#include "rules/object_script_seam.h"
#include "rules/periodic.h"
#include "rules/save_games.h"
#include "rules/saved_scripts_seam.h"
#include "rules/screen_seam.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/view_input_seam.h"
#include "support/fake_clock.h"
#include "support/scratch_folder.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/dialogue_records.h"
#include "world/files.h"
#include "world/geometry.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/sound.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// What the stand-ins were asked, in order.
std::vector<std::string> calls;
void note(const std::string& call) { calls.push_back(call); }

// Whether a state run of an object's script answers that it ran (so the object is used by its
// script rather than opened).
bool object_state_runs = false;

void fill_stand_ins() {
  object_script_seam = {
      .run_zone = [] { note("zone script"); },
      .run_char = [](int n) { note("creature script " + std::to_string(n)); },
      .run_object_state =
          [](int n, int16_t s) {
            note("object " + std::to_string(n) + " state " + std::to_string(s));
            return object_state_runs;
          },
  };
  dialog_seam = {
      .open_confirm =
          [](int16_t, int16_t mode, int16_t creature) {
            note("confirm " + std::to_string(mode) + " for " + std::to_string(creature));
          },
      .open_choice = [](int16_t mode,
                        int16_t value) { note("choice " + std::to_string(mode) + " " + std::to_string(value)); }};
  screen_seam = {
      .open_container =
          [](int16_t slot, int16_t object, bool forge) {
            note("container " + std::to_string(object) + " for " + std::to_string(slot) + (forge ? " (forge)" : ""));
          },
  };
  view_input_seam = {.update_hover = [] { note("hover"); }, .steer = [] { note("steer"); }};
  hint_seam = hint_seam_table{};
  saved_scripts_seam = saved_scripts_seam_table{};
}

// The tables of kit/ world/ render/ rules/ in their start-of-run state, in the order of the
// game's own construction (script/global_tables.cpp), which stands above and is not linked here.
void construct_lower_floors() {
  init_geometry_tables();
  construct_utilities_tables();
  construct_message_log_tables();
  construct_definition_tables();
  construct_draw_tables();
  construct_text_tables();
  construct_sprite_cache_tables();
  construct_sound_tables();
  construct_dialogue_tables();
  construct_rules_tables();
  construct_world_tables();
  // The drawing's seams are the rules' to fill, and the rules are here.
  fill_drawing_seams();
}

class RulesAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_lower_floors();
    fill_stand_ins();
    calls.clear();
    object_state_runs = false;
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
  }
  void TearDown() override {
    quit_flag = 0;
    fatal_error_raised = 0;
    save_root = previous_root_;
    save_root_ok = previous_root_ok_;
  }

  // The save slots below a scratch folder, and a party of one with its save header filled.
  bool use_scratch_saves() {
    save_root = saves_.path();
    save_root_ok = 1;
    campaign_header.zone_count = 1;
    place(0, 2560, 2560);
    fill_save_header();
    return create_save_folders();
  }

  test_support::scratch_folder saves_;
  const std::string previous_root_ = save_root;
  const uint8_t previous_root_ok_ = save_root_ok;

  // A standing creature of type 0 in the slot, its 64-unit footprint's corner at (x, y).
  static creature_record& place(int16_t slot, int32_t x, int32_t y) {
    creature_record& c = creatures[slot];
    reset_char(c);
    c.slot = slot;
    c.type = 0;
    c.body.layer = party.current_layer;
    init_char_from_type(c, true);
    init_char_abilities(c);
    c.presence = slot < party_slots ? 2 : 1;
    place_map_body(c.body, static_cast<int16_t>(x), static_cast<int16_t>(y), 64, 64, 0, 0);
    c.target = -1;
    return c;
  }
};

TEST_F(RulesAlone, AWorldTickRunsTheScriptsAndReadsTheViewThroughTheSeams) {
  place(0, 2560, 2560);
  place(8, 3072, 2560);
  test_support::fake_clock clock(30000);
  resync_timers();
  clock.advance(2000);
  loop_now = clock.now();
  run_world_tick();
  // The leader's turn runs the zone's script, creature 8's turn its own; the party member is the
  // player's. The movement steps (four, catching up the gap) read what lies under the mouse once,
  // after the last: only the frame reads it, and every look runs the hit test over the map. The
  // view step reads the keys.
  const std::vector<std::string> script_runs = {"zone script", "creature script 8"};
  std::vector<std::string> runs;
  for (const std::string& c : calls)
    if (c.find("script") != std::string::npos) runs.push_back(c);
  EXPECT_EQ(runs, script_runs);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "hover"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "steer"), 1);
}

TEST_F(RulesAlone, AUsedContainerAsksItsScriptFirstAndOpensOnlyWhenTheScriptDoesNotTakeIt) {
  struct use_case {
    bool state_runs;
    std::vector<std::string> asked;
  } cases[] = {
      {true, {"object 5 state 100"}},
      {false, {"object 5 state 100", "container 5 for 0"}},
  };
  for (const use_case& u : cases) {
    SetUp();
    object_state_runs = u.state_runs;
    place(0, 2560, 2560);
    ASSERT_TRUE(init_object_of_type(map_objects[5], 4, 2560 + 64, 2560, 0, "", 0));
    approach_and_use_object(0, 5, 0);
    EXPECT_EQ(calls, u.asked) << "the state run answers " << u.state_runs;
  }
}

TEST_F(RulesAlone, DismissingASummonedCreatureOpensTheConfirmDialog) {
  place(0, 2560, 2560);
  creature_record& pet = place(8, 3072, 2560);
  creature_types[0].species = 1;
  pet.summoner = 0;
  EXPECT_TRUE(approach_and_act_on_char(0, 8, 7));
  EXPECT_EQ(calls, std::vector<std::string>{"confirm " + std::to_string(confirm_dismiss_creature) + " for 8"});
}

// A save writes every script block the seam gives it, in order, and a load hands the blocks it
// read back to the seam with their places: present blocks as written, absent ones as none.
TEST_F(RulesAlone, ASaveWritesTheScriptBlocksThroughTheSeamAndALoadHandsThemBack) {
  ASSERT_TRUE(use_scratch_saves());

  static std::vector<int> written;
  static std::vector<int> handed_back;
  written.clear();
  handed_back.clear();
  // Block n holds its number after the kind; every third is absent (kind -1), the rest kind 2.
  saved_scripts_seam = {
      .save_block =
          [](int n, uint8_t* out) {
            std::memset(out, 0, saved_script_size);
            const int16_t kind = n % 3 == 0 ? -1 : 2;
            std::memcpy(out, &kind, sizeof kind);
            std::memcpy(out + 4, &n, sizeof n);
            written.push_back(n);
            return true;
          },
      .block_kind_ok = [](const uint8_t*) { return true; },
      .block_absent =
          [](const uint8_t* block) {
            int16_t kind;
            std::memcpy(&kind, block, sizeof kind);
            return kind == -1;
          },
      .restore =
          [](const uint8_t* const blocks[saved_script_count], int16_t) {
            for (int n = 0; n < saved_script_count; ++n) {
              int saved = -1;
              if (blocks[n]) std::memcpy(&saved, blocks[n] + 4, sizeof saved);
              handed_back.push_back(saved);
            }
          },
  };
  ASSERT_TRUE(save_game("Through the seam", 1));
  ASSERT_EQ(written.size(), static_cast<size_t>(saved_script_count));
  for (int n = 0; n < saved_script_count; ++n) ASSERT_EQ(written[n], n);

  ASSERT_TRUE(read_saved_game(1)) << last_load_refusal();
  ASSERT_EQ(handed_back.size(), static_cast<size_t>(saved_script_count));
  for (int n = 0; n < saved_script_count; ++n) ASSERT_EQ(handed_back[n], n % 3 == 0 ? -1 : n) << n;
}

// Unfilled, a save would lose every script's state: it fails with its usual line and a fatal
// error naming the seam, and the save it would have replaced stays as it was.
TEST_F(RulesAlone, WithoutTheSavedScriptsSeamASaveFailsAndThePreviousOneStays) {
  ASSERT_TRUE(use_scratch_saves());
  saved_scripts_seam = {
      .save_block =
          [](int, uint8_t* out) {
            std::memset(out, 0xFF, saved_script_size);  // kind -1: no script
            return true;
          },
  };
  party.coins = 11;
  ASSERT_TRUE(save_game("First", 1));

  saved_scripts_seam = saved_scripts_seam_table{};
  party.coins = 22;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(save_game("Second", 1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Druvel Error: Start-up error: Nothing answers the saved scripts seam.\n");
  EXPECT_EQ(fatal_error_raised, 1);
  // The first creature's script block is the first the save could not write.
  EXPECT_STREQ(terrain_string, "Save Error: Couldn't save some data. Try saving in a different slot. Error 14.");

  saved_scripts_seam = {
      .block_kind_ok = [](const uint8_t*) { return true; },
      .block_absent = [](const uint8_t*) { return true; },
      .restore = [](const uint8_t* const[saved_script_count], int16_t) {},
  };
  ASSERT_TRUE(read_saved_game(1)) << last_load_refusal();
  EXPECT_EQ(party.coins, 11);
}

// What each unfilled entry of the rules' tables answers: the neutral answer where the rules know
// it as an ordinary state, a fatal error naming the seam where the player's data or decision
// would be lost.
TEST_F(RulesAlone, UnfilledEntriesAnswerNeutrallyOrRaiseAFatalErrorNamingTheirSeam) {
  struct entry_case {
    const char* entry;
    std::function<void()> call;
    const char* fatal;  // the seam named, or null for a neutral answer
  };
  const object_script_seam_table scripts{};
  const saved_scripts_seam_table saved{};
  const dialog_seam_table dialogs{};
  const hint_seam_table hints{};
  const screen_seam_table screens{};
  const view_input_seam_table view{};
  uint8_t block[saved_script_size] = {};
  const uint8_t* blocks[saved_script_count] = {};
  const entry_case cases[] = {
      {"run a creature's script", [&] { scripts.run_char(8); }, nullptr},
      {"run an object's state", [&] { EXPECT_FALSE(scripts.run_object_state(5, 100)); }, nullptr},
      {"run the zone's state", [&] { EXPECT_FALSE(scripts.run_zone_state(1)); }, nullptr},
      {"free every script", [&] { scripts.free_all(); }, nullptr},
      {"save a script block", [&] { EXPECT_FALSE(saved.save_block(0, block)); }, "saved scripts"},
      {"check a block's kind", [&] { EXPECT_FALSE(saved.block_kind_ok(block)); }, "saved scripts"},
      {"restore the scripts", [&] { saved.restore(blocks, 0); }, "saved scripts"},
      {"open a confirm dialog", [&] { dialogs.open_confirm(0, confirm_dismiss_creature, 8); }, "dialog"},
      {"open a choice dialog", [&] { dialogs.open_choice(7, 1); }, "dialog"},
      {"show a hint", [&] { hints.show(20, nullptr, true); }, nullptr},
      {"open the talk screen", [&] { screens.open_talk(0, "Guard", 8, 0, 1, 0); }, "screen"},
      {"open a container", [&] { screens.open_container(0, 5, false); }, "screen"},
      {"draw the loading screen", [&] { screens.draw_loading(50, "Loading", ""); }, nullptr},
      {"read the mouse", [&] { view.update_hover(); }, nullptr},
      {"steer the view", [&] { view.steer(); }, nullptr},
  };
  for (const entry_case& c : cases) {
    quit_flag = 0;
    fatal_error_raised = 0;
    testing::internal::CaptureStderr();
    c.call();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.fatal) {
      EXPECT_EQ(said, std::string("Druvel Error: Start-up error: Nothing answers the ") + c.fatal + " seam.\n")
          << c.entry;
      EXPECT_EQ(quit_flag, 1) << c.entry;
    } else {
      EXPECT_EQ(said, "") << c.entry;
      EXPECT_EQ(quit_flag, 0) << c.entry;
    }
  }
  // A world with no scripts and no hand on the view ticks as one.
  object_script_seam = scripts;
  view_input_seam = view;
  place(0, 2560, 2560);
  test_support::fake_clock clock(30000);
  resync_timers();
  clock.advance(2000);
  loop_now = clock.now();
  run_world_tick();
  EXPECT_EQ(quit_flag, 0);
}

}  // namespace
