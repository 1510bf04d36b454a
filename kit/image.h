#pragma once
#include <cstddef>
#include <cstdio>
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

// What a picture file's header tells without decoding it, read with the decoders' own guards:
// the pixel size, or the reason the decoder would refuse the file. The header is also held to
// the file's length: a file too short for the pixels its header declares (a BMP whose pixel
// array runs past its end, a PNG or JPEG shorter than its compression could make so many
// pixels) is refused, so that no decoder reserves a picture for data that is not there. The
// decoders make this check first themselves.
struct image_header {
  bool size_known = false;  // width and height hold the picture's size
  int width = 0;
  int height = 0;
  std::string refusal;  // not empty: the decoder refuses the file, for this reason
};

// The header from the file's first `size` bytes, for a file of `file_size` bytes. The first
// `image_header_bytes` (or the whole of a shorter file) suffice for a BMP and a PNG; a JPEG
// keeps its size in a segment further on, and bytes short of it leave the size unknown.
inline constexpr std::size_t image_header_bytes = 34;
image_header read_image_header(const uint8_t* data, std::size_t size, uint64_t file_size);

// The same for an open file, read from its start: only the few bytes it needs, the first ones
// and for a JPEG each segment's marker up to the frame header (an unbuffered file reads no
// more than those). Anything but a plain file tells nothing.
image_header read_image_file_header(std::FILE* file);

}  // namespace kit
