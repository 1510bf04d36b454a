#pragma once
// The drawing primitives: every picture, filled box and line the game puts on the screen goes
// through here. On top of the kit's picture object this adds one global draw state (alpha,
// rotation, colour tint), clipping to the game area with the source cut in proportion,
// mirrored and additive blits, effect flags that stack several passes, tiling, one held full
// picture, and the framed interface box drawn from interface picture 133.
//
// Positions are screen pixels from the top left. Colours are channels 0..31 (fractions
// allowed) and an alpha 0..1; the kit wants 0..1, so each channel is divided by 31.
#include <cstdint>

#include "world/geometry.h"

namespace kit {
class picture;
}

// ---- the draw state (one for the whole program; no saving, no stack) -----------------------

// Opacity of every picture blit; 0 suppresses picture blits entirely (fills keep their own).
extern float draw_alpha;
// Degrees, applied by tinted (mode 1) blits about the picture's centre.
extern float draw_rotation;
// Red, green and blue multipliers of tinted (mode 1) blits.
extern float draw_tint[3];
// Set around the pointer and the title screen: fills and blits may leave the game area.
extern uint8_t draw_unclipped;

void set_draw_alpha(float alpha);
void scale_draw_alpha(float factor);
void set_draw_rotation(float degrees);
// Each value -31..31 (clamped): multiplier 1 + value / 31, so -31 removes a channel and 31
// doubles it.
void set_draw_tint(int16_t red, int16_t green, int16_t blue);
void reset_draw_state();
void set_draw_unclipped(bool on);

// The picture without an image on which fills and lines are drawn. The shell's start-up makes
// it (make_blank_picture); fills and lines do nothing while there is none.
extern kit::picture* blank_picture;
void make_blank_picture();
void free_blank_picture();

// ---- fills and lines -----------------------------------------------------------------------

// Clipped to the game area unless draw_unclipped is set.
void fill_rect(const short_rect& r, float red, float green, float blue, float alpha);
// The black behind words laid over the screen to be read (a hint, a tooltip, a notice): dark
// enough that no word, spark or picture behind them shows through and mixes with them.
constexpr float reading_box_alpha = 0.92f;
// r moved by the window's top-left corner.
void fill_rect_in_window(const short_rect& window, const short_rect& r, float red, float green, float blue,
                         float alpha);
// The part of r inside clip (edges inclusive); nothing when they do not overlap.
void fill_rect_clipped(const short_rect& r, const short_rect& clip, float red, float green, float blue, float alpha);
// One-pixel edges inside r: top row, bottom row, left column, right column.
void frame_rect(const short_rect& r, float red, float green, float blue, float alpha);
void frame_rect_clipped(const short_rect& r, const short_rect& clip, float red, float green, float blue, float alpha);
// Both end pixels included; never clipped.
void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float red, float green, float blue, float alpha);

// ---- picture blits ---------------------------------------------------------------------------
// mode 0 plain (no tint, no rotation; left-right mirror only when mirror is exactly 1), mode 1
// tinted (draw_tint, draw_rotation; mirror bit 0 left-right, bit 1 top-bottom). additive
// nonzero blends source alpha, one for this blit. A null picture draws nothing.

void draw_graphic(const kit::picture* pict, const short_rect& src, const short_rect& dest, int16_t mode,
                  int16_t additive, int16_t mirror);
// The pointer drawer's blit; it sets draw_unclipped around it.
void draw_cursor_graphic(const kit::picture* pict, const short_rect& src, const short_rect& dest, int16_t mode,
                         int16_t additive, int16_t mirror);
// dest moved by the window's top-left corner.
void draw_graphic_in_window(const short_rect& window, const kit::picture* pict, const short_rect& src,
                            const short_rect& dest, int16_t mode, int16_t additive, int16_t mirror);
// dest cut to clip first, src in proportion.
void draw_graphic_clipped(const kit::picture* pict, const short_rect& src, const short_rect& dest,
                          const short_rect& clip, int16_t mode, int16_t additive, int16_t mirror);

// Effect flags of draw_graphic_with_effects: 1, 2, 4 a red, green or blue additive glow;
// 8 darker; 0x10 a brightening additive pass; 0x20 slightly translucent; 0x40 the glow pulses.
constexpr int16_t effect_red_glow = 0x01;
constexpr int16_t effect_green_glow = 0x02;
constexpr int16_t effect_blue_glow = 0x04;
constexpr int16_t effect_darker = 0x08;
constexpr int16_t effect_bright = 0x10;
constexpr int16_t effect_translucent = 0x20;
constexpr int16_t effect_pulse = 0x40;

// One to three clipped passes by the effect flags; leaves draw_alpha and draw_tint as it
// found them.
void draw_graphic_with_effects(const kit::picture* pict, const short_rect& src, const short_rect& dest,
                               const short_rect& clip, int16_t mode, int16_t additive, int16_t mirror, int16_t effects);
// dest moved by the window's top-left corner, clipped to the whole window.
void draw_graphic_with_effects_in_window(const short_rect& window, const kit::picture* pict, const short_rect& src,
                                         const short_rect& dest, int16_t mode, int16_t additive, int16_t mirror,
                                         int16_t effects);

// Tiles src over dest, each tile from src's top-left corner, the last column and row cut.
void fill_rect_with_graphic(const kit::picture* pict, const short_rect& src, const short_rect& dest, int16_t mode);
void fill_rect_with_graphic_clipped(const kit::picture* pict, const short_rect& src, const short_rect& dest,
                                    const short_rect& clip, int16_t mode);

// A watcher told of every picture cell a blit takes, with its whole source rectangle before
// any clipping: the interface tests learn from it which cells of which pictures the screens
// draw, without a list of their own that could drift from the drawing code. Null (the start)
// watches nothing.
using draw_source_watcher = void (*)(const kit::picture* pict, const short_rect& source);
void set_draw_source_watcher(draw_source_watcher watcher);

// What one drawing put on the screen, as the screen shows it: a picture's cell (source) at its
// place after clipping (dest), or a filled box (pict null, source empty); frame_line marks the
// edges frame_rect draws. The picture tests learn from these where every text, frame, button
// and spark of a screen lies, from the drawing code itself.
struct drawn_piece {
  const kit::picture* pict;
  short_rect source;
  short_rect dest;
  float alpha;
  int16_t additive;
  int16_t frame_line;
  float rotation;  // degrees a picture's cell was turned by (draw_rotation, tinted blits); 0 for fills
};
using draw_piece_watcher = void (*)(const drawn_piece& piece);
// Null (the start) watches nothing.
void set_draw_piece_watcher(draw_piece_watcher watcher);

// The whole of graphic file n, unscaled, top-left at (x, y), at the given alpha. One picture
// is held for this alone and replaced when another number is asked for; a number that failed
// to load is remembered and draws nothing until another is asked for.
void draw_pict_at(int16_t n, int16_t x, int16_t y, int16_t mode, float alpha);
// Frees the held picture.
void free_held_pict();

// The framed interface box around r (relative to the window's top-left corner), drawn from
// interface picture 133 six pixels outside r. fill_kind 1 darkens the inside at 0.3, above 1
// at 0.75; red_tint above 0 gives the frame a red cast (stronger in combat). Resets the draw
// state.
void draw_border_box(const short_rect& window, const short_rect& r, float alpha, int16_t fill_kind, int16_t red_tint);
// The box of r shrunk by 3 on every side, no fill, red tint: the game area's frame and the
// title screen's boxes.
void frame_rect_with_border(const short_rect& window, const short_rect& r, float alpha);

// Start-of-run state: the draw state at its defaults, drawing clipped, the held picture freed.
void construct_draw_tables();
