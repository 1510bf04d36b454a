// The title screen's timer, intro skip and buttons.
#include "ui/title_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>

#include "kit/window.h"
#include "render/draw.h"
#include "render/effect_drawing.h"
#include "render/map_drawing.h"
#include "ui/screen_drawing.h"
#include "render/sprite_cache.h"
#include "script/definition_files.h"
#include "script/global_tables.h"
#include "support/image_files.h"
#include "support/screen_pictures.h"
#include "support/campaign_files.h"
#include "support/damaged_demo.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"
#include "support/fake_clock.h"
#include "support/scratch_folder.h"
#include "support/screen_pictures.h"
#include "support/world_fixtures.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/journal_screen.h"
#include "ui/medals_screen.h"
#include "world/game_window.h"
#include "ui/settings_screen.h"
#include "ui/windows.h"
#include "world/attached_effects.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "support/saved_games.h"
#include "ui/save_load_screen.h"
#include "ui/story_screens.h"
#include "ui/program_entry.h"
#include "world/message_log.h"
#include "world/settings.h"
#include "world/sound.h"
#include "world/files.h"
#include "world/utilities.h"

namespace {

point fake_mouse{0, 0};
point read_fake_mouse() { return fake_mouse; }

class TitleScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    set_mouse_point_source(read_fake_mouse);
    game_mode = game_mode_title;
    for (int i = 0; i < 6; ++i) set_rect(title_button_rects[i], 488, 411 + 50 * i, 788, 449 + 50 * i);
    title_origin = point{-140, -180};
  }
  void TearDown() override { set_mouse_point_source(nullptr); }
};

TEST_F(TitleScreen, TheIntroRunsTwoHundredFiftySixStepsThenTheStripScrollsAndWraps) {
  title_timer = 254;
  tick_title_screen();
  EXPECT_EQ(title_timer, 255);
  EXPECT_EQ(title_scroll, 3799) << "no scrolling during the intro";
  tick_title_screen();
  EXPECT_EQ(title_scroll, 3798);
  title_timer = 512;
  title_scroll = 0;
  tick_title_screen();
  EXPECT_EQ(title_timer, 512) << "the timer stops at 512";
  EXPECT_EQ(title_scroll, 3799);
}

TEST_F(TitleScreen, AClickDuringTheIntroOnlySkipsIt) {
  title_timer = 40;
  const short_rect& quit = title_button_rects[5];
  click_title_screen(static_cast<int16_t>(quit.left + title_origin.x + 5),
                     static_cast<int16_t>(quit.top + title_origin.y + 5), -1);
  EXPECT_EQ(title_timer, 512);
  EXPECT_EQ(quit_flag, 0);
  EXPECT_EQ(ui_mode, ui_mode_idle) << "no screen opened";
}

TEST_F(TitleScreen, ButtonsByNumberAndByPointOpenTheirScreens) {
  title_timer = 512;
  // New Game opens character creation itself.
  init_window_slots();
  click_title_screen(0, 0, 100);
  EXPECT_EQ(ui_mode, ui_mode_character_screen);
  EXPECT_EQ(character_screen_mode, 0);
  close_character_screen(true);
  // The medals are a screen of their own.
  init_window_slots();
  click_title_screen(0, 0, 104);
  EXPECT_EQ(ui_mode, ui_mode_medals);
  EXPECT_TRUE(window_kind_open(medals_window_kind));
  close_medals_screen();
  EXPECT_EQ(ui_mode, ui_mode_idle);
  // The instructions and the settings open over the title screen.
  init_window_slots();
  click_title_screen(0, 0, 102);
  EXPECT_EQ(ui_mode, 26);
  EXPECT_EQ(journal_state.view, journal_view_instructions);
  EXPECT_TRUE(window_kind_open(journal_window_kind));
  close_journal_screen();
  click_title_screen(0, 0, 103);
  EXPECT_EQ(ui_mode, ui_mode_settings);
  EXPECT_EQ(settings_screen.page, 0);
  close_settings_screen(true);
  EXPECT_EQ(ui_mode, 0);
  click_title_screen(0, 0, 110);
  click_title_screen(0, 0, 200);
  EXPECT_EQ(ui_mode, ui_mode_idle) << "110 and any key press no button";
  EXPECT_EQ(quit_flag, 0);
}

TEST_F(TitleScreen, TheLoadButtonOpensTheLoadScreenByNumberAndByPoint) {
  test_support::saved_game_world saves;  // a scratch save root; it rebuilds the world
  SetUp();
  init_window_slots();
  title_timer = 512;
  click_title_screen(0, 0, 101);
  EXPECT_EQ(ui_mode, ui_mode_load_screen);
  EXPECT_TRUE(window_kind_open(save_load_window_kind));
  click_save_load_screen(0, 0, 101);
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_FALSE(window_kind_open(save_load_window_kind));
  // A click on the second button's rectangle, relative to the art's origin.
  const short_rect& load = title_button_rects[1];
  click_title_screen(static_cast<int16_t>(load.right - 1 + title_origin.x),
                     static_cast<int16_t>(load.bottom - 1 + title_origin.y), -1);
  EXPECT_EQ(ui_mode, ui_mode_load_screen);
  click_save_load_screen(0, 0, 101);
}

// A campaign file cut inside its header: play does not begin, the player gets one message, and
// the run is marked as failed (its exit status). Nothing goes on to read zones from the file.
TEST_F(TitleScreen, ACampaignFileCutInItsHeaderEndsTheGameWithOneMessage) {
  test_support::scratch_folder scratch;
  const std::string kept_folder = data_folder;
  init_file_paths_from(scratch.path(), std::nullopt, std::nullopt);
  std::filesystem::create_directories(data_folder);
  test_support::write_text_file(data_folder + campaign_file_name, std::string(1000, '\1'));
  testing::internal::CaptureStderr();
  close_title_screen(0);
  const std::string err = testing::internal::GetCapturedStderr();
  data_folder = kept_folder;
  EXPECT_EQ(err, "Druvel Error: Couldn't read from campaign file.\n");
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(fatal_error_raised, 1);
  quit_flag = 0;
}

TEST_F(TitleScreen, QuitEndsTheLoopAfterASecond) {
  test_support::fake_clock clock(30000);
  title_timer = 512;
  loop_active = 1;
  click_title_screen(0, 0, 105);
  EXPECT_EQ(loop_active, 0);
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(clock.slept(), 1000u);
}

TEST_F(TitleScreen, MovingTheMouseAwayFromWhereItWasSparkles) {
  title_timer = 512;
  title_open_mouse = point{100, 100};
  // The sparkle is a burst of five particles of kind 1030 at the mouse.
  const auto sparkles = [] {
    int n = 0;
    for (const particle_record& p : particle_table) n += p.kind == 1030;
    return n;
  };
  const int before = sparkles();
  fake_mouse = point{104, 96};
  tick_title_screen();
  EXPECT_EQ(sparkles(), before);
  fake_mouse = point{105, 100};
  tick_title_screen();
  EXPECT_EQ(sparkles(), before + 5);
}

// The intro on both back ends while its pictures overlap: the ring fading in alone, the sign
// fading in over the ring, both whole, and the ring fading out under the sign. The two back ends
// blend each translucent picture alike, so the ring shows through the sign the same on both.
TEST(TitleIntro, EveryStageLooksAlikeOnBothBackEnds) {
  constexpr int width = 1280, height = 800;
  for (int16_t t : {8, 48, 100, 140}) {
    const test_support::screen_pictures shots =
        test_support::draw_on_both_back_ends("title_intro_" + std::to_string(t), width, height, [t] {
          set_rect(game_area_rect, 0, 0, width, height);
          init_title_screen();
          title_timer = t;
          draw_title_screen();
        });
    ASSERT_TRUE(shots.error.empty()) << shots.error;
    EXPECT_LT(shots.mismatches, width * height / 1000) << "at step " << t;
  }
}

// A player's data folder whose title buttons picture (graphic 158) and sound 0 are damaged, and
// a damaged settings file: the program's own start-up (settings, game, sounds) names each fault
// once where the player looks, on the title's message line, and on standard error with the whole
// path. The menu is drawn without its picture as six named text buttons, and still starts a game; once
// play begins the title's faults are done with. Both back ends; the pictures are kept under
// test_pictures for a person to look at.
TEST(TitleFaults, DamagedFilesAreNamedOnceOnTheTitleWhoseMenuStillStartsAGame) {
  constexpr int width = 1024, height = 600;
  test_support::damaged_demo_folder demo({"Graphics Core/G158.bmp", "Druvel 2 Sounds/SND0.ogg"});
  test_support::scratch_folder home;
  const std::string pictures = std::string(DRUVEL_BINARY_DIR) + "/test_pictures/";
  std::filesystem::create_directories(pictures);
  const std::vector<std::string> faults = {
      "Error: Druvel2Settings.dat couldn't be read; the default settings are used.",
      "Error: Graphic 158 couldn't be read (Graphics Core/G158.bmp).",
      "Error: Sound 0 couldn't be read (Druvel 2 Sounds/SND0.ogg).",
  };
  for (const int kind : test_support::both_renderers) {
    SCOPED_TRACE(test_support::renderer_name(kind));
    test_support::map_canvas canvas(width, height, kind);
    ASSERT_TRUE(canvas.ready()) << canvas.error();
    // As the program starts: the settings before the window, then the game and its sounds.
    construct_global_tables();
    init_file_paths_from(demo.path(), home.path() + "/docs", std::nullopt);
    test_support::write_bytes(settings_file_path(), test_support::noise_bytes(300));
    ::testing::internal::CaptureStderr();
    load_settings_for_desktop(width, height);
    set_window_rects(width, height);
    layout_game_area();
    init_window_slots();
    init_game();
    init_sounds();
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> said_lines = {
        "Druvel Error: The preferences file \"" + settings_file_path() +
            "\" is damaged. The default settings are used.\n",
        faults[1] + " " + demo.data_folder() + "Graphics Core/G158.bmp",
        faults[2] + " " + demo.data_folder() + "Druvel 2 Sounds/SND0.ogg",
    };
    for (const std::string& line : said_lines) {
      const size_t found = said.find(line);
      ASSERT_NE(found, std::string::npos) << said;
      EXPECT_EQ(said.find(line, found + 1), std::string::npos) << "named twice: " << said;
    }
    std::vector<std::string> kept;
    for (int i = 0; i < title_faults_kept; ++i) kept.emplace_back(title_faults[i]);
    EXPECT_EQ(kept, faults);
    EXPECT_EQ(title_faults_more, 0);

    title_timer = 512;
    fake_mouse = point{width - 2, 2};
    set_mouse_point_source(read_fake_mouse);
    canvas.clear();
    draw_screen();
    const std::vector<uint8_t> shown = canvas.read_all();
    canvas.save_png(pictures + "title_damaged_files_" + test_support::renderer_name(kind) + ".png");
    clear_title_faults();
    canvas.clear();
    draw_screen();
    const std::vector<uint8_t> without = canvas.read_all();
    show_title_message("");

    // Each button is the game's bronze text button with its name in light letters.
    const auto at = [&shown](int x, int y, int c) { return shown[(static_cast<size_t>(y) * width + x) * 4 + c]; };
    for (int i = 0; i < 6; ++i) {
      short_rect face = title_button_rects[i];
      offset_rect(face, title_origin.x, title_origin.y);
      EXPECT_NEAR(at(face.left + 4, face.top + 4, 0), 95, 4) << "button " << i;
      EXPECT_NEAR(at(face.left + 4, face.top + 4, 1), 72, 4) << "button " << i;
      EXPECT_NEAR(at(face.left + 4, face.top + 4, 2), 48, 4) << "button " << i;
      int letters = 0;
      for (int y = face.top + 2; y < face.bottom - 2; ++y)
        for (int x = face.left + 2; x < face.right - 2; ++x) letters += at(x, y, 0) > 200 && at(x, y, 1) > 180;
      EXPECT_GT(letters, 25) << "button " << i << " names itself";
    }
    // The faults stand left of the menu, and nowhere else.
    const int menu_left = title_button_rects[0].left + title_origin.x - 46;
    int left_of_menu = 0, elsewhere = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t p = (static_cast<size_t>(y) * width + x) * 4;
        const bool differs = std::abs(shown[p] - without[p]) + std::abs(shown[p + 1] - without[p + 1]) > 60;
        (x < menu_left ? left_of_menu : elsewhere) += differs;
      }
    EXPECT_GT(left_of_menu, 1500) << "the three faults are written out";
    EXPECT_EQ(elsewhere, 0);

    // The New Game button starts a game, as the picture's button does; the title's faults go
    // with the title.
    fake_mouse = point{(title_button_rects[0].left + title_button_rects[0].right) / 2 + title_origin.x,
                       (title_button_rects[0].top + title_button_rects[0].bottom) / 2 + title_origin.y};
    report_file_fault(faults[1].c_str());
    click_title_screen(static_cast<int16_t>(fake_mouse.x), static_cast<int16_t>(fake_mouse.y), -1);
    EXPECT_EQ(ui_mode, ui_mode_character_screen);
    close_character_screen(false);
    close_choice_dialog();
    open_story_slideshow(15, 170);
    advance_story_slideshow();
    EXPECT_NE(game_mode, game_mode_title);
    EXPECT_EQ(title_faults_kept, 0);
    set_mouse_point_source(nullptr);
    construct_global_tables();
  }
}

// The menu on the 2D back end at 1280 x 800 with the demo's pictures: the frames its kept layer
// must leave exactly as drawing the menu afresh leaves them, while the strip moves behind the
// background, the fade ends and a screen opens over the menu.
class TitleFrames : public ::testing::Test {
 protected:
  static constexpr int width = 1280, height = 800;
  void SetUp() override {
    construct_global_tables();
    data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
    window_ = std::make_unique<kit::window>(kit::renderer_2d);
    ASSERT_TRUE(window_->create(width, height, 32, true, "title frames")) << window_->last_error();
    make_blank_picture();
    set_rect(window_rect, 0, 0, width, height);
    game_area_rect = window_rect;
    fake_mouse = point{1200, 100};
    set_mouse_point_source(read_fake_mouse);
    ASSERT_TRUE(load_interface_graphics());
    init_title_screen();
    title_timer = 256;
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    construct_global_tables();
    free_blank_picture();
    window_.reset();
    window_rect = game_area_rect = short_rect{};
    data_folder.clear();
  }
  std::vector<uint8_t> frame() {
    draw_screen();
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    EXPECT_TRUE(window_->read_pixels(0, 0, width, height, rgba.data()));
    return rgba;
  }
  std::unique_ptr<kit::window> window_;
};

TEST_F(TitleFrames, EveryFrameIsTheFrameDrawnAfreshAsTheStripMovesBehindTheMenu) {
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures/";
  std::filesystem::create_directories(folder);
  struct step {
    const char* name;
    int ticks;           // 32-ms steps of the title before the frame
    bool modal = false;  // the instructions open over the menu
  };
  const step steps[] = {
      {"fading_in", 0},  {"fading_on", 1},        {"faded_in", 40},
      {"still", 0},      {"strip_half", 1},       {"strip_moved", 1},
      {"strip_on", 2},   {"strip_wrapped", 3800}, {"instructions_open", 1, true},
      {"menu_again", 1},
  };
  frame();  // the pictures loaded
  for (const step& s : steps) {
    for (int n = 0; n < s.ticks; ++n) tick_title_screen();
    if (s.modal) click_title_screen(0, 0, 102);
    if (!s.modal) close_journal_screen();
    window_->keep_layers(false);
    const std::vector<uint8_t> fresh = frame();
    window_->keep_layers(true);
    const std::vector<uint8_t> kept = frame();
    const int mismatches = test_support::write_mismatch_picture(
        folder + "kept_title_" + std::string(s.name) + "_diff.png", kept, fresh, width, height, 2);
    EXPECT_EQ(mismatches, 0) << s.name;
    if (std::string(s.name) == "strip_moved") {
      test_support::png_spec layout;
      layout.width = width;
      layout.height = height;
      layout.color_type = 2;
      for (size_t i = 0; i < kept.size(); i += 4)
        layout.rows.insert(layout.rows.end(), {kept[i], kept[i + 1], kept[i + 2]});
      test_support::write_bytes(folder + "kept_title_" + s.name + ".png", test_support::png_file(layout, true));
    }
  }
}

}  // namespace
