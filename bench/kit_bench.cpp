// Frames per second of a screenful of sprites on each drawing back end: 2000 blits of 64 x 64
// cells from one sheet into a 1280 x 800 window, cleared and shown every frame. Without a
// display the window opens under SDL's offscreen driver (Mesa's software OpenGL for kind 2).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/picture.h"
#include "kit/window.h"

namespace {

constexpr int screen_width = 1280, screen_height = 800;
constexpr int sprites_per_frame = 2000;
constexpr int sheet_side = 256, cell_side = 64;

// A sheet of 16 cells: a lit disc on a white (keyed) ground, each cell its own colour, with a
// soft alpha rim so that every blit blends.
std::vector<uint32_t> sprite_sheet() {
  std::vector<uint32_t> pixels(static_cast<size_t>(sheet_side) * sheet_side);
  for (int y = 0; y < sheet_side; ++y)
    for (int x = 0; x < sheet_side; ++x) {
      int cell = (y / cell_side) * 4 + x / cell_side;
      int dx = x % cell_side - 32, dy = y % cell_side - 32;
      int d2 = dx * dx + dy * dy;
      uint8_t r = 255, g = 255, b = 255, a = 255;
      if (d2 < 30 * 30) {
        r = static_cast<uint8_t>(40 + cell * 13);
        g = static_cast<uint8_t>(200 - cell * 9);
        b = static_cast<uint8_t>(90 + (cell * 37) % 120);
        a = d2 > 26 * 26 ? 128 : 255;
      }
      pixels[static_cast<size_t>(y) * sheet_side + x] = static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 |
                                                        static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a) << 24;
    }
  return pixels;
}

struct placement {
  float x, y;
  int cell;
};

// The same spread every run: a small linear congruential walk over the screen.
std::vector<placement> placements() {
  std::vector<placement> result;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < sprites_per_frame; ++i) {
    float x = static_cast<float>(next() % (screen_width - cell_side));
    float y = static_cast<float>(next() % (screen_height - cell_side));
    result.push_back({x, y, static_cast<int>(next() % 16)});
  }
  return result;
}

// Arguments: renderer kind, then 0 for plain blits or 1 for tinted ones (a brightening
// multiplier, which the 2D renderer draws in two passes).
void sprite_frames(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int kind = static_cast<int>(state.range(0));
  const bool tinted = state.range(1) != 0;
  kit::window window(kind);
  if (!window.create(screen_width, screen_height, 32, true, "sprite benchmark")) {
    state.SkipWithError(window.last_error().c_str());
    return;
  }
  kit::picture sheet;
  sheet.set_colour_key(true);
  std::vector<uint32_t> pixels = sprite_sheet();
  if (!sheet.load_pixels(pixels.data(), sheet_side, sheet_side)) {
    state.SkipWithError(sheet.last_error().c_str());
    return;
  }
  const std::vector<placement> spots = placements();
  kit::picture::set_colour(tinted ? 1.3f : 1.0f, 1.0f, tinted ? 0.8f : 1.0f, 1.0f);
  uint8_t sync[4];
  for (auto _ : state) {
    window.set_view(0, 0, 0, 1, true);
    for (const placement& p : spots) {
      float sx = static_cast<float>(p.cell % 4 * cell_side);
      float sy = static_cast<float>(p.cell / 4 * cell_side);
      if (tinted)
        sheet.blit_coloured(sx, sy, sx + cell_side, sy + cell_side, p.x, p.y);
      else
        sheet.blit(sx, sy, sx + cell_side, sy + cell_side, p.x, p.y);
    }
    window.flip();
    // Reading a pixel waits until the frame is really drawn, so queued work is counted.
    window.read_pixels(0, 0, 1, 1, sync);
  }
  kit::picture::set_colour(1, 1, 1, 1);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(kind == kit::renderer_opengl ? "OpenGL" : "2D renderer");
}

BENCHMARK(sprite_frames)
    ->ArgNames({"kind", "tinted"})
    ->Args({kit::renderer_opengl, 0})
    ->Args({kit::renderer_2d, 0})
    ->Args({kit::renderer_opengl, 1})
    ->Args({kit::renderer_2d, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
