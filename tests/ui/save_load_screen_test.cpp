// The save and load screen through the event callback (open, type a title, save, list, load,
// overwrite, cancel) and drawn on both back ends; loading a saved game into the running one:
// what comes back, what is rebuilt from it, which modes the game resumes in, and that a failed
// load leaves the game as it was.
#include "ui/save_load_screen.h"
#include "world/window_slots.h"
#include "ui/title_screen.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/text.h"
#include "rules/main_loop.h"
#include "world/animation.h"
#include "world/attached_effects.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "kit/keys.h"
#include "support/campaign_files.h"
#include "support/fake_clock.h"
#include "support/key_presses.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "ui/dialogs.h"
#include "world/edition.h"
#include "ui/events.h"
#include "world/game_window.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "support/log_lines.h"
#include "support/saved_games.h"
#include "ui/inventory_screen.h"
#include "support/scratch_folder.h"
#include "world/files.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "rules/save_games.h"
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
  EXPECT_EQ(std::string(terrain_string), "Load Error: Couldn't load some data. This saved game is damaged. Error 35.");
  EXPECT_NE(newest_log_line(), "Load: Game loaded.");
  EXPECT_TRUE(world_snapshot() == before);
  EXPECT_EQ(game_mode, game_mode_combat);
  EXPECT_EQ(ui_mode, 3);
  EXPECT_EQ(cursor_item.type, 5);
  EXPECT_EQ(clock.slept(), 0u);
  cursor_item.type = -1;
}

// From the title screen, which draws no message log, a refused load goes back to the title with
// the refusal drawn on it.
TEST_F(LoadSavedGame, ALoadRefusedFromTheTitleIsToldOnTheTitle) {
  save_then_play_another(6, game_mode_exploring, ui_mode_idle);
  auto data = test_support::file_bytes(save_file_path(6, "data"));
  data.resize(data.size() / 2);
  test_support::put_file_bytes(save_file_path(6, "data"), data);
  test_support::build_campaign_file(data_folder, test_support::numbered_campaign_source(4));
  game_mode = game_mode_title;

  EXPECT_FALSE(load_saved_game(6));
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_EQ(shown_title_message(), "Load Error: Couldn't load some data. This saved game is damaged. Error 35.");
  close_title_screen(1);  // play begins: the message goes
  EXPECT_EQ(shown_title_message(), "");
}

}  // namespace

namespace {

// A save loaded and saved again before the game runs a single pass gives the same files, but
// for the step times of what moves on the screen: the load puts every animation, fade,
// attached effect, special effect and missile timer on its own clock reading, as any pause of
// the world does, so nothing catches up the time the game stood still. The turn counter,
// the screen boxes and the explored tiles stay as they were saved.
TEST_F(LoadSavedGame, ASaveLoadedAndSavedAtOnceDiffersOnlyInItsStepTimes) {
  // A game that has run: loaded once, so its sight and everything derived are its own.
  save_then_play_another(7, game_mode_exploring, ui_mode_idle);
  ASSERT_TRUE(load_saved_game(7));
  fill_save_header();
  ASSERT_TRUE(save_game("Saved", 8));
  clock.advance(5000);
  ASSERT_TRUE(load_saved_game(8));
  fill_save_header();
  ASSERT_TRUE(save_game("Saved", 9));

  const auto step_time_at = [](const std::vector<uint8_t>& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, sizeof v);
    return v;
  };
  auto a = test_support::file_bytes(save_file_path(8, "data"));
  auto b = test_support::file_bytes(save_file_path(9, "data"));
  ASSERT_EQ(a.size(), b.size());
  int resynced = 0;
  // Each step time of the second file holds the load's clock reading; then it is set aside.
  const auto set_aside = [&](size_t at) {
    EXPECT_EQ(step_time_at(b, at), loop_now) << "at " << at;
    resynced += step_time_at(a, at) != step_time_at(b, at);
    std::memset(a.data() + at, 0, 4);
    std::memset(b.data() + at, 0, 4);
  };
  for (size_t c = 0; c < creature_slot_count; ++c) {
    if (!char_ok(creatures[c])) continue;
    const size_t at = save_data::creatures + c * sizeof(creature_record);
    set_aside(at + offsetof(creature_record, anim) + offsetof(anim_record, next_step_time));
    set_aside(at + offsetof(creature_record, fade) + offsetof(fade_record, next_step_time));
    for (size_t e = 0; e < attached_effect_slots; ++e)
      if (creatures[c].effects[e].kind >= 0)
        set_aside(at + offsetof(creature_record, effects) + e * sizeof(attached_effect_record) +
                  offsetof(attached_effect_record, next_step_time));
  }
  for (size_t o = 0; o < map_object_slot_count; ++o)
    if (object_exists(map_objects[o]))
      set_aside(save_data::map_objects + o * sizeof(map_object_record) + offsetof(map_object_record, anim) +
                offsetof(anim_record, next_step_time));
  // Which effects and missiles are in use, the file says: saving floats its own text.
  const auto type_at = [&](size_t at) {
    int16_t v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
  };
  for (size_t i = 0; i < sfx_slots; ++i)
    if (type_at(save_data::sfx + i * sizeof(sfx_record) + offsetof(sfx_record, type)) >= 0)
      set_aside(save_data::sfx + i * sizeof(sfx_record) + offsetof(sfx_record, next_step_time));
  for (size_t i = 0; i < missile_slots; ++i)
    if (type_at(save_data::missiles + i * sizeof(missile_record) + offsetof(missile_record, type)) >= 0)
      set_aside(save_data::missiles + i * sizeof(missile_record) + offsetof(missile_record, launch_time));
  EXPECT_GT(resynced, 0) << "the game saved had nothing moving; the test shows nothing";

  std::string where;
  size_t count = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && count++ < 20) where += " " + std::to_string(i);
  EXPECT_EQ(count, 0u) << "the data files differ at" << where;
  for (const char* file : {"items", "journal"})
    EXPECT_EQ(test_support::file_bytes(save_file_path(8, file)), test_support::file_bytes(save_file_path(9, file)))
        << file;
}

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
  test_support::put_file_bytes(save_file_path(5, "header"), {});  // slot 5 unreadable: cut short
  read_save_slot_headers();
  // A save that cannot be read is not empty: what it holds may be the player's.
  EXPECT_EQ(default_save_load_slot(0), 0);

  EXPECT_TRUE(save_load_slot_choosable(17, 0));
  EXPECT_FALSE(save_load_slot_choosable(18, 0));
  EXPECT_FALSE(save_load_slot_choosable(19, 0));
  EXPECT_FALSE(save_load_slot_choosable(20, 0));
  EXPECT_TRUE(save_load_slot_choosable(19, 1));
  EXPECT_FALSE(save_load_slot_choosable(18, 1));  // no quicksave made
  EXPECT_FALSE(save_load_slot_choosable(-1, 1));
}

}  // namespace

namespace {

using test_support::hold_key;
using test_support::press_key;
using test_support::type_keys;

class SaveLoadScreen : public LoadSavedGame {
 protected:
  void SetUp() override {
    LoadSavedGame::SetUp();
    set_window_rects(1024, 768);
    game_area_rect = window_rect;
    layout_play_screen();
    init_window_slots();
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    party.console_shown = 1;
  }
  void TearDown() override { hold_key(kit::vk_control, false); }

  void ctrl(char c) {
    hold_key(kit::vk_control, true);
    press_key(kit::key_a + (c - 'a'));
    hold_key(kit::vk_control, false);
  }
  // A mouse click on a slot's line, relative to the window.
  static void click_slot(int16_t slot, bool lower = false) {
    const short_rect& r = lower ? save_slot_text_rects[slot] : save_slot_rects[slot];
    click_save_load_screen(static_cast<int16_t>(r.left + 3), static_cast<int16_t>(r.bottom - 3), -1);
  }
  static std::string slot_title(int16_t slot) {
    read_save_slot_headers();
    return save_slot_headers[slot] ? save_slot_headers[slot]->title : "(empty)";
  }
};

TEST_F(SaveLoadScreen, SaveWithATypedTitleThenListAndLoadItThroughTheKeyboard) {
  ctrl('s');
  ASSERT_EQ(ui_mode, ui_mode_save_screen);
  EXPECT_TRUE(window_kind_open(save_load_window_kind));
  EXPECT_EQ(save_chosen_slot, 0) << "the first free slot";
  EXPECT_EQ(save_name_field.max_length, 24);
  type_keys("Harbor Watch");
  press_key(kit::key_backspace);
  press_key(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(save_load_window_kind));
  EXPECT_EQ(slot_title(0), "Harbor Watc");
  EXPECT_EQ(party.misc_words[10], 2);

  world.build_game(55);  // another game is running
  ctrl('o');
  ASSERT_EQ(ui_mode, ui_mode_load_screen);
  EXPECT_EQ(save_chosen_slot, 0) << "the first slot in use";
  type_keys("x");  // nothing to type into while loading
  EXPECT_EQ(ui_mode, ui_mode_load_screen);
  press_key(kit::key_enter);
  EXPECT_EQ(party.coins, 1234);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(save_load_window_kind));
}

TEST_F(SaveLoadScreen, AnEmptyTitleSavesAsSavedGameAndCancelSavesNothing) {
  ctrl('s');
  press_key(kit::key_escape);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(slot_title(0), "(empty)");
  ctrl('s');
  press_key(kit::key_enter);
  EXPECT_EQ(slot_title(0), "Saved Game");
}

TEST_F(SaveLoadScreen, SavingIntoAUsedSlotAsksFirst) {
  ASSERT_TRUE(save_game("First", 3));
  ctrl('s');
  click_slot(3, true);  // the lower area of the line counts too
  EXPECT_EQ(save_chosen_slot, 3);
  EXPECT_STREQ(save_name_field.text, "First");
  set_text_field_text(save_name_field, "");
  type_keys("Second");
  press_key(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  EXPECT_EQ(confirm_dialog_mode, confirm_overwrite_save);
  EXPECT_FALSE(window_kind_open(save_load_window_kind)) << "the save window closes first";
  press_key(kit::key_escape);
  EXPECT_EQ(slot_title(3), "First");
  ctrl('s');
  click_slot(3);
  press_key(kit::key_enter);
  press_key(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(slot_title(3), "First") << "the name field held the slot's title";
}

TEST_F(SaveLoadScreen, WithEverySlotInUseSlotZeroIsChosenAndOkAsks) {
  for (int16_t slot = 0; slot <= last_player_save_slot; ++slot) ASSERT_TRUE(save_game("Full", slot));
  ctrl('s');
  EXPECT_EQ(save_chosen_slot, 0);
  press_key(kit::key_enter);
  EXPECT_EQ(ui_mode, ui_mode_confirm);
  press_key(kit::key_escape);
}

// A slot whose header is there but cannot be read is never taken for an empty one: saving never
// starts on it and asks before writing over it; loading it says why it cannot, and the game
// goes on as it was.
TEST_F(SaveLoadScreen, AnUnreadableSaveIsNeverTakenForEmpty) {
  const std::string damaged = "Load Error: Couldn't load from file. This saved game is damaged. Error 21.";
  const struct {
    const char* what;
    void (*lay)(const std::string& header);
    const char* refusal;
  } ways[] = {
      {"a header cut short",
       [](const std::string& header) {
         auto bytes = test_support::file_bytes(header);
         bytes.resize(1000);
         test_support::put_file_bytes(header, bytes);
       },
       damaged.c_str()},
      {"a header with another magic",
       [](const std::string& header) {
         auto bytes = test_support::file_bytes(header);
         bytes[80] = 0;
         test_support::put_file_bytes(header, bytes);
       },
       damaged.c_str()},
      {"a folder where the header should be",
       [](const std::string& header) {
         std::filesystem::remove(header);
         std::filesystem::create_directories(header + "/mine");
       },
       "Load Error: Couldn't open header file."},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.what);
    world.build_game();
    ASSERT_TRUE(save_game("Kept", 0));
    ASSERT_TRUE(save_game("Other", 2));
    const std::string header = save_file_path(0, "header");
    w.lay(header);
    const auto laid = std::filesystem::is_directory(header) ? std::vector<uint8_t>{} : test_support::file_bytes(header);
    read_save_slot_headers();
    EXPECT_EQ(save_slot_headers[0], nullptr);
    EXPECT_EQ(save_slot_unreadable[0], w.refusal);
    free_save_slot_headers();

    // Saving starts on the first empty slot, and asks before writing over the unreadable one.
    ctrl('s');
    EXPECT_EQ(save_chosen_slot, 1);
    click_slot(0);
    EXPECT_EQ(save_chosen_slot, 0);
    EXPECT_STREQ(save_name_field.text, "");
    press_key(kit::key_enter);
    EXPECT_EQ(ui_mode, ui_mode_confirm);
    EXPECT_EQ(confirm_dialog_mode, confirm_overwrite_save);
    press_key(kit::key_escape);
    if (!laid.empty()) {
      EXPECT_EQ(test_support::file_bytes(header), laid);
    }

    // Loading starts on a save that lists; the unreadable one can be chosen, and says why.
    world.build_game(55);
    ctrl('o');
    EXPECT_EQ(save_chosen_slot, 2);
    click_slot(0);
    EXPECT_EQ(save_chosen_slot, 0);
    EXPECT_EQ(save_preview_picture(), nullptr);
    test_support::clear_shown();
    press_key(kit::key_enter);
    EXPECT_EQ(ui_mode, ui_mode_idle);
    EXPECT_EQ(test_support::shown_message(), w.refusal);
    EXPECT_EQ(party.coins, 55) << "the running game stays";
    std::filesystem::remove_all(header);
  }
}

TEST_F(SaveLoadScreen, QuickAndAutoSlotsCanBeLoadedButNotChosenForSaving) {
  ASSERT_TRUE(save_game("Quick", quicksave_slot));
  ASSERT_TRUE(save_game("Auto", autosave_slot));
  ctrl('s');
  click_slot(quicksave_slot);
  click_slot(autosave_slot);
  EXPECT_EQ(save_chosen_slot, 0);
  press_key(kit::key_escape);
  ctrl('o');
  EXPECT_EQ(save_chosen_slot, quicksave_slot);
  click_slot(autosave_slot);
  EXPECT_EQ(save_chosen_slot, autosave_slot);
  click_slot(4);  // empty: not chosen
  EXPECT_EQ(save_chosen_slot, autosave_slot);
  press_key(kit::key_enter);
  EXPECT_EQ(std::string(current_save_header.title), "Auto");
}

// Saving before quitting into a slot that cannot be written: the error is shown and the game
// goes on, unsaved but not lost; a later save that works still ends the program when asked.
TEST_F(SaveLoadScreen, AFailedSaveBeforeQuittingKeepsTheGameRunning) {
  // Slot 0's folder is a plain file, so nothing can be written into it.
  const std::filesystem::path folder = std::filesystem::path(save_file_path(0, "x")).parent_path();
  std::filesystem::remove_all(folder);
  std::ofstream(folder) << "not a folder";
  loop_active = 1;
  quit_flag = 0;
  handle_quit_request();
  ASSERT_EQ(confirm_dialog_mode, confirm_save_and_quit);
  press_key(kit::key_enter);
  ASSERT_EQ(ui_mode, ui_mode_save_screen);
  ASSERT_EQ(save_chosen_slot, 0);
  press_key(kit::key_enter);
  EXPECT_EQ(quit_flag, 0);
  EXPECT_EQ(loop_active, 1);
  EXPECT_EQ(save_quit_after_saving, 0);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  // The slot's folder cannot be made again: a message too long for the console line, so the
  // player reads it in the message box.
  EXPECT_EQ(std::string(terrain_string).rfind("Save Error", 0), 0u) << terrain_string;

  std::filesystem::remove(folder);
  std::filesystem::create_directories(folder);
  handle_quit_request();
  press_key(kit::key_enter);
  press_key(kit::key_enter);
  EXPECT_EQ(slot_title(0), "Saved Game");
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(loop_active, 0);
  quit_flag = 0;
}

TEST_F(SaveLoadScreen, RefusalsLeaveItClosed) {
  cursor_item.type = 4;
  ctrl('o');
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(newest_log_line(), "Save Game: Drop your carried item first.");
  cursor_item.type = -1;
  game_mode = game_mode_combat;
  open_save_load_screen(ui_mode_idle, 0);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_EQ(newest_log_line(), "Save Game: You can't save during combat.");
  game_mode = game_mode_exploring;
  ui_mode = 10;
  open_save_load_screen(10, 1);
  EXPECT_EQ(ui_mode, 10) << "not over another screen";
  EXPECT_FALSE(window_kind_open(save_load_window_kind));
}

TEST(SaveLoadScreenPictures, BothScreensLookAlikeOnBothBackEnds) {
  test_support::scratch_folder saves;
  const std::string previous_root = save_root;
  const uint8_t previous_ok = save_root_ok;
  for (int16_t load : {0, 1}) {
    const std::string name = load ? "load_screen" : "save_screen";
    short_rect window{};
    const test_support::screen_pictures p = test_support::draw_on_both_back_ends(name, 1024, 768, [&] {
      test_support::set_up_save_screen(saves.path());
      ui_phase = 0;
      party.current_zone = 2;
      std::strcpy(campaign_header.zones[2].name, "Mill Road");
      fill_save_header();
      // A thumbnail with a pattern, so the preview shows.
      for (int x = 0; x < thumbnail_width; ++x)
        for (int y = 0; y < thumbnail_height; ++y)
          current_save_header.thumbnail[x * thumbnail_height + y] = (x / 32 + y / 32) % 2 ? 0x00306090u : 0x00C08040u;
      current_save_header.day = 3;
      current_save_header.month = 5;
      current_save_header.year = 2026;
      current_save_header.hour = 14;
      current_save_header.minute = 7;
      save_game("Before the Mill", 1);
      save_game("Quick", quicksave_slot);
      open_save_load_screen(ui_mode_idle, load);
      if (load)
        click_save_load_screen(save_slot_rects[1].left + 3, save_slot_rects[1].top + 3, -1);
      else
        set_text_field_text(save_name_field, "At the Gate");
      window = get_window_rect(save_load_window_kind);
      draw_save_load_screen(window.left, window.top);
    });
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_LT(p.mismatches, 1024 * 768 / 1000) << name;
    EXPECT_GT(test_support::inked_pixels(p.shots[0], 1024, window.left, window.top, window.right, window.bottom),
              (window.right - window.left) * (window.bottom - window.top) / 2)
        << name;
  }
  free_save_slot_headers();
  free_save_preview();
  save_root = previous_root;
  save_root_ok = previous_ok;
}

// A game saved by the DirectX edition carries a black thumbnail (every cell 0, its header
// otherwise the same): this edition's load screen still draws the preview, a black picture
// over a background that is not black.
TEST(SaveLoadScreenPictures, ADirectXEditionSaveShowsABlackPreview) {
  const test_support::load_screen_shots shots = test_support::draw_load_screen_of_save(
      edition_renderer_kind(), "load_screen_of_a_directx_save", [](int, int) { return 0u; });
  ASSERT_TRUE(shots.error.empty()) << shots.error;
  EXPECT_TRUE(shots.preview_made);
  short_rect r = shots.preview;
  inset_rect(r, 2, 2);  // the filtered edge blends with the background
  EXPECT_EQ(test_support::inked_pixels(shots.chosen, 1024, r.left, r.top, r.right, r.bottom), 0);
  EXPECT_GT(test_support::inked_fraction(shots.plain, 1024, r.left, r.top, r.right, r.bottom, 0, 0, 0), 0.5)
      << "black because the preview was drawn, not because nothing was";
}

}  // namespace
