#include "kit/video.h"

#include <SDL.h>

#include <cstdlib>

#include "kit/display_loss.h"

namespace kit::detail {

namespace {

// How long an X display that does not answer is asked again: a server resetting for its last
// client has been seen to take most of a second on a loaded machine.
constexpr int x11_attempts = 10;
constexpr Uint32 x11_retry_ms = 200;

bool video_started = false;
// The display is waited for once a run: a display that did not answer for that long is gone,
// and each later question (the desktop's size, the window) is answered after one try.
bool waited_for_x11 = false;

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

// SDL's own words for its last failure.
std::string sdl_reason() {
  const char* e = SDL_GetError();
  return e != nullptr && e[0] != '\0' ? e : "it gave no reason";
}

// One start of SDL's video, with the driver named (empty: SDL's own choice); true when it
// started on a driver that shows something, or on the very driver the player named.
bool try_video(const std::string& driver, bool named_by_player) {
  SDL_ClearError();
  if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // The hint goes back to what the environment says, so that nothing later takes the driver
  // asked for here as one the player named.
  if (!driver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started) return false;
  const std::string driver_used = current_video_driver();
  if (driver_used == "x11") end_program_when_display_lost();
  if (named_by_player || !is_headless_video_driver(driver_used.c_str())) return true;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_SetError("it found no display and fell back to its \"%s\" driver", driver_used.c_str());
  return false;
}

}  // namespace

bool is_headless_video_driver(const char* driver) {
  return driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

std::string current_video_driver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr ? driver : "none";
}

bool start_video(std::string& error) {
  if (video_started) return true;
  // The hint falls back to the environment variable of the same name.
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const std::string named = hint != nullptr ? hint : "";
  const std::string x_display = environment("DISPLAY"), wayland_display = environment("WAYLAND_DISPLAY");
  video_started = try_video("", !named.empty());
  if (video_started) return true;
  std::string reason = sdl_reason();

  const bool x11_asked = named.empty() ? !x_display.empty() : SDL_strcasecmp(named.c_str(), "x11") == 0;
  if (x11_asked && !x_display.empty()) {
    const int attempts = waited_for_x11 ? 1 : x11_attempts;
    waited_for_x11 = true;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      if (attempt > 0) SDL_Delay(x11_retry_ms);
      video_started = try_video("x11", true);
      if (video_started) return true;
    }
    reason = sdl_reason();
  } else if (named.empty() && !wayland_display.empty()) {
    // Asked by name, the Wayland driver says why it could not start.
    video_started = try_video("wayland", true);
    if (video_started) return true;
    reason = sdl_reason();
  }

  std::string driver = named.empty() ? "video" : named;
  if (x11_asked) driver = "x11";
  if (named.empty() && !x11_asked && !wayland_display.empty()) driver = "wayland";
  const std::string tries = " (SDL's " + driver + " driver: " + reason + ")";
  if (!named.empty() && !x11_asked) {
    error = "No display: the video driver \"" + named + "\" named by SDL_VIDEODRIVER did not start" + tries + ".";
  } else if (!x_display.empty()) {
    error = "No display: the X11 display \"" + x_display + "\" did not answer" + tries + ".";
  } else if (x11_asked) {
    error = "No display: SDL_VIDEODRIVER names x11, but DISPLAY names no X11 display" + tries + ".";
  } else if (!wayland_display.empty()) {
    error = "No display: the Wayland display \"" + wayland_display + "\" did not answer" + tries + ".";
  } else {
    error = "No display: neither DISPLAY nor WAYLAND_DISPLAY names one" + tries + ".";
  }
  return false;
}

}  // namespace kit::detail
