#pragma once
// The words a frame puts on the screen, read back from the glyphs the drawing code tells its
// piece watcher of (render/draw.h): each glyph's cell of the font sheet names its character.
#include <cstdint>

#include "world/geometry.h"

namespace test_support {

// The character a glyph's source rectangle in the font sheet stands for, and its font (0-4);
// '?' and font -1 for a rectangle that is no glyph's.
char glyph_char(const short_rect& source, int16_t& font);

}  // namespace test_support
