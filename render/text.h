#pragma once
// Text drawing: every text on screen comes from the font sheet (graphic 290) in one of five
// bitmap fonts. draw_text lays a text out in a rectangle (wrapped, centred or at the top
// left) after putting the main character's name and pronouns in place of the [N], [C], [P]
// and [O] codes; draw_outlined_text adds a one-pixel outline. This module also owns the two
// floating notices of the play screen (the terrain string, which also serves as the message
// box of print_message, and the top string) and the compass labels of the whole-map view.
//
// Positions are screen pixels; colours are channels 0-31.
#include <cstdint>

#include "render/sprite_cache.h"
#include "world/geometry.h"

// Texts are composed and drawn in buffers of this size; a text of this length or longer is
// not drawn.
constexpr int text_buffer_size = 512;

// Placements of draw_text.
constexpr int16_t text_wrapped = 0;
constexpr int16_t text_centred = 1;
constexpr int16_t text_top_left = 2;

// The font sheet (graphic 290, keyed on black), loaded at start-up.
extern picture_slot font_picture;
// Loads graphic 290 into font_picture through load_pict when it is still empty.
void load_font_sheet();

// The text state: the current font (0-4, see render/fonts.h), the pen, and the height in
// pixels of the last text drawn by draw_text.
extern int16_t current_font;
extern int16_t text_pen_x;
extern int16_t text_pen_y;
extern int16_t last_text_height;

// Lays out and draws text in r. Sizes: 14 font 14; 15 font 15; 16 and 18 font 16; 20, 22 and
// 24 font 24; any other font 12. The line height is the size + 1 (16, 24 or 12 standing in for
// the sizes that share a font).
void draw_text(const short_rect& r, const char* text, int16_t placement, int16_t size, int16_t red, int16_t green,
               int16_t blue);
// r moved by the window's top-left corner.
void draw_text_in_window(const short_rect& window, const short_rect& r, const char* text, int16_t placement,
                         int16_t size, int16_t red, int16_t green, int16_t blue);
// draw_text four times in the outline colour, one pixel right, down, left and up of r, then in
// place in the text colour. Schemes 0-4: light, dark on light, red, green, violet.
void draw_outlined_text(const short_rect& r, const char* text, int16_t placement, int16_t size, int16_t scheme);
void draw_outlined_text_in_window(const short_rect& window, const short_rect& r, const char* text, int16_t placement,
                                  int16_t size, int16_t scheme);
// The same with the text colour given and a black outline: the message log's lines.
void draw_outlined_text_colour(const short_rect& r, const char* text, int16_t placement, int16_t size, int16_t red,
                               int16_t green, int16_t blue);
// A short caption `rise` pixels above the top of the screen box b, centred over it, drawn
// only when it lies inside the window shrunk by 15 and no modal window is open.
void draw_caption_over_point(const short_rect& b, const char* text, int16_t rise, int16_t scheme);

// Where a one-line text (placement centred or top-left) puts its glyphs in r at the size: the
// box from its first glyph's left to its last glyph's right, over the font's line. Empty for
// an empty text.
short_rect get_text_line_rect(const short_rect& r, const char* text, int16_t placement, int16_t size);

int16_t get_last_text_height();
// 15 with the Game Text Size setting on, else 10.
int16_t get_game_text_size();
// Selects font 12 and answers the x position of the text's last character (0 for one
// character or none).
int16_t measure_text_width(const char* text);
// One line at the pen in the current font; the pen ends at the last glyph's right edge.
void draw_text_line(const char* text, int16_t red, int16_t green, int16_t blue);
// The x position of each character from 0 as draw_text_line would place it, for at most
// max_count characters; answers how many were written.
int get_char_positions(int max_count, const char* text, int16_t* positions);
void set_text_pen(int16_t x, int16_t y);
void set_current_font(int16_t font);
// Puts the main character's name, a companion's name and pronouns in place of the codes (in
// place; text is a buffer of text_buffer_size).
void substitute_text_codes(char* text);
// True when equal; a null or empty text equals only a null or empty one.
bool strings_equal(const char* a, const char* b);

// ---- the floating notices --------------------------------------------------------------------

void set_top_string(const char* text);
// The notices (the aim line, the terrain string and the top string), each frame in a zone.
void draw_floating_notice();
// Keeps the sparks off a floating notice while it fades in: its box is not yet dark enough to
// hide the sparks under it, and they would glitter over its words.
void keep_particles_off_fading_notices();
// "West", "North", "East" and "South" beside the top-left, top-right, bottom-right and
// bottom-left corners of the whole map (Tab held).
void draw_compass_labels();
// Where label n (0 West, 1 North, 2 East, 3 South) is drawn, in screen pixels.
short_rect compass_label_rect(int16_t n);

// Start-of-run state: the notices empty, font 12, the pen at (0, 0).
void construct_text_tables();
