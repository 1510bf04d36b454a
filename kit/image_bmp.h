#pragma once
// Kit-internal: the BMP kinds the kit does not read itself (palettes, 16 and 32 bits, the
// run-length and bit-field kinds) go to SDL's loader. The game's programs have it; the data
// tools, which link no SDL (kit/headless.cpp), refuse those files with a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/image.h"

namespace kit::detail {

// Decodes a whole BMP file already in memory whose header sizes have been checked. On failure
// answers false, leaves `out` empty and puts a one-line reason starting "BMP: " in `error`.
bool decode_bmp_through_sdl(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error);

}  // namespace kit::detail
