#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// A decoded image: 8-bit RGBA, rows from the top, no padding between rows.
struct image_rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

// Decodes a BMP, PNG or JPEG file, chosen by its contents (the extension is only a hint).
// On failure returns false, leaves `out` empty and puts a one-line reason in `error`.
bool decode_image_file(const std::string& path, image_rgba& out, std::string& error);

// The same for an image already in memory.
bool decode_image_memory(const uint8_t* data, std::size_t size, image_rgba& out,
                         std::string& error);

}  // namespace kit
