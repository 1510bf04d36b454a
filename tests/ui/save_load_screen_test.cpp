// Loading a saved game into the running one: what comes back, what is rebuilt from it, which
// modes the game resumes in, and that a failed load leaves the game as it was.
#include "ui/save_load_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/text.h"
#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/saved_games.h"
#include "ui/inventory_screen.h"
#include "ui/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/save_games.h"
#include "world/stand_ins.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

using test_support::newest_log_line;
using test_support::world_snapshot;

namespace {

class LoadSavedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    world.build_game();
    clear_message_log();
    force_visibility_update = 0;
  }

  // Saves the built game into the slot in the given modes, then starts another game.
  void save_then_play_another(int16_t slot, int16_t saved_game_mode, int16_t saved_ui_mode) {
    game_mode = saved_game_mode;
    ui_mode = saved_ui_mode;
    fill_save_header();
    ASSERT_TRUE(save_game("Saved", slot));
    world.build_game(77);
  }

  test_support::fake_clock clock;
  test_support::saved_game_world world;
};

TEST_F(LoadSavedGame, RebuildsWhatTheTablesImplyAndResumesExploring) {
  // A wall object of the saved game, and the explored bit of a tile far from the party.
  set_tile_in_explored_map(explored_maps[0], 60, 61);
  map_objects[0].blocks = 1;
  save_then_play_another(2, game_mode_travel_map, 21);
  // The running game has explored a tile the saved one never saw.
  mark_tile_explored(90, 90);
  ASSERT_EQ(party.coins, 77);

  ASSERT_TRUE(load_saved_game(2));
  EXPECT_EQ(party.coins, 1234);
  EXPECT_EQ(game_mode, game_mode_exploring);  // the travel map resumes as exploring
  EXPECT_EQ(ui_mode, ui_mode_idle);           // the save screen's own mode does not come back
  EXPECT_TRUE(tile_is_explored(60, 61));
  EXPECT_TRUE(tile_is_explored(10, 10));
  EXPECT_FALSE(tile_is_explored(90, 90));
  EXPECT_GT(get_tile_visibility(10, 10), 0);  // the party stands at tile (10, 10)
  EXPECT_FALSE(pending_blockage_set);
  EXPECT_EQ(view_center.x, creatures[0].body.position.x);
  EXPECT_EQ(view_center.y, creatures[0].body.position.y);
  EXPECT_EQ(force_visibility_update, 1);
  EXPECT_EQ(clock.slept(), 2000u);
  bool loaded_line = false;
  for (int back = 0; back < 6; ++back) loaded_line = loaded_line || newest_log_line(back) == "Load: Game loaded.";
  EXPECT_TRUE(loaded_line);
}

TEST_F(LoadSavedGame, AGameSavedInCombatResumesInCombat) {
  save_then_play_another(3, game_mode_combat, ui_mode_idle);
  ASSERT_TRUE(load_saved_game(3));
  EXPECT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(LoadSavedGame, EverySavedSubModeResumesIdle) {
  for (int16_t saved : {0, 3, 10, 18, 19, 20, 21, 22, 33}) {
    save_then_play_another(4, game_mode_exploring, saved);
    ui_mode = 10;
    ASSERT_TRUE(load_saved_game(4)) << saved;
    EXPECT_EQ(ui_mode, ui_mode_idle) << saved;
  }
}

TEST_F(LoadSavedGame, InTheFirstZoneTheCompanionsComeBackWhole) {
  party.current_zone = 0;
  set_flag(sdf_row_campaign, 0, 40);
  creatures[1].health = 1;  // role 11, in the party
  save_then_play_another(5, game_mode_exploring, ui_mode_idle);
  ASSERT_TRUE(load_saved_game(5));
  EXPECT_EQ(creatures[1].health, creatures[1].max_health);

  // Once the story has moved on, they keep what they had.
  party.current_zone = 0;
  set_flag(sdf_row_campaign, 0, 100);
  creatures[1].health = 1;
  save_then_play_another(5, game_mode_exploring, ui_mode_idle);
  ASSERT_TRUE(load_saved_game(5));
  EXPECT_EQ(creatures[1].health, 1);
}

TEST_F(LoadSavedGame, AFailedLoadLeavesTheRunningGameAsItWas) {
  save_then_play_another(6, game_mode_exploring, ui_mode_idle);
  auto data = test_support::file_bytes(save_file_path(6, "data"));
  data.resize(data.size() / 2);
  test_support::put_file_bytes(save_file_path(6, "data"), data);
  game_mode = game_mode_combat;
  ui_mode = 3;
  cursor_item.type = 5;
  const std::string before = world_snapshot();

  EXPECT_FALSE(load_saved_game(6));
  EXPECT_EQ(std::string(terrain_string),
            "Load Error: Couldn't load some data. This saved game is damaged. Error 35.");
  EXPECT_NE(newest_log_line(), "Load: Game loaded.");
  EXPECT_TRUE(world_snapshot() == before);
  EXPECT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(ui_mode, 3);
  EXPECT_EQ(cursor_item.type, 5);
  EXPECT_EQ(clock.slept(), 0u);
  cursor_item.type = -1;
}

}  // namespace

namespace {

TEST_F(LoadSavedGame, TheScreenRefusesWithAnItemOnTheCursorOrInCombat) {
  party.console_shown = 1;
  EXPECT_FALSE(save_load_screen_refuses(0));
  cursor_item.type = 4;
  for (int16_t load : {0, 1}) {
    clear_message_log();
    EXPECT_TRUE(save_load_screen_refuses(load));
    EXPECT_EQ(newest_log_line(), "Save Game: Drop your carried item first.");
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  }
  cursor_item.type = -1;
  game_mode = game_mode_combat;
  EXPECT_TRUE(save_load_screen_refuses(0));
  EXPECT_EQ(newest_log_line(), "Save Game: You can't save during combat.");
  EXPECT_FALSE(save_load_screen_refuses(1));  // loading in combat is fine
}

TEST_F(LoadSavedGame, TheDefaultSlotIsNeverTheQuickOrAutoSlotWhenSaving) {
  read_save_slot_headers();
  EXPECT_EQ(default_save_load_slot(0), 0);
  EXPECT_EQ(default_save_load_slot(1), -1);

  // Only the autosave is there: it is what loading offers first.
  ASSERT_TRUE(save_game("Auto", autosave_slot));
  read_save_slot_headers();
  EXPECT_EQ(default_save_load_slot(1), 19);
  EXPECT_EQ(default_save_load_slot(0), 0);

  // Slots 0-17 all in use, 18 free: saving still chooses slot 0, never the quicksave slot.
  for (int16_t slot = 0; slot <= 17; ++slot) ASSERT_TRUE(save_game("Full", slot));
  read_save_slot_headers();
  EXPECT_EQ(default_save_load_slot(0), 0);
  EXPECT_EQ(default_save_load_slot(1), 0);
  free_save_slot_headers();
  save_game("Gap", 5);
  test_support::put_file_bytes(save_file_path(5, "header"), {});  // slot 5 unreadable: empty
  read_save_slot_headers();
  EXPECT_EQ(default_save_load_slot(0), 5);

  EXPECT_TRUE(save_load_slot_choosable(17, 0));
  EXPECT_FALSE(save_load_slot_choosable(18, 0));
  EXPECT_FALSE(save_load_slot_choosable(19, 0));
  EXPECT_FALSE(save_load_slot_choosable(20, 0));
  EXPECT_TRUE(save_load_slot_choosable(19, 1));
  EXPECT_FALSE(save_load_slot_choosable(18, 1));  // no quicksave made
  EXPECT_FALSE(save_load_slot_choosable(-1, 1));
}

}  // namespace
