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
bool decode_image_memory(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error);

// What a picture file's first bytes tell without decoding it, read with the decoders' own
// guards: the pixel size of a BMP or PNG, or the reason the decoder would refuse the file on
// these bytes alone. A JPEG keeps its size further on: neither is known. `image_header_bytes`
// from the file's start suffice (fewer when the file is shorter).
inline constexpr std::size_t image_header_bytes = 32;
struct image_header {
  bool size_known = false;  // width and height hold the picture's size
  int width = 0;
  int height = 0;
  std::string refusal;  // not empty: the decoder refuses the file, for this reason
};
image_header read_image_header(const uint8_t* data, std::size_t size);

}  // namespace kit
