// The kit window where the display is the X server's or the Wayland compositor's, named by the
// environment: no display named, and one that never answers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/display_modes.h"
#include "kit/window.h"
#include "support/environment.h"

namespace {

// With no display named, SDL falls back to its offscreen driver; a game window there would run
// unseen and could never be closed. Exits 0 when the window and the display queries all say
// there is no display (or a real display answered after all), else the step that went wrong.
void open_without_a_display_then_exit() {
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
    test_support::unset_environment_variable(name);
  int width = 0, height = 0;
  bool desktop = kit::get_desktop_size(width, height);
  bool modes = !kit::list_display_modes_32_else_16().empty();
  kit::window w(kit::renderer_2d);
  if (w.create(64, 48, 32, true, "kit test")) {
    const char* driver = SDL_GetCurrentVideoDriver();
    bool headless = driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    std::exit(headless ? 1 : 0);  // a console display may answer where there is one
  }
  // Says what failed: no display named, and what SDL did about it.
  if (w.last_error() !=
      "No display: neither DISPLAY nor WAYLAND_DISPLAY names one (SDL's video driver: it found no "
      "display and fell back to its \"offscreen\" driver).")
    std::exit(2);
  if (desktop || modes) std::exit(3);
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) std::exit(4);
  std::exit(0);
}

TEST(WindowDeathTest, NoDisplayIsAFailureNotAnUnseenWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(open_without_a_display_then_exit(), ::testing::ExitedWithCode(0), "");
}

// An X display named that never answers (no server behind it): the display is waited for a
// while, once, and the failure names the display and the driver, with SDL's own words.
void open_on_a_silent_x_display_then_exit() {
  test_support::unset_environment_variable("SDL_VIDEODRIVER");
  test_support::unset_environment_variable("WAYLAND_DISPLAY");
  test_support::set_environment_variable("DISPLAY", ":4093");
  int width = 0, height = 0;
  if (kit::get_desktop_size(width, height)) std::exit(1);
  kit::window w(kit::renderer_2d);
  if (w.create(64, 48, 32, true, "kit test")) std::exit(1);
  const std::string& e = w.last_error();
  const std::string start = "No display: the X11 display \":4093\" did not answer (SDL's x11 driver: ";
  if (e.rfind(start, 0) != 0 || e.size() < start.size() + 3 || e.substr(e.size() - 2) != ").") {
    std::fprintf(stderr, "%s\n", e.c_str());
    std::exit(2);
  }
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) std::exit(4);
  std::exit(0);
}

TEST(WindowDeathTest, AnXDisplayThatNeverAnswersIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(open_on_a_silent_x_display_then_exit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
