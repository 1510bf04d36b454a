// The sprite cache look-up every drawn sprite makes, on a full cache, and the recolouring of a
// large sheet at load.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/picture.h"
#include "render/sprite_cache.h"
#include "script/global_tables.h"

namespace {

// Slot i gets a 1x1 picture and the key template i/10, sheet i%10, so every key differs (slot 57:
// template 5, sheet 7). The timed look-up asks for the last slot's key, with sprite_count at the
// full size.
void BM_FindSpriteInFullCache(benchmark::State& state) {
  construct_global_tables();
  const uint32_t pixel = 0xff203040u;
  for (int i = 0; i < sprite_cache_size; ++i) {
    sprite_cache[i].picture = std::make_unique<kit::picture>();
    sprite_cache[i].picture->load_pixels(&pixel, 1, 1);
    sprite_cache[i].key.template_num = static_cast<int16_t>(i / 10);
    sprite_cache[i].key.sheet = static_cast<int16_t>(i % 10);
  }
  sprite_count = sprite_cache_size;
  graphic_spec last;
  last.template_num = (sprite_cache_size - 1) / 10;
  last.sheet = (sprite_cache_size - 1) % 10;
  for (auto _ : state) benchmark::DoNotOptimize(find_sprite(last));
  construct_global_tables();
}
BENCHMARK(BM_FindSpriteInFullCache);

void BM_RecolourSheet(benchmark::State& state) {
  std::vector<uint8_t> rgba(512 * 512 * 4);
  // Byte i holds the low eight bits of i*37, so neighbouring bytes differ: byte 7 holds 259 mod
  // 256, that is 3.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
  for (auto _ : state) {
    recolour_pixels(rgba.data(), 512 * 512, 0x7f7);
    benchmark::ClobberMemory();
  }
  // Counts pixels, so the report gives pixels per second.
  state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_RecolourSheet);

}  // namespace
