#pragma once
// The medals screen (window kind 35, ui_mode 17): the thirty medals earned over all games, kept
// in the settings file (words 193-222), so they outlive every save. Opened from the title screen.
#include <cstdint>

#include "render/sprite_cache.h"

constexpr int16_t medals_window_kind = 35;
constexpr int16_t medal_text_library = 3;

extern int16_t medals_return_mode;
extern picture_slot earned_medals_picture;    // graphic 160
extern picture_slot unearned_medals_picture;  // graphic 161

// Medals 0-14 stay secret until earned.
bool medal_is_secret(int16_t n);
bool medal_earned(int16_t n);
// The medal's cell in graphics 160 and 161.
short_rect medal_picture_cell(int16_t n);
// Fills the mouseover box with medal n's name and its description, or "Secret medal." for a
// secret one not yet earned. The rectangle is in window pixels.
void describe_medal(int16_t n, const short_rect& on_screen);

void open_medals_screen(int16_t variant, int16_t value);
void close_medals_screen();
// Closes on a mouse click in the OK button or on any key code.
void click_medals_screen(int16_t x, int16_t y, int16_t code);
void draw_medals_screen(int16_t x, int16_t y);
