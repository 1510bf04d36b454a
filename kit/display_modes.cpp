/*
 * Lists the display modes the start-up dialog offers and answers questions about the main display,
 * all through the video that detail::start_video starts. read_display gathers display 0's current
 * mode and all its modes, and notes the current refresh rate. filter_display_modes keeps the
 * current mode first, then each new size of the asked depth and minimum size, up to the cap.
 * choose_display_modes tries 32 bits and falls back to 16. Only the two listing calls refresh the
 * noted rate.
 */
#include "kit/display_modes.h"

#include <SDL.h>

#include <string>

#include "kit/video.h"

namespace kit {

namespace {

// Written only when read_display gets the current mode; a failed reading leaves the last value.
int noted_refresh = 0;

// The display is asked through the video the whole run shares (kit/video.h): started by the
// first question and kept, so that the questions before the window never let go of the display.
bool video_ready() {
  std::string ignored;
  return detail::start_video(ignored);
}

bool suits(const display_mode& m, int bits) {
  return m.bits_per_pixel == bits && m.width >= display_mode_min_width && m.height >= display_mode_min_height;
}

// What the main display offers: its current mode and all its modes, in SDL's order (largest
// first). Notes the current refresh rate for the full-screen switch.
struct display_offer {
  bool have_current = false;
  display_mode current;
  std::vector<display_mode> modes;
  const display_mode* current_or_null() const { return have_current ? &current : nullptr; }
};

display_offer read_display() {
  display_offer offer;
  // Without video or a display the offer stays empty, so every listing built from it is empty too.
  if (!video_ready() || SDL_GetNumVideoDisplays() < 1) return offer;
  SDL_DisplayMode m;
  offer.have_current = SDL_GetCurrentDisplayMode(0, &m) == 0;
  if (offer.have_current) {
    offer.current = make_display_mode(m.format, m.w, m.h, m.refresh_rate);
    noted_refresh = m.refresh_rate;
  }
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    // A mode SDL cannot describe is skipped; the rest are still read.
    if (SDL_GetDisplayMode(0, i, &m) == 0) {
      offer.modes.push_back(make_display_mode(m.format, m.w, m.h, m.refresh_rate));
    }
  }
  return offer;
}

}  // namespace

display_mode make_display_mode(uint32_t sdl_pixel_format, int width, int height, int refresh_rate) {
  display_mode m;
  m.width = width;
  m.height = height;
  m.refresh_rate = refresh_rate;
  // SDL_PIXELFORMAT_RGB888, for one, takes 4 bytes a pixel, which SDL counts as 24 bits; here it
  // becomes 32. Three-byte formats keep SDL's count.
  switch (SDL_BYTESPERPIXEL(sdl_pixel_format)) {
    case 4: m.bits_per_pixel = 32; break;
    case 2: m.bits_per_pixel = 16; break;
    default: m.bits_per_pixel = static_cast<int>(SDL_BITSPERPIXEL(sdl_pixel_format)); break;
  }
  return m;
}

std::vector<display_mode> filter_display_modes(const display_mode* current, const std::vector<display_mode>& modes,
                                               int bits) {
  std::vector<display_mode> list;
  if (current != nullptr && suits(*current, bits)) list.push_back(*current);
  for (const display_mode& m : modes) {
    // The current mode counts towards the cap, which is checked before each new mode, so the list
    // never grows past display_mode_list_max.
    if (static_cast<int>(list.size()) >= display_mode_list_max) break;
    if (!suits(m, bits)) continue;
    bool listed = false;
    for (const display_mode& l : list) {
      // Only the size is compared: with 1920 x 1080 at 60 Hz listed first, a later 1920 x 1080 at
      // 144 Hz is dropped.
      listed = listed || (l.width == m.width && l.height == m.height);
    }
    if (!listed) list.push_back(m);
  }
  return list;
}

std::vector<display_mode> choose_display_modes(const display_mode* current, const std::vector<display_mode>& modes) {
  std::vector<display_mode> list = filter_display_modes(current, modes, 32);
  if (list.empty()) list = filter_display_modes(current, modes, 16);
  return list;
}

std::vector<display_mode> list_display_modes(int bits) {
  display_offer offer = read_display();
  return filter_display_modes(offer.current_or_null(), offer.modes, bits);
}

std::vector<display_mode> list_display_modes_32_else_16() {
  display_offer offer = read_display();
  return choose_display_modes(offer.current_or_null(), offer.modes);
}

int noted_refresh_rate() { return noted_refresh; }

bool display_answers(std::string& error) { return detail::start_video(error); }

bool get_desktop_size(int& width, int& height) {
  SDL_DisplayMode m;
  if (!video_ready() || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
  width = m.w;
  height = m.h;
  return true;
}

}  // namespace kit
