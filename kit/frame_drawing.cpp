#include "kit/frame_drawing.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit::detail {
namespace {

constexpr uint32_t colour_bits = 0x00FFFFFFu;

// SDL's per-pixel alpha blend of a texel of alpha 1..254 over a pixel: each colour channel
// s * a / 256 + d * (255 - a) / 256, each part rounded down. Red and blue are worked side by
// side in one word and green alone; no part passes its lane, and their sum never passes 255.
inline uint32_t blend_normal(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24, rest = 255 - a;
  const uint32_t red_blue =
      (((s & 0x00FF00FFu) * a) >> 8 & 0x00FF00FFu) + (((d & 0x00FF00FFu) * rest) >> 8 & 0x00FF00FFu);
  const uint32_t green = (((s & 0x0000FF00u) * a) >> 8 & 0x0000FF00u) + (((d & 0x0000FF00u) * rest) >> 8 & 0x0000FF00u);
  return (d & ~colour_bits) | red_blue | green;
}

// SDL's additive blend: the texel's colour scaled by its alpha (exactly, in 255ths) when the
// alpha is not full, added to the pixel's and held at 255.
inline uint32_t add_channel(uint32_t s, uint32_t d, uint32_t a, int shift) {
  uint32_t c = s >> shift & 0xFF;
  if (a < 255) c = c * a / 255;
  return std::min<uint32_t>(255, c + (d >> shift & 0xFF)) << shift;
}

inline uint32_t blend_additive(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  return (d & ~colour_bits) | add_channel(s, d, a, 16) | add_channel(s, d, a, 8) | add_channel(s, d, a, 0);
}

// The frame pixels of a `w` x `h` rectangle at (x, y) inside `clip` and the frame: left, top,
// right and bottom, the last two outside. Empty when left >= right or top >= bottom.
struct area {
  int64_t left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};
area visible_area(int x, int y, int w, int h, const pixel_rect& clip, const frame_pixels& frame) {
  return area{std::max<int64_t>({x, clip.x, 0}), std::max<int64_t>({y, clip.y, 0}),
              std::min<int64_t>({int64_t{x} + w, int64_t{clip.x} + clip.w, frame.width}),
              std::min<int64_t>({int64_t{y} + h, int64_t{clip.y} + clip.h, frame.height})};
}

#if defined(__SSE2__)
// Four pixels at a time, each channel in a 16-bit lane: the same products, shifts and sums as
// the single-pixel forms above, so the same results.
inline __m128i each_alpha(__m128i s, bool high_pair) {
  __m128i a = _mm_srli_epi32(s, 24);
  a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
  return high_pair ? _mm_unpackhi_epi32(a, a) : _mm_unpacklo_epi32(a, a);
}

inline __m128i blend_normal_pair(__m128i s, __m128i d, __m128i a) {
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8), _mm_srli_epi16(_mm_mullo_epi16(d, rest), 8));
}

// c * a / 255 exactly, as (x + 1 + x / 256) / 256 with x = c * a.
inline __m128i scale_pair(__m128i s, __m128i a) {
  const __m128i x = _mm_mullo_epi16(s, a);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
#endif

void copy_span(const uint32_t* from, uint32_t* to, int count, bool opaque, run_blend blend) {
  int i = 0;
  if (blend == run_blend::normal && opaque) {
    for (; i < count; ++i) to[i] = (from[i] & colour_bits) | (to[i] & ~colour_bits);
    return;
  }
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(static_cast<int>(colour_bits));
  for (; i + 4 <= count; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
    __m128i out;
    if (blend == run_blend::normal) {
      out = _mm_packus_epi16(
          blend_normal_pair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), each_alpha(s, false)),
          blend_normal_pair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), each_alpha(s, true)));
    } else {
      __m128i add = s;
      if (!opaque)
        add = _mm_packus_epi16(scale_pair(_mm_unpacklo_epi8(s, zero), each_alpha(s, false)),
                               scale_pair(_mm_unpackhi_epi8(s, zero), each_alpha(s, true)));
      out = _mm_adds_epu8(d, _mm_and_si128(add, colour));
    }
    out = _mm_or_si128(_mm_and_si128(out, colour), _mm_andnot_si128(colour, d));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
  }
#endif
  if (blend == run_blend::normal)
    for (; i < count; ++i) to[i] = blend_normal(from[i], to[i]);
  else
    for (; i < count; ++i) to[i] = blend_additive(from[i], to[i]);
}

}  // namespace

texel_runs describe_texels(const uint32_t* argb, int width, int height, size_t pitch) {
  texel_runs out;
  if (width <= 0 || height <= 0 || width > widest_described_sheet) return out;
  out.row_first.reserve(static_cast<size_t>(height) + 1);
  for (int y = 0; y < height; ++y) {
    out.row_first.push_back(static_cast<uint32_t>(out.runs.size()));
    const uint32_t* row = argb + static_cast<size_t>(y) * pitch;
    int x = 0;
    while (x < width) {
      const uint32_t alpha = row[x] >> 24;
      if (alpha == 0) {
        ++x;
        continue;
      }
      const bool opaque = alpha == 255;
      int end = x + 1;
      while (end < width) {
        const uint32_t next = row[end] >> 24;
        if (next == 0 || (next == 255) != opaque) break;
        ++end;
      }
      texel_run run{};
      run.start = static_cast<uint16_t>(x);
      run.length = static_cast<uint16_t>(end - x) & 0x7FFF;
      run.opaque = opaque ? 1 : 0;
      out.runs.push_back(run);
      x = end;
    }
  }
  out.row_first.push_back(static_cast<uint32_t>(out.runs.size()));
  out.runs.shrink_to_fit();
  return out;
}

void copy_runs(const texel_runs& runs, const uint32_t* sheet, size_t sheet_pitch, const pixel_rect& piece, int x, int y,
               const pixel_rect& clip, run_blend blend, frame_pixels& frame) {
  // The frame pixels the piece reaches, and the texels they take.
  const area to = visible_area(x, y, piece.w, piece.h, clip, frame);
  if (to.empty()) return;
  const int64_t left = to.left, top = to.top, right = to.right, bottom = to.bottom;
  const int first_texel = piece.x + static_cast<int>(left - x);
  const int end_texel = piece.x + static_cast<int>(right - x);
  const size_t rows = runs.row_first.empty() ? 0 : runs.row_first.size() - 1;
  for (int64_t py = top; py < bottom; ++py) {
    const size_t row = static_cast<size_t>(piece.y + (py - y));
    if (row >= rows) return;
    const texel_run* run = runs.runs.data() + runs.row_first[row];
    const texel_run* const row_end = runs.runs.data() + runs.row_first[row + 1];
    // The first run ending past the piece's left edge.
    run = std::partition_point(run, row_end, [&](const texel_run& r) { return r.start + r.length <= first_texel; });
    const uint32_t* texels = sheet + row * sheet_pitch;
    uint32_t* pixels = frame.pixels + static_cast<size_t>(py) * frame.pitch;
    for (; run != row_end && run->start < end_texel; ++run) {
      const int from = std::max<int>(run->start, first_texel);
      const int to = std::min<int>(run->start + run->length, end_texel);
      copy_span(texels + from, pixels + (x + (from - piece.x)), to - from, run->opaque != 0, blend);
    }
  }
}

void fill_frame(const pixel_rect& rect, const pixel_rect& clip, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                run_blend blend, frame_pixels& frame) {
  const area to = visible_area(rect.x, rect.y, rect.w, rect.h, clip, frame);
  if (to.empty()) return;
  const uint32_t a = alpha, rest = 255 - a;
  const uint32_t r = red * a / 255, g = green * a / 255, b = blue * a / 255;
  const uint32_t colour = r << 16 | g << 8 | b;
  for (int64_t py = to.top; py < to.bottom; ++py) {
    uint32_t* pixels = frame.pixels + static_cast<size_t>(py) * frame.pitch;
    if (blend == run_blend::normal) {
      // The pixel's part, d * rest / 255 for each channel, with x / 255 taken as
      // (x + 1 + x / 256) / 256, exact for every x up to 255 * 255; red and blue side by side.
      for (int64_t px = to.left; px < to.right; ++px) {
        const uint32_t d = pixels[px];
        uint32_t red_blue = (d & 0x00FF00FFu) * rest;
        red_blue = (red_blue + 0x00010001u + (red_blue >> 8 & 0x00FF00FFu)) >> 8 & 0x00FF00FFu;
        uint32_t green_part = (d >> 8 & 0xFF) * rest;
        green_part = (green_part + 1 + (green_part >> 8)) >> 8;
        pixels[px] = (d & ~colour_bits) | (colour + red_blue + (green_part << 8));
      }
    } else {
      for (int64_t px = to.left; px < to.right; ++px) {
        const uint32_t d = pixels[px];
        pixels[px] = (d & ~colour_bits) | std::min<uint32_t>(255, r + (d >> 16 & 0xFF)) << 16 |
                     std::min<uint32_t>(255, g + (d >> 8 & 0xFF)) << 8 | std::min<uint32_t>(255, b + (d & 0xFF));
      }
    }
  }
}

}  // namespace kit::detail
