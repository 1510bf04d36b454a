#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// One display mode as the start-up dialog lists it.
struct display_mode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int refresh_rate = 0;  // Hz; 0 when the display does not say
};

constexpr int display_mode_list_max = 50;
constexpr int display_mode_min_width = 1024;
constexpr int display_mode_min_height = 600;

// A mode from SDL's description. Any format of 4 bytes a pixel counts as 32 bits and any of
// 2 bytes as 16: SDL names the usual desktop format 24-bit (8 bits of each colour and an
// unused byte), and the game asks for 32.
display_mode make_display_mode(uint32_t sdl_pixel_format, int width, int height, int refresh_rate);

// The game's mode list from the current mode and the display's modes in the order the
// display gives them: the current mode first when it is large enough and of the asked depth;
// then each mode of that depth at least 1024 x 600 whose size is not listed yet (the first
// refresh rate of a size wins), at most 50 in all.
std::vector<display_mode> filter_display_modes(const display_mode* current, const std::vector<display_mode>& modes,
                                               int bits);

// The list for the main display at 32 bits, or at 16 when nothing suits at 32; empty when
// nothing suits at either (the game then cannot run). Notes the current mode's refresh rate.
std::vector<display_mode> list_display_modes(int bits);
std::vector<display_mode> list_display_modes_32_else_16();
std::vector<display_mode> choose_display_modes(const display_mode* current, const std::vector<display_mode>& modes);

// The refresh rate of the current mode as the last listing saw it (0 before any listing);
// the window uses it when it switches the display to full screen.
int noted_refresh_rate();

// The main display's desktop size in pixels; false when no display can be asked.
bool get_desktop_size(int& width, int& height);

// Whether a display answers (started once and kept for the run, as the window keeps it); false
// with why not in `error`: the display that did not answer and the driver tried, in SDL's words.
bool display_answers(std::string& error);

}  // namespace kit
