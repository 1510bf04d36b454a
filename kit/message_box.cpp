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

// A box waits for a click, so it is shown only where someone can see it. On a headless driver it
// would either fail or, worse, open on some other display and wait for a click that never comes;
// a run that says no one is there (DRUVEL_UNATTENDED, as the tests say on every system) shows
// none either. Windows always has its desktop; elsewhere an X11 or Wayland display is named.
bool display_available() {
  if (env_set("DRUVEL_UNATTENDED")) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (detail::is_headless_video_driver(driver)) return false;
  if (SDL_strcmp(SDL_GetPlatform(), "Windows") == 0) return true;
  return env_set("DISPLAY") || env_set("WAYLAND_DISPLAY");
}

}  // namespace

std::string wrap_box_text(const std::string& text, size_t columns) {
  if (columns == 0) columns = 1;
  std::string out, line;
  auto end_line = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\n') {
      end_line();
      ++at;
      continue;
    }
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
    std::string word = text.substr(at, end - at);
    at = end;
    if (!line.empty() && line.size() + 1 + word.size() > columns) end_line();
    // A word longer than a line (a deep folder path) is cut across lines.
    while (word.size() > columns) {
      if (!line.empty()) end_line();
      line = word.substr(0, columns);
      word.erase(0, columns);
      end_line();
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) end_line();
  return out;
}

std::string box_text(const std::string& text) {
  return detail::system_box_wraps() ? text : wrap_box_text(text, message_box_columns);
}

bool show_message_box(const char* title, const char* text) {
  if (!display_available()) return false;
  if (title == nullptr) title = "";
  if (text == nullptr) text = "";
  if (detail::system_box_wraps()) return detail::show_system_box(title, text);
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, box_text(text).c_str(), nullptr) == 0;
}

}  // namespace kit
