#include "kit/video.h"

#include <SDL.h>

namespace kit::detail {

bool is_headless_video_driver(const char* driver) {
  return driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

bool init_video(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("No display: ") + SDL_GetError();
    return false;
  }
  // The hint falls back to the environment variable of the same name.
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (is_headless_video_driver(SDL_GetCurrentVideoDriver()) && (named == nullptr || named[0] == '\0')) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "No display: no X11 or Wayland display answered.";
    return false;
  }
  return true;
}

}  // namespace kit::detail
