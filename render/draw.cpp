/*
 * Keeps the shared draw state (alpha, rotation, tint and the clipping switch) that blits read, and
 * draws fills, frames, lines and picture blits with it, cutting each to the game area unless
 * drawing is unclipped. Callers set the state, draw, then call reset_draw_state;
 * draw_graphic_with_effects saves and restores alpha and tint itself. Fills go through a blank
 * picture that make_blank_picture must create first, and until then they draw nothing. Two
 * optional watchers see each blit's whole source and each piece actually drawn. draw_pict_at keeps
 * one loaded picture, cached by its number.
 */
#include "render/draw.h"

#include <algorithm>
#include <memory>

#include "kit/picture.h"
#include "render/sprite_cache.h"
#include "world/pass_clock.h"
#include "world/game_window.h"
#include "world/utilities.h"

float draw_alpha = 1.0f;
// In degrees; only mode 1 blits apply it.
float draw_rotation = 0.0f;
// Colour multipliers per channel, from 0 to 2. set_draw_tint maps -31..31 onto them, so 1 leaves a
// channel as it is.
float draw_tint[3] = {1.0f, 1.0f, 1.0f};
// When set, fills and blits skip the cut to game_area_rect.
uint8_t draw_unclipped = 0;

// Null until make_blank_picture runs; fills and lines are skipped while it is.
kit::picture* blank_picture = nullptr;

namespace {

std::unique_ptr<kit::picture> blank_picture_owner;

// The picture held by draw_pict_at and the graphic number it holds (-1 none).
picture_slot held_picture;
int16_t held_number = -1;

// Colour arguments run 0-31; this turns them into 0-1 for the picture calls, so 31 gives 1.0.
constexpr float channel_scale = 1.0f / 31.0f;

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Clamps rather than wraps, so a coordinate past the 16-bit range pins to its end.
int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Turns a window-relative rectangle into screen coordinates by adding the window's top-left
// corner.
short_rect moved(const short_rect& r, const short_rect& window) {
  short_rect out = r;
  offset_rect(out, window.left, window.top);
  return out;
}

// Which axes a blit really mirrors: mode 0 mirrors left-right only for exactly 1 and never
// top-bottom; mode 1 takes both bits.
struct mirror_axes {
  bool left_right;
  bool top_bottom;
};
// For example, mirror 3 mirrors nothing in mode 0, but both axes in mode 1.
mirror_axes axes_of(int16_t mode, int16_t mirror) {
  if (mode == 0) return {mirror == 1, false};
  return {(mirror & 1) != 0, (mirror & 2) != 0};
}

// Cuts dest's sides to clip (top, left, bottom, right in that order) and src by the same
// fraction of its size. A mirrored axis takes the cut from the opposite side of the source,
// since that is the part of the picture that lands on the cut side.
void cut_to(short_rect& dest, short_rect& src, const short_rect& clip, mirror_axes mirror) {
  // Each side's fraction is taken against dest as already cut by the earlier sides, which matches
  // src as already trimmed. For example, dest 100 high starting 20 above the clip trims a fifth of
  // src's height.
  if (dest.top < clip.top) {
    const int16_t amount = to16(clip.top - dest.top);
    trim_rect_side(src, amount, to16(rect_height(dest)), mirror.top_bottom ? 2 : 0);
    dest.top = clip.top;
  }
  if (dest.left < clip.left) {
    const int16_t amount = to16(clip.left - dest.left);
    trim_rect_side(src, amount, to16(rect_width(dest)), mirror.left_right ? 3 : 1);
    dest.left = clip.left;
  }
  if (dest.bottom > clip.bottom) {
    const int16_t amount = to16(dest.bottom - clip.bottom);
    trim_rect_side(src, amount, to16(rect_height(dest)), mirror.top_bottom ? 0 : 2);
    dest.bottom = clip.bottom;
  }
  if (dest.right > clip.right) {
    const int16_t amount = to16(dest.right - clip.right);
    trim_rect_side(src, amount, to16(rect_width(dest)), mirror.left_right ? 1 : 3);
    dest.right = clip.right;
  }
}

// Draws one piece of the border box from picture 133: `w` x `h` pixels of the source starting
// at (sx, sy) to (x, y), both relative to the window.
void border_piece(const short_rect& window, const kit::picture* art, int16_t sx, int16_t sy, int32_t x, int32_t y,
                  int32_t w, int32_t h, int16_t red_tint, int16_t tint) {
  // A piece with no width or height draws nothing, which drops a zero-length last edge piece.
  if (w <= 0 || h <= 0) return;
  // Only a red-tinted box changes the tint: red stays whole while green and blue are lowered by
  // tint. The change lasts until draw_border_box resets the state.
  if (red_tint > 0) set_draw_tint(0, tint, tint);
  short_rect src, dest;
  set_rect(src, sx, sy, to16(sx + w), to16(sy + h));
  set_rect(dest, to16(x), to16(y), to16(x + w), to16(y + h));
  draw_graphic_in_window(window, art, src, dest, 1, 0, 0);
}

}  // namespace

// ---- draw state ----------------------------------------------------------------------------------

void set_draw_alpha(float alpha) { draw_alpha = clamp01(alpha); }

// Multiplies rather than replaces, so fades combine: 0.5 and then 0.5 leaves 0.25.
void scale_draw_alpha(float factor) { draw_alpha = clamp01(draw_alpha * factor); }

void set_draw_rotation(float degrees) { draw_rotation = degrees; }

void set_draw_tint(int16_t red, int16_t green, int16_t blue) {
  const int16_t values[3] = {red, green, blue};
  // Each value is clamped to -31..31 and mapped to 1 + v/31. So -31 gives 0 (the channel is off),
  // 0 gives 1 and 31 gives 2.
  for (int i = 0; i < 3; ++i) draw_tint[i] = 1.0f + static_cast<float>(clamp_short(-31, 31, values[i])) / 31.0f;
}

// Leaves draw_unclipped alone; only set_draw_unclipped and construct_draw_tables change that
// switch.
void reset_draw_state() {
  draw_alpha = 1.0f;
  draw_rotation = 0.0f;
  draw_tint[0] = draw_tint[1] = draw_tint[2] = 1.0f;
}

void set_draw_unclipped(bool on) { draw_unclipped = on ? 1 : 0; }

namespace {
draw_source_watcher source_watcher = nullptr;
// Inside a clipped blit, whose cut-down source reaches draw_graphic after it was watched whole.
int16_t watching_clipped = 0;

// Skipped inside draw_graphic_clipped's inner call, which has already reported the uncut source,
// so each clipped blit reports its whole source once.
void watch_source(const kit::picture* pict, const short_rect& source) {
  if (source_watcher != nullptr && watching_clipped == 0 && pict != nullptr) source_watcher(pict, source);
}
}  // namespace

void set_draw_source_watcher(draw_source_watcher watcher) { source_watcher = watcher; }

namespace {
draw_piece_watcher piece_watcher = nullptr;
// Set while frame_rect draws its edges.
int16_t drawing_frame_line = 0;

// Reports the piece as it lands after clipping. Fills pass a null picture, and drawing_frame_line
// tells frame edges apart from other fills.
void watch_piece(const kit::picture* pict, const short_rect& source, const short_rect& dest, float alpha,
                 int16_t additive, float rotation = 0.0f) {
  if (piece_watcher != nullptr)
    piece_watcher(drawn_piece{pict, source, dest, alpha, additive, drawing_frame_line, rotation});
}
}  // namespace

void set_draw_piece_watcher(draw_piece_watcher watcher) { piece_watcher = watcher; }

// Creates the picture once; later calls keep the same one.
void make_blank_picture() {
  if (!blank_picture_owner) blank_picture_owner = std::make_unique<kit::picture>();
  blank_picture = blank_picture_owner.get();
}

void free_blank_picture() {
  blank_picture_owner.reset();
  blank_picture = nullptr;
}

// ---- fills and lines ------------------------------------------------------------------------------

void fill_rect(const short_rect& r, float red, float green, float blue, float alpha) {
  // Returns before any clipping when make_blank_picture has not run.
  if (blank_picture == nullptr) return;
  const short_rect area = draw_unclipped ? r : rect_intersection(r, game_area_rect);
  if (rect_is_empty(area)) return;
  watch_piece(nullptr, short_rect{}, area, alpha, 0);
  blank_picture->fill_rect(area.left, area.top, area.right, area.bottom, red * channel_scale, green * channel_scale,
                           blue * channel_scale, alpha);
}

void fill_rect_in_window(const short_rect& window, const short_rect& r, float red, float green, float blue,
                         float alpha) {
  fill_rect(moved(r, window), red, green, blue, alpha);
}

void fill_rect_clipped(const short_rect& r, const short_rect& clip, float red, float green, float blue, float alpha) {
  // A rectangle wholly inside clip is filled as it stands, one partly inside is cut to the
  // overlap, and one outside is dropped. fill_rect then still cuts the result to the game area.
  if (rect_in_rect(r, clip)) {
    fill_rect(r, red, green, blue, alpha);
    return;
  }
  if (!rects_overlap(r, clip)) return;
  const short_rect cut = rect_intersection(r, clip);
  if (!rect_is_empty(cut)) fill_rect(cut, red, green, blue, alpha);
}

namespace {

template <typename Fill>
void frame_edges(const short_rect& r, Fill&& fill) {
  // Four one-pixel strips along the inside of r: top, bottom, left, right. Each corner pixel is
  // filled by two strips.
  short_rect edge;
  set_rect(edge, r.left, r.top, r.right, to16(r.top + 1));
  fill(edge);
  set_rect(edge, r.left, to16(r.bottom - 1), r.right, r.bottom);
  fill(edge);
  set_rect(edge, r.left, r.top, to16(r.left + 1), r.bottom);
  fill(edge);
  set_rect(edge, to16(r.right - 1), r.top, r.right, r.bottom);
  fill(edge);
}

}  // namespace

void frame_rect(const short_rect& r, float red, float green, float blue, float alpha) {
  // Raised while the edges are filled so that watch_piece marks them as frame lines. It is a
  // counter, so nested frames still count.
  ++drawing_frame_line;
  frame_edges(r, [&](const short_rect& e) { fill_rect(e, red, green, blue, alpha); });
  --drawing_frame_line;
}

void frame_rect_clipped(const short_rect& r, const short_rect& clip, float red, float green, float blue, float alpha) {
  ++drawing_frame_line;
  frame_edges(r, [&](const short_rect& e) { fill_rect_clipped(e, clip, red, green, blue, alpha); });
  --drawing_frame_line;
}

void draw_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, float red, float green, float blue, float alpha) {
  // Unlike fills, lines are not cut to the game area and ignore draw_unclipped.
  if (blank_picture == nullptr) return;
  blank_picture->draw_line(x1, y1, x2, y2, red * channel_scale, green * channel_scale, blue * channel_scale, alpha);
}

// ---- picture blits --------------------------------------------------------------------------------

void draw_graphic(const kit::picture* pict, const short_rect& source, const short_rect& dest_in, int16_t mode,
                  int16_t additive, int16_t mirror) {
  // Nothing is drawn or watched for a null picture, zero alpha or an empty destination.
  if (pict == nullptr || draw_alpha == 0.0f || rect_is_empty(dest_in)) return;
  watch_source(pict, source);
  short_rect dest = dest_in;
  short_rect src = source;
  if (!draw_unclipped) {
    // A blit wholly off the game area is dropped. Otherwise dest and src are cut together, so the
    // visible part shows its own part of the picture rather than the whole picture squeezed.
    if (!rects_overlap(dest, game_area_rect)) return;
    cut_to(dest, src, game_area_rect, axes_of(mode, mirror));
    if (rect_is_empty(dest)) return;
  }
  // An empty source has nothing to show and no size to scale by.
  if (rect_is_empty(src)) return;

  // Rotation is reported only for mode 1, the only mode that applies it.
  watch_piece(pict, src, dest, draw_alpha, additive, mode == 0 ? 0.0f : draw_rotation);
  if (additive) kit::picture::set_additive_blending(true);
  const int32_t sw = rect_width(src), sh = rect_height(src);
  const int32_t dw = rect_width(dest), dh = rect_height(dest);
  // Scaled when dest and src differ in size in either direction.
  const bool scaled = dw != sw || dh != sh;
  const mirror_axes axes = axes_of(mode, mirror);

  // Mode 0 ignores tint and rotation: the colour is reset to white and only left-right mirroring
  // applies. Alpha is passed only to the stretched blit.
  if (mode == 0) {
    kit::picture::set_colour(1, 1, 1, 1);
    if (scaled)
      pict->blit_stretched(src.left, src.top, src.right, src.bottom, dest.left, dest.top, dest.right, dest.bottom,
                           draw_alpha, 0, axes.left_right);
    else
      pict->blit(src.left, src.top, src.right, src.bottom, dest.left, dest.top, axes.left_right);
  } else {
    // Bit 1 mirrors left-right and bit 2 top-bottom, as in mirror.
    const int bits = (axes.left_right ? 1 : 0) | (axes.top_bottom ? 2 : 0);
    kit::picture::set_colour(draw_tint[0], draw_tint[1], draw_tint[2], draw_alpha);
    if (draw_rotation == 0.0f && !scaled) {
      pict->blit_coloured(src.left, src.top, src.right, src.bottom, dest.left, dest.top, bits);
    } else {
      // Zoom comes from the width alone. The position is dest's corner moved by half the size
      // difference: a 32-wide source in a 64-wide dest gives x = dest.left + 16 and zoom 2.
      const float zoom = static_cast<float>(dw) / static_cast<float>(sw);
      const int32_t x = dest.left + (dw - sw) / 2, y = dest.top + (dh - sh) / 2;
      pict->blit_rotated(src.left, src.top, src.right, src.bottom, static_cast<float>(x), static_cast<float>(y),
                         draw_rotation, zoom, draw_alpha, bits);
    }
    // Colour goes back to white so later blits are not tinted.
    kit::picture::set_colour(1, 1, 1, 1);
  }
  if (additive) kit::picture::set_additive_blending(false);
}

void draw_cursor_graphic(const kit::picture* pict, const short_rect& src, const short_rect& dest, int16_t mode,
                         int16_t additive, int16_t mirror) {
  draw_graphic(pict, src, dest, mode, additive, mirror);
}

void draw_graphic_in_window(const short_rect& window, const kit::picture* pict, const short_rect& src,
                            const short_rect& dest, int16_t mode, int16_t additive, int16_t mirror) {
  draw_graphic(pict, src, moved(dest, window), mode, additive, mirror);
}

void draw_graphic_clipped(const kit::picture* pict, const short_rect& source, const short_rect& dest_in,
                          const short_rect& clip, int16_t mode, int16_t additive, int16_t mirror) {
  if (rect_in_rect(dest_in, clip)) {
    draw_graphic(pict, source, dest_in, mode, additive, mirror);
    return;
  }
  if (!rects_overlap(dest_in, clip)) return;
  short_rect dest = dest_in, src = source;
  cut_to(dest, src, clip, axes_of(mode, mirror));
  // A cut that empties either rectangle, or leaves src starting at a negative coordinate, draws
  // nothing.
  if (rect_is_empty(dest) || rect_is_empty(src) || src.top < 0 || src.left < 0) return;
  // The whole source is reported here, and watching_clipped stops the inner draw_graphic from
  // reporting the cut one. At zero alpha nothing is reported, as nothing would draw.
  if (draw_alpha != 0.0f) watch_source(pict, source);
  ++watching_clipped;
  draw_graphic(pict, src, dest, mode, additive, mirror);
  --watching_clipped;
}

void draw_graphic_with_effects(const kit::picture* pict, const short_rect& src, const short_rect& dest,
                               const short_rect& clip, int16_t mode, int16_t additive, int16_t mirror,
                               int16_t effects) {
  // Alpha and tint are saved so that the effects' changes do not outlive the call; rotation is
  // left untouched.
  const float saved_alpha = draw_alpha;
  const float saved_tint[3] = {draw_tint[0], draw_tint[1], draw_tint[2]};
  auto scale_tint = [](float f) {
    for (float& t : draw_tint) t *= f;
  };

  // Any glow and the darker flag each dim the base pass by 0.85, so both together give 0.7225.
  const int16_t glow = effect_red_glow | effect_green_glow | effect_blue_glow;
  if (effects & glow) scale_tint(0.85f);
  if (effects & effect_darker) scale_tint(0.85f);
  if (effects & effect_translucent) draw_alpha *= 0.9f;

  draw_graphic_clipped(pict, src, dest, clip, mode, additive, mirror);

  // Bright adds a second, additive pass at 0.8 of the current tint. Any glow pass after it starts
  // from that lowered tint.
  if (effects & effect_bright) {
    scale_tint(0.8f);
    draw_graphic_clipped(pict, src, dest, clip, mode, 1, mirror);
  }
  // Each glow keeps its own channel at 0.3 of its tint and zeroes the other two.
  if (effects & effect_red_glow) {
    draw_tint[0] *= 0.3f;
    draw_tint[1] = draw_tint[2] = 0.0f;
  }
  if (effects & effect_green_glow) {
    draw_tint[1] *= 0.3f;
    draw_tint[0] = draw_tint[2] = 0.0f;
  }
  if (effects & effect_blue_glow) {
    draw_tint[2] *= 0.3f;
    draw_tint[0] = draw_tint[1] = 0.0f;
  }
  // ui_pulse/256 scales alpha, so a pulse of 128 halves it.
  if (effects & effect_pulse) draw_alpha *= static_cast<float>(ui_pulse) / 256.0f;
  // A glow or a pulse adds one more additive pass over the base.
  if (effects & (glow | effect_pulse)) draw_graphic_clipped(pict, src, dest, clip, mode, 1, mirror);

  draw_alpha = saved_alpha;
  for (int i = 0; i < 3; ++i) draw_tint[i] = saved_tint[i];
}

void draw_graphic_with_effects_in_window(const short_rect& window, const kit::picture* pict, const short_rect& src,
                                         const short_rect& dest, int16_t mode, int16_t additive, int16_t mirror,
                                         int16_t effects) {
  draw_graphic_with_effects(pict, src, moved(dest, window), window_rect, mode, additive, mirror, effects);
}

void fill_rect_with_graphic(const kit::picture* pict, const short_rect& src, const short_rect& dest, int16_t mode) {
  // Tiles src over dest and clips to dest itself.
  fill_rect_with_graphic_clipped(pict, src, dest, dest, mode);
}

void fill_rect_with_graphic_clipped(const kit::picture* pict, const short_rect& src, const short_rect& dest,
                                    const short_rect& clip, int16_t mode) {
  const int32_t w = rect_width(src), h = rect_height(src);
  if (pict == nullptr || w < 1 || h < 1 || rect_is_empty(dest)) return;
  // Tiles run from dest's top-left corner, and the last column and row are cut where dest ends.
  // For example, a 70-wide dest with a 32-wide source gives 3 columns, the last one 6 wide.
  const int32_t columns = (rect_width(dest) + w - 1) / w;
  const int32_t rows = (rect_height(dest) + h - 1) / h;
  // Tiles wholly outside the clip rectangle draw nothing; skip them without visiting each, so
  // a tiny source over a large box costs only what is seen.
  const short_rect seen = rect_intersection(dest, clip);
  if (rect_is_empty(seen)) return;
  // Only the tile indices that cover the seen part are visited. With w 32 and seen.left 40 past
  // dest.left, column 1 is the first drawn.
  const int32_t first_column = (seen.left - dest.left) / w;
  const int32_t last_column = std::min(columns - 1, (seen.right - 1 - dest.left) / w);
  const int32_t first_row = (seen.top - dest.top) / h;
  const int32_t last_row = std::min(rows - 1, (seen.bottom - 1 - dest.top) / h);
  for (int32_t i = first_column; i <= last_column; ++i) {
    for (int32_t j = first_row; j <= last_row; ++j) {
      short_rect tile;
      set_rect(tile, to16(dest.left + i * w), to16(dest.top + j * h), to16(dest.left + (i + 1) * w),
               to16(dest.top + (j + 1) * h));
      tile = rect_intersection(tile, dest);
      short_rect part;
      // Each tile takes the top-left part of src at its own size, so a cut tile shows the start of
      // the pattern.
      set_rect(part, src.left, src.top, to16(src.left + rect_width(tile)), to16(src.top + rect_height(tile)));
      draw_graphic_clipped(pict, part, tile, clip, mode, 0, 0);
    }
  }
}

void draw_pict_at(int16_t n, int16_t x, int16_t y, int16_t mode, float alpha) {
  // Loads only when the number changes, freeing the previous picture first. If the load leaves the
  // slot empty, asking again for the same number draws nothing without reloading.
  if (n != held_number) {
    free_pict(held_picture);
    held_number = n;
    load_pict(held_picture, n);
  }
  if (!held_picture) return;
  const short_rect src = get_pict_rect(held_picture.get());
  short_rect dest = src;
  offset_rect(dest, x, y);
  // Alpha is set for this draw and left at 1 afterwards, whatever it was before.
  set_draw_alpha(alpha);
  draw_graphic(held_picture.get(), src, dest, mode, 0, 0);
  set_draw_alpha(1.0f);
}

void free_held_pict() {
  free_pict(held_picture);
  held_number = -1;
}

void draw_border_box(const short_rect& window, const short_rect& r, float alpha, int16_t fill_kind, int16_t red_tint) {
  // Fill kind 1 darkens the inside at 0.3 and any higher kind at 0.75. The inside is r inset by 4,
  // while the frame lies on r grown by 6.
  if (fill_kind > 0) {
    short_rect inner = r;
    inset_rect(inner, 4, 4);
    fill_rect_in_window(window, inner, 0, 0, 0, fill_kind == 1 ? 0.3f : 0.75f);
  }
  short_rect box = r;
  inset_rect(box, -6, -6);
  set_draw_alpha(alpha);
  // This tint takes effect only when red_tint > 0: green and blue are lowered by 12 in combat and
  // by 4 otherwise.
  const int16_t tint = is_combat() ? -12 : -4;
  const kit::picture* art = interface_picture(133);

  constexpr int32_t corner = 28, edge = 16, piece = 68;
  auto draw = [&](int16_t sx, int16_t sy, int32_t x, int32_t y, int32_t w, int32_t h) {
    border_piece(window, art, sx, sy, x, y, w, h, red_tint, tint);
  };
  draw(339, 1, box.left, box.top, corner, corner);
  draw(339, 100, box.left, box.bottom - corner, corner, corner);
  draw(437, 1, box.right - corner, box.top, corner, corner);
  draw(437, 100, box.right - corner, box.bottom - corner, corner, corner);

  // Edges in pieces of at most 68 pixels; the last piece is cut where the span ends.
  const int32_t v_start = box.top + corner, v_end = box.bottom - corner;
  // For example, a box 200 tall leaves 144 between its corners: 144/68 + 1 = 3 pieces of 68, 68
  // and 8. When the span is an exact multiple, the last piece is 0 long and border_piece skips it.
  const int32_t v_count = (v_end - v_start) / piece + 1;
  for (int32_t k = 0; k < v_count; ++k) {
    const int32_t y = v_start + k * piece;
    const int32_t h = std::min(piece, v_end - y);
    draw(339, 30, box.left, y, edge, h);
    draw(449, 30, box.right - edge, y, edge, h);
  }
  const int32_t h_start = box.left + corner, h_end = box.right - corner;
  const int32_t h_count = (h_end - h_start) / piece + 1;
  for (int32_t k = 0; k < h_count; ++k) {
    const int32_t x = h_start + k * piece;
    const int32_t w = std::min(piece, h_end - x);
    draw(368, 1, x, box.top, w, edge);
    draw(368, 112, x, box.bottom - edge, w, edge);
  }
  // Also clears the alpha set above and any red tint set by the pieces.
  reset_draw_state();
}

void frame_rect_with_border(const short_rect& window, const short_rect& r, float alpha) {
  // Pulls r in by 3 and draws a red-tinted border with no fill.
  short_rect inner = r;
  inset_rect(inner, 3, 3);
  draw_border_box(window, inner, alpha, 0, 1);
}

// Resets the draw state, the clipping switch and the held picture. The blank picture and both
// watchers are kept.
void construct_draw_tables() {
  reset_draw_state();
  draw_unclipped = 0;
  free_held_pict();
}
