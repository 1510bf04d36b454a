#include "kit/image_bmp.h"

#include <SDL.h>

#include <cstring>
#include <utility>
#include <vector>

namespace kit::detail {

bool decode_bmp_through_sdl(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* loaded = source != nullptr ? SDL_LoadBMP_RW(source, 1) : nullptr;
  if (loaded == nullptr) {
    error = std::string("BMP: ") + SDL_GetError();
    return false;
  }
  // RGBA32 is the byte order R, G, B, A whatever the machine's endianness. Straight into the
  // image where SDL can (every format but a palette): no third copy of a large sheet while it
  // loads.
  if (loaded->format->palette == nullptr) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(loaded->w) * 4 * static_cast<std::size_t>(loaded->h));
    const bool converted = SDL_ConvertPixels(loaded->w, loaded->h, loaded->format->format, loaded->pixels,
                                             loaded->pitch, SDL_PIXELFORMAT_RGBA32, pixels.data(), loaded->w * 4) == 0;
    if (converted) {
      out.width = loaded->w;
      out.height = loaded->h;
      out.pixels = std::move(pixels);
    }
    SDL_FreeSurface(loaded);
    if (!converted) error = std::string("BMP: ") + SDL_GetError();
    return converted;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) {
    error = std::string("BMP: ") + SDL_GetError();
    return false;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  std::size_t row_bytes = static_cast<std::size_t>(rgba->w) * 4;
  out.pixels.resize(row_bytes * static_cast<std::size_t>(rgba->h));
  const auto* rows = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(out.pixels.data() + row_bytes * static_cast<std::size_t>(y),
                rows + static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y), row_bytes);
  }
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace kit::detail
