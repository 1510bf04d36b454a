#include "kit/message_box.h"

#include <SDL.h>

#include <cstdlib>

#include "kit/video.h"

namespace kit {

namespace {

bool env_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}

// A box on a headless driver would either fail or, worse, open on some other display and wait
// for a click that never comes.
bool display_available() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (detail::is_headless_video_driver(driver)) return false;
  return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

}  // namespace

bool show_message_box(const char* title, const char* text) {
  if (!display_available()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title != nullptr ? title : "",
                                  text != nullptr ? text : "", nullptr) == 0;
}

}  // namespace kit
