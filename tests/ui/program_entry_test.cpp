// The program entry: window sizes, the game area's layout, the game's one-time initialisation
// on the demo data and a screenshot of the title screen it opens.
#include "render/sprite_cache.h"
#include "ui/screen_drawing.h"
#include "ui/program_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kit/window.h"
#include "render/map_drawing.h"
#include "rules/main_loop.h"
#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "support/world_fixtures.h"
#include "ui/events.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "ui/title_screen.h"
#include "world/files.h"
#include "world/message_log.h"
#include "world/save_slots.h"
#include "world/utilities.h"

namespace {

// The mouse over the first title button, so the frame shows the pointer and the hover.
point mouse_on_new_game() {
  return point{title_origin.x + title_button_rects[0].left + 150, title_origin.y + title_button_rects[0].top + 19};
}

class ProgramEntry : public ::testing::Test {
 protected:
  void SetUp() override { test_support::reset_world(); }
  void TearDown() override { close_main_window(); }

  // The game's window on the demo data, as a start that skips the dialog opens it: 1280 x 800,
  // in a window.
  static void open_window_on_demo() {
    settings.words[sw_skip_start_dialog] = 1;
    settings.words[sw_windowed] = 1;
    settings.words[sw_window_width] = 1280;
    settings.words[sw_window_height] = 800;
    settings.words[sw_game_area_size] = 0;
    create_main_window();
  }
};

TEST_F(ProgramEntry, WindowSizesAreClampedToTheDesktopButNeverBelowTheMinimum) {
  struct size_case {
    int windowed, stored_w, stored_h, desktop_w, desktop_h, w, h;
  } cases[] = {{1, 1600, 1200, 1280, 800, 1180, 680},
               {1, 1600, 1200, 1024, 600, 1000, 590},
               {1, 800, 500, 1920, 1080, 1000, 590},
               {1, 1280, 720, 1920, 1080, 1280, 720},
               {0, 1600, 1200, 1280, 800, 1600, 1200}};
  for (const size_case& c : cases) {
    settings.words[sw_windowed] = static_cast<int16_t>(c.windowed);
    settings.words[sw_window_width] = static_cast<int16_t>(c.stored_w);
    settings.words[sw_window_height] = static_cast<int16_t>(c.stored_h);
    int w = 0, h = 0;
    main_window_size(c.desktop_w, c.desktop_h, w, h);
    EXPECT_EQ(w, c.w) << c.stored_w << " on " << c.desktop_w;
    EXPECT_EQ(h, c.h) << c.stored_h << " on " << c.desktop_h;
    EXPECT_EQ(settings.words[sw_window_width], c.stored_w) << "the stored size stays";
  }
}

TEST_F(ProgramEntry, GameAreaFollowsTheGameAreaSizeSetting) {
  struct area_case {
    int16_t size;
    int w, h;
    short_rect area;  // top, left, bottom, right
  } cases[] = {{0, 1920, 1080, {0, 100, 1080, 1820}},
               {1, 1920, 1080, {60, 320, 1020, 1600}},
               {2, 1920, 1080, {0, 0, 1080, 1920}},
               {0, 1024, 768, {0, 0, 768, 1024}}};
  for (const area_case& c : cases) {
    settings.words[sw_game_area_size] = c.size;
    set_window_rects(c.w, c.h);
    layout_game_area();
    EXPECT_EQ(game_area_rect.top, c.area.top) << c.size << " in " << c.w;
    EXPECT_EQ(game_area_rect.left, c.area.left) << c.size << " in " << c.w;
    EXPECT_EQ(game_area_rect.bottom, c.area.bottom) << c.size << " in " << c.w;
    EXPECT_EQ(game_area_rect.right, c.area.right) << c.size << " in " << c.w;
  }
  // Another value leaves the area as it was.
  const short_rect before = game_area_rect;
  settings.words[sw_game_area_size] = 7;
  set_window_rects(800, 600);
  layout_game_area();
  EXPECT_EQ(game_area_rect.right, before.right);
  EXPECT_EQ(window_inset_rect.left, 5);
  EXPECT_EQ(window_inset_rect.bottom, 595);
}

TEST_F(ProgramEntry, InitGameOpensTheTitleScreenOnTheDemoDataAndItsFramesDraw) {
  const std::string demo = std::string(DRUVEL_BINARY_DIR) + "/demo";
  init_file_paths_from(demo, std::nullopt, std::nullopt);
  open_window_on_demo();
  ASSERT_NE(kit_window, nullptr);
  ASSERT_TRUE(kit_window->is_open()) << kit_window->last_error();
  quit_flag = 1;
  init_game();
  EXPECT_EQ(quit_flag, 0);
  EXPECT_EQ(loop_active, 1);
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_EQ(graphics_failure_count, 0) << "every title picture is in the demo data";
  const std::string out = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(out);
  const int w = rect_width(window_rect), h = rect_height(window_rect);
  set_mouse_point_source(mouse_on_new_game);
  for (int16_t t : {100, 200, 300}) {
    title_timer = t;
    draw_screen();
    EXPECT_TRUE(test_support::save_window_png(*kit_window, w, h, out + "/title_screen_" + std::to_string(t) + ".png"));
  }
  set_mouse_point_source(nullptr);
}

// What the start finds of a save cut short and cannot clear is named once the log and the title
// are set up, not before (setting them up would clear it unseen): a work folder of the game's
// that the player has put a file in is kept, and said so.
TEST_F(ProgramEntry, TheStartNamesTheSaveLeftoversItKeepsInTheLogAndOnTheTitle) {
  test_support::scratch_folder home;
  const std::string demo = std::string(DRUVEL_BINARY_DIR) + "/demo";
  init_file_paths_from(demo, home.path(), std::nullopt);
  const std::string work = saved_games_folder() + "Save4/Save4.new";
  std::filesystem::create_directories(work);
  test_support::write_text_file(work + "/" + save_work_mark_name, "");
  test_support::write_text_file(work + "/mine.txt", "mine");
  open_window_on_demo();
  ASSERT_NE(kit_window, nullptr);
  init_game();
  const std::string kept = "Save: Kept Save4/Save4.new: it holds files that are not the game's.";
  EXPECT_EQ(test_support::count_log_lines(kept), 1);
  ASSERT_EQ(title_faults_kept, 1);
  EXPECT_EQ(title_faults[0], kept);
  EXPECT_EQ(test_support::read_text_file(work + "/mine.txt"), "mine");
}

}  // namespace
