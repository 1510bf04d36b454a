#pragma once
// Kit-internal: drawing straight onto a 32-bit frame, for the 2D back end, which composes its
// frames itself and leaves the rest to SDL's software renderer: copies of sprite pieces, and
// filled rectangles. A sheet of sprites is mostly texels of no opacity at all, which SDL's
// blending blitter still visits one at a time, testing each. Here each row of a sheet is
// described once as its runs of texels that show, the fully opaque ones apart, so that a copy
// visits only the texels that change the frame and copies opaque runs whole. The blending is
// SDL's own to the bit (its per-pixel alpha blitter for a normal copy, its general blitter for an
// additive one), so a piece looks the same whichever way it was copied. Filled rectangles blend
// as SDL's rectangle filler does, without its general per-pixel path.
//
// Texels and frame pixels are 32-bit words: a texel 0xAARRGGBB, a frame pixel 0x..RRGGBB whose
// top byte nothing shows (SDL's XRGB8888 order, the 2D back end's frame); a copy leaves that
// byte as it was.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit::detail {

struct texel_run {
  uint16_t start;        // the run's first texel in its row
  uint16_t length : 15;  // at least 1
  uint16_t opaque : 1;   // every texel's alpha is full; otherwise none is full and none is 0
};

// Every row's runs of a sheet, in order along the row.
struct texel_runs {
  std::vector<uint32_t> row_first;  // a row's first run in `runs`; one entry more than rows
  std::vector<texel_run> runs;
};

// A run's start is 16 bits: wider sheets are not described.
constexpr int widest_described_sheet = 32767;

// Describes a `width` x `height` sheet whose rows lie `pitch` texels apart.
texel_runs describe_texels(const uint32_t* argb, int width, int height, size_t pitch);

struct pixel_rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct frame_pixels {
  uint32_t* pixels = nullptr;
  size_t pitch = 0;  // in pixels
  int width = 0, height = 0;
};

enum class run_blend : uint8_t { normal, additive };

// Copies `piece` of the described sheet (which must lie inside it) with its top-left texel on
// frame pixel (`x`, `y`), changing only pixels inside `clip` and the frame.
void copy_runs(const texel_runs& runs, const uint32_t* sheet, size_t sheet_pitch, const pixel_rect& piece, int x, int y,
               const pixel_rect& clip, run_blend blend, frame_pixels& frame);

// Fills `rect` (clipped to `clip` and the frame) with the colour at `alpha`, blended as SDL's
// renderer blends a filled rectangle: normal, the colour scaled by alpha over the pixel scaled
// by its complement; additive, the scaled colour added and held at 255. Each in 255ths,
// rounded down.
void fill_frame(const pixel_rect& rect, const pixel_rect& clip, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                run_blend blend, frame_pixels& frame);

}  // namespace kit::detail
