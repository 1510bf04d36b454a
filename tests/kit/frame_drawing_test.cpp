// Copies of sprite pieces by their runs of showing texels, against SDL's own blit of the same
// piece onto the same frame, and filled rectangles against SDL's renderer filling the same: the
// 2D back end draws its plain copies and fills this way, and its pictures must be SDL's to the
// bit.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "kit/frame_drawing.h"

namespace {

using kit::detail::copy_runs;
using kit::detail::describe_texels;
using kit::detail::fill_frame;
using kit::detail::frame_pixels;
using kit::detail::pixel_rect;
using kit::detail::run_blend;
using kit::detail::texel_run;
using kit::detail::texel_runs;

// Every alpha from 0 to 255 across the sheet, with rows that start and end clear, runs of
// full opacity beside translucent ones and colours that vary with both.
constexpr int sheet_w = 64, sheet_h = 20;
// Alpha depends on y % 5, and colour on both x and y. For example, (10, 1) gives alpha (40 + 1) &
// 0xFF = 41, and (2, 1) gives r 85, g 80, b 249. A texel read from the wrong place therefore
// changes the result.
uint32_t sheet_texel(int x, int y) {
  uint32_t alpha;
  if (y % 5 == 0)
    alpha = 0;  // a clear row
  else if (y % 5 == 1)
    alpha = (x * 4 + y) & 0xFF;  // every alpha across two rows
  else if (y % 5 == 2)
    alpha = (x / 8) % 2 == 0 ? 255 : 0;  // opaque runs between gaps
  else if (y % 5 == 3)
    alpha = x < 10 || x >= 54 ? 0 : (x % 3 == 0 ? 255 : 128);
  else
    alpha = (x * 4 + 2) & 0xFF;
  const uint32_t r = (x * 37 + y * 11) & 0xFF, g = (x * 5 + y * 70) & 0xFF, b = (255 - x * 3) & 0xFF;
  return alpha << 24 | r << 16 | g << 8 | b;
}

// The top byte 0x5A sits in the frame format's unused byte, and the copy test checks that it is
// left as it was.
constexpr int frame_w = 80, frame_h = 40;
uint32_t frame_pixel(int x, int y) {
  return 0x5A000000u | static_cast<uint32_t>((x * 3) & 0xFF) << 16 | static_cast<uint32_t>((y * 6 + x) & 0xFF) << 8 |
         static_cast<uint32_t>((x * y) & 0xFF);
}

// Each case builds its own pair of surfaces, so SDL's frame and ours start from identical pixels
// and each case sees only its own drawing. The destructor frees both surfaces.
struct surfaces {
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, sheet_w, sheet_h, 32, SDL_PIXELFORMAT_ARGB8888);
  // RGB888 gives 32-bit pixels whose top byte SDL neither shows nor blends.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, frame_w, frame_h, 32, SDL_PIXELFORMAT_RGB888);
  surfaces() {
    for (int y = 0; y < sheet_h; ++y)
      for (int x = 0; x < sheet_w; ++x) texel(sheet, x, y) = sheet_texel(x, y);
    for (int y = 0; y < frame_h; ++y)
      for (int x = 0; x < frame_w; ++x) texel(frame, x, y) = frame_pixel(x, y);
  }
  ~surfaces() {
    SDL_FreeSurface(sheet);
    SDL_FreeSurface(frame);
  }
  // A row is found by its pitch in bytes, which may exceed width * 4, and then indexed as 32-bit
  // texels.
  static uint32_t& texel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x];
  }
};

// Texels with alpha 0 form no run, whatever their colour, and a run breaks wherever opacity
// changes. For example, alphas 0x01 and 0xFE make one translucent run of 2, and 0x80 after an
// opaque texel starts a run of its own.
TEST(TexelRuns, DescribeEachRowsShowingTexelsWithTheOpaqueOnesApart) {
  // One row: clear, two translucent, three opaque, clear, one opaque, one translucent.
  const uint32_t row[9] = {0x00FFFFFF, 0x01000000, 0xFE000000, 0xFF000000, 0xFF123456,
                           0xFF000000, 0x00000000, 0xFF000000, 0x80000000};
  // The arguments are pixels, width, height and stride in texels; here one row of 9.
  const texel_runs runs = describe_texels(row, 9, 1, 9);
  ASSERT_EQ(runs.row_first, (std::vector<uint32_t>{0, 4}));
  const int want[4][3] = {{1, 2, 0}, {3, 3, 1}, {7, 1, 1}, {8, 1, 0}};  // start, length, opaque
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(runs.runs[i].start, want[i][0]) << i;
    EXPECT_EQ(runs.runs[i].length, want[i][1]) << i;
    EXPECT_EQ(runs.runs[i].opaque, want[i][2]) << i;
  }
  // A wholly clear sheet has rows and no runs; a sheet too wide has nothing.
  const std::vector<uint32_t> clear(6, 0);
  // row_first has one entry per row plus one closing entry, each giving the index of that row's
  // first run. With no runs, every entry is 0.
  EXPECT_EQ(describe_texels(clear.data(), 3, 2, 3).row_first, (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_TRUE(describe_texels(clear.data(), kit::detail::widest_described_sheet + 1, 0, 0).row_first.empty());
}

TEST(TexelRuns, CopiesGiveSdlsOwnBlitsPixels) {
  struct copy_case {
    const char* what;
    pixel_rect piece;
    int x, y;
    // Each case is copied with SDL's blit and with copy_runs, and every frame pixel is compared.
    pixel_rect clip;  // w 0: the whole frame
    run_blend blend;
  };
  const pixel_rect whole_sheet{0, 0, sheet_w, sheet_h};
  const copy_case cases[] = {
      {"the whole sheet inside", whole_sheet, 8, 10, {}, run_blend::normal},
      {"added inside", whole_sheet, 8, 10, {}, run_blend::additive},
      {"a piece starting inside runs", {13, 3, 30, 14}, 2, 1, {}, run_blend::normal},
      {"past the top left", whole_sheet, -21, -7, {}, run_blend::normal},
      {"past the bottom right", whole_sheet, 50, 30, {}, run_blend::additive},
      {"clipped to a strip", whole_sheet, 4, 4, {20, 0, 9, frame_h}, run_blend::normal},
      {"clipped added", {5, 1, 40, 18}, 10, 12, {0, 15, frame_w, 6}, run_blend::additive},
      {"wholly outside", whole_sheet, 90, 5, {}, run_blend::normal},
      {"outside the clip", whole_sheet, 0, 0, {70, 30, 5, 5}, run_blend::normal},
  };
  for (const copy_case& c : cases) {
    surfaces sdl, ours;
    const pixel_rect clip = c.clip.w == 0 ? pixel_rect{0, 0, frame_w, frame_h} : c.clip;
    // Normal maps to SDL's alpha blend, and additive maps to SDL_BLENDMODE_ADD.
    SDL_SetSurfaceBlendMode(sdl.sheet, c.blend == run_blend::additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_Rect sdl_clip{clip.x, clip.y, clip.w, clip.h}, from{c.piece.x, c.piece.y, c.piece.w, c.piece.h},
        to{c.x, c.y, 0, 0};
    SDL_SetClipRect(sdl.frame, &sdl_clip);
    ASSERT_EQ(SDL_BlitSurface(sdl.sheet, &from, sdl.frame, &to), 0) << SDL_GetError();

    // Dividing the pitch by 4 turns the stride from bytes into 32-bit texels.
    const texel_runs runs = describe_texels(static_cast<const uint32_t*>(ours.sheet->pixels), sheet_w, sheet_h,
                                            static_cast<size_t>(ours.sheet->pitch / 4));
    frame_pixels frame{static_cast<uint32_t*>(ours.frame->pixels), static_cast<size_t>(ours.frame->pitch / 4), frame_w,
                       frame_h};
    // The runs only say where texels show, so copy_runs also takes the sheet's pixels and stride
    // to read their colours.
    copy_runs(runs, static_cast<const uint32_t*>(ours.sheet->pixels), static_cast<size_t>(ours.sheet->pitch / 4),
              c.piece, c.x, c.y, clip, c.blend, frame);

    int wrong = 0;
    for (int y = 0; y < frame_h; ++y)
      for (int x = 0; x < frame_w; ++x) {
        // SDL's frame is compared without its unused top byte, which is checked separately against
        // the untouched frame.
        const uint32_t want = surfaces::texel(sdl.frame, x, y) & 0xFFFFFF;
        const uint32_t got = surfaces::texel(ours.frame, x, y);
        // The byte no frame shows is left as it was.
        const bool ok = (got & 0xFFFFFF) == want && (got >> 24) == (frame_pixel(x, y) >> 24);
        // Every mismatch is counted, but only the first three are reported, so a broken case does
        // not flood the log.
        if (!ok && ++wrong <= 3)
          ADD_FAILURE() << c.what << " at " << x << ", " << y << ": got " << std::hex << got << ", SDL gives " << want;
      }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

TEST(FrameFills, GiveSdlsRenderersPixels) {
  struct fill_case {
    pixel_rect rect, clip;  // clip w 0: the whole frame
    uint8_t alpha;
    run_blend blend;
  };
  // The cases include alpha 0 and 1, rectangles past every edge, and rectangles cut by a clip.
  const fill_case cases[] = {
      {{5, 5, 30, 20}, {}, 128, run_blend::normal},
      {{5, 5, 30, 20}, {}, 77, run_blend::additive},
      {{-10, -3, 200, 100}, {}, 255, run_blend::normal},
      {{-10, -3, 200, 100}, {}, 255, run_blend::additive},
      {{0, 0, frame_w, frame_h}, {}, 1, run_blend::normal},
      {{0, 0, frame_w, frame_h}, {}, 0, run_blend::normal},
      {{10, 2, 50, 30}, {20, 0, 9, frame_h}, 200, run_blend::normal},
      {{70, 30, 20, 20}, {0, 0, 72, 33}, 254, run_blend::additive},
  };
  for (const fill_case& c : cases) {
    surfaces sdl, ours;
    const pixel_rect clip = c.clip.w == 0 ? pixel_rect{0, 0, frame_w, frame_h} : c.clip;
    const uint8_t r = 201, g = 17, b = 140;
    // The software renderer draws straight into sdl.frame, so its fill lands on the same kind of
    // surface ours does.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl.frame);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const SDL_Rect sdl_clip{clip.x, clip.y, clip.w, clip.h}, to{c.rect.x, c.rect.y, c.rect.w, c.rect.h};
    SDL_RenderSetClipRect(renderer, &sdl_clip);
    SDL_SetRenderDrawBlendMode(renderer, c.blend == run_blend::additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, r, g, b, c.alpha);
    SDL_RenderFillRect(renderer, &to);
    // Flushing before destroying the renderer makes sure a batched fill has reached the surface.
    SDL_RenderFlush(renderer);
    SDL_DestroyRenderer(renderer);

    frame_pixels frame{static_cast<uint32_t*>(ours.frame->pixels), static_cast<size_t>(ours.frame->pitch / 4), frame_w,
                       frame_h};
    // Colour and alpha are passed separately, as the renderer's draw colour was.
    fill_frame(c.rect, clip, r, g, b, c.alpha, c.blend, frame);
    int wrong = 0;
    for (int y = 0; y < frame_h; ++y)
      for (int x = 0; x < frame_w; ++x) {
        const uint32_t want = surfaces::texel(sdl.frame, x, y) & 0xFFFFFF;
        // Both sides are masked here, so fills, unlike copies, are not checked for keeping the top
        // byte.
        const uint32_t got = surfaces::texel(ours.frame, x, y) & 0xFFFFFF;
        if (got != want && ++wrong <= 3)
          ADD_FAILURE() << "alpha " << int(c.alpha) << " at " << x << ", " << y << ": got " << std::hex << got
                        << ", SDL gives " << want;
      }
    EXPECT_EQ(wrong, 0) << "alpha " << int(c.alpha);
  }
}

}  // namespace
