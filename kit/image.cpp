#include "kit/image.h"

#include <png.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kit/folders.h"
#include "kit/image_bmp.h"
#include "kit/memory.h"

namespace kit {

namespace {

// Bounds on what a picture file may claim, so that a damaged header cannot make us reserve
// gigabytes before the decoder notices the data is missing. The game's sheets are far smaller.
constexpr uint32_t max_image_side = 16384;
constexpr uint64_t max_image_pixels = uint64_t{64} * 1024 * 1024;
constexpr std::int64_t max_image_file_bytes = std::int64_t{256} * 1024 * 1024;

const char* size_problem(uint64_t width, uint64_t height) {
  if (width == 0 || height == 0) return "the image has no pixels";
  if (width > max_image_side || height > max_image_side || width * height > max_image_pixels) {
    return "the image is too large";
  }
  return nullptr;
}

uint32_t read_le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The refusal of a file too short for the pixels its header declares.
std::string too_short_for(uint64_t width, uint64_t height) {
  return "the file is too short for its " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Whether the entropy-coded bytes of a Huffman-coded JPEG can hold `blocks` blocks. Each block
// of each component carries at least the code of its DC coefficient, and a Huffman code is one
// bit at the shortest: a file the encoder wrote whole holds at least one bit per block. (An
// arithmetic-coded file has no such floor: its coder spends a small fraction of a bit on a
// likely decision, so only the bounds on the size hold it.) A file below the floor lacks scans
// the decoder would fill with grey, after reserving the whole picture for them.
bool jpeg_blocks_fit(uint64_t blocks, uint64_t entropy_bytes) { return (blocks + 7) / 8 <= entropy_bytes; }

// ---- BMP: the usual kind read here, the rest through SDL's loader ------------------------------

// The common case, the game's own sheets: a whole, uncompressed 24-bit file with an info
// header of 40 bytes or more. Read straight into the RGBA pixels (opaque, as SDL's loader
// and conversion give them), without SDL's two intermediate surfaces: loading the interface
// art at start-up then touches a third of the fresh memory. False, with `out` untouched, for
// any other file, which SDL's loader takes.
bool decode_whole_bmp24(const uint8_t* data, std::size_t size, image_rgba& out) {
  if (size < 54) return false;
  const uint32_t pixel_offset = read_le32(data + 10);
  const uint32_t header_size = read_le32(data + 14);
  const int32_t width = static_cast<int32_t>(read_le32(data + 18));
  const int32_t height = static_cast<int32_t>(read_le32(data + 22));
  const uint16_t planes = read_le16(data + 26);
  const uint16_t bits = read_le16(data + 28);
  const uint32_t compression = read_le32(data + 30);
  if (header_size < 40 || planes != 1 || bits != 24 || compression != 0 || width <= 0 || height == 0 ||
      height == INT32_MIN)
    return false;
  const bool top_down = height < 0;
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(top_down ? -static_cast<int64_t>(height) : height);
  if (size_problem(w, h) != nullptr) return false;
  const std::size_t stride = (w * 3 + 3) & ~std::size_t{3};
  if (pixel_offset < 14 + header_size || pixel_offset > size || (size - pixel_offset) / stride < h) return false;
  out.width = width;
  out.height = static_cast<int>(h);
  out.pixels.resize(w * h * 4);
  for (std::size_t y = 0; y < h; ++y) {
    const uint8_t* from = data + pixel_offset + stride * (top_down ? y : h - 1 - y);
    uint8_t* to = out.pixels.data() + w * 4 * y;
    for (std::size_t x = 0; x < w; ++x, from += 3, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = 255;
    }
  }
  return true;
}

// The header has been held to the file's length already (decode_image_memory).
bool decode_bmp(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    error = "BMP: the image is too large";
    return false;
  }
  if (decode_whole_bmp24(data, size, out)) return true;
  return detail::decode_bmp_through_sdl(data, size, out, error);
}

// ---- PNG, through libpng ---------------------------------------------------------------------

// Everything the decoder touches after its setjmp lives here, outside the frame that jumps.
struct png_state {
  const uint8_t* data;
  std::size_t size;
  std::size_t pos;
  std::vector<png_bytep> rows;
  char message[200];
};

void png_read_memory(png_structp png, png_bytep into, png_size_t count) {
  auto* state = static_cast<png_state*>(png_get_io_ptr(png));
  if (count > state->size - state->pos) png_error(png, "the file ends before the image does");
  std::memcpy(into, state->data + state->pos, count);
  state->pos += count;
}

[[noreturn]] void png_fail(png_structp png, png_const_charp message) {
  auto* state = static_cast<png_state*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message);
  png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

// Reads the whole image as 8-bit RGBA, whatever its colour type, depth and interlacing.
void png_read_rgba(png_structp png, png_infop info, png_state* state, image_rgba* out) {
  png_set_read_fn(png, state, png_read_memory);
  png_set_user_limits(png, max_image_side, max_image_side);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (const char* problem = size_problem(width, height)) png_error(png, problem);
  int color_type = png_get_color_type(png, info);
  // Palette to RGB, grey below 8 bits to 8 bits, a transparency chunk to an alpha channel.
  png_set_expand(png);
  png_set_scale_16(png);
  if ((color_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((color_type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  std::size_t row_bytes = std::size_t{width} * 4;
  if (png_get_rowbytes(png, info) != row_bytes) png_error(png, "unexpected row layout");

  out->pixels.resize(row_bytes * height);
  state->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = out->pixels.data() + row_bytes * y;
  png_read_image(png, state->rows.data());
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
}

// The frame that holds the jump buffer: no locals, so nothing here can be clobbered.
bool png_guarded_read(png_structp png, png_infop info, png_state* state, image_rgba* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_rgba(png, info, state, out);
  return true;
}

bool decode_png(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  png_state state{data, size, 0, {}, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, png_fail, png_ignore_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info == nullptr) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
  } else {
    try {
      ok = png_guarded_read(png, info, &state, &out);
    } catch (const std::bad_alloc&) {
      std::snprintf(state.message, sizeof state.message, "out of memory");
    }
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (!ok) error = std::string("PNG: ") + state.message;
  return ok;
}

// ---- JPEG, through libjpeg ---------------------------------------------------------------------

struct jpeg_state {
  jpeg_error_mgr manager;  // first, so the library's error pointer is the state's address
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  const uint8_t* data;
  std::size_t size;
  bool all_rows_read;
  std::vector<uint8_t> row;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto* state = reinterpret_cast<jpeg_state*>(info->err);
  info->err->format_message(info, state->message);
  std::longjmp(state->jump, 1);
}

// Warnings are silent, except running out of data: the library would fill the rest of the
// picture with grey and call it a success, and a cut-short file must fail instead. Only a
// missing end marker after the last row is forgiven.
void jpeg_warning(j_common_ptr info, int level) {
  auto* state = reinterpret_cast<jpeg_state*>(info->err);
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF && !state->all_rows_read) {
    std::snprintf(state->message, sizeof state->message, "the file ends before the image does");
    std::longjmp(state->jump, 1);
  }
}

// A progressive file may hold any number of scans, each a pass over the whole picture; real
// encoders write about ten. A damaged or hostile file with thousands would take minutes.
constexpr int max_jpeg_scans = 500;

void jpeg_watch_scans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > max_jpeg_scans) {
    auto* state = reinterpret_cast<jpeg_state*>(info->err);
    std::snprintf(state->message, sizeof state->message, "too many scans");
    std::longjmp(state->jump, 1);
  }
}

void jpeg_read_rgba(jpeg_decompress_struct* info, jpeg_state* state, image_rgba* out) {
  jpeg_create_decompress(info);
  info->progress = &state->progress;
  jpeg_mem_src(info, state->data, static_cast<unsigned long>(state->size));
  jpeg_read_header(info, TRUE);
  if (const char* problem = size_problem(info->image_width, info->image_height)) {
    std::snprintf(state->message, sizeof state->message, "%s", problem);
    std::longjmp(state->jump, 1);
  }
  // The header reader has held the file's length to its frame header already; here the
  // decoder's own reading of it (the blocks each component has) is held to what follows the
  // first scan's header, for a file whose markers that reader could not follow.
  if (info->arith_code == 0) {
    uint64_t blocks = 0;
    for (int c = 0; c < info->num_components; ++c)
      blocks += uint64_t{info->comp_info[c].width_in_blocks} * info->comp_info[c].height_in_blocks;
    if (!jpeg_blocks_fit(blocks, info->src->bytes_in_buffer)) {
      std::snprintf(state->message, sizeof state->message, "%s",
                    too_short_for(info->image_width, info->image_height).c_str());
      std::longjmp(state->jump, 1);
    }
  }
  // CMYK pictures (as some print tools write them) are converted here; the library only
  // turns grey and YCbCr into RGB.
  bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(info);
  int channels = info->output_components;
  if (channels != (cmyk ? 4 : 3)) {
    std::snprintf(state->message, sizeof state->message, "unexpected colour layout");
    std::longjmp(state->jump, 1);
  }
  std::size_t width = info->output_width;
  std::size_t height = info->output_height;
  out->pixels.resize(width * height * 4);
  state->row.resize(width * static_cast<std::size_t>(channels));
  bool inverted = info->saw_Adobe_marker != 0;
  while (info->output_scanline < info->output_height) {
    std::size_t y = info->output_scanline;
    JSAMPROW row = state->row.data();
    if (jpeg_read_scanlines(info, &row, 1) != 1) {
      std::snprintf(state->message, sizeof state->message, "a row could not be read");
      std::longjmp(state->jump, 1);
    }
    uint8_t* to = out->pixels.data() + y * width * 4;
    const uint8_t* from = state->row.data();
    for (std::size_t x = 0; x < width; ++x, to += 4) {
      if (cmyk) {
        // Adobe's files store the inks inverted (0 = full ink).
        unsigned c = from[x * 4], m = from[x * 4 + 1], yl = from[x * 4 + 2], k = from[x * 4 + 3];
        if (!inverted) c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
        to[0] = static_cast<uint8_t>(c * k / 255);
        to[1] = static_cast<uint8_t>(m * k / 255);
        to[2] = static_cast<uint8_t>(yl * k / 255);
      } else {
        to[0] = from[x * 3];
        to[1] = from[x * 3 + 1];
        to[2] = from[x * 3 + 2];
      }
      to[3] = 0xFF;
    }
  }
  state->all_rows_read = true;
  jpeg_finish_decompress(info);
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
}

bool jpeg_guarded_read(jpeg_decompress_struct* info, jpeg_state* state, image_rgba* out) {
  if (setjmp(state->jump)) return false;
  jpeg_read_rgba(info, state, out);
  return true;
}

bool decode_jpeg(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  jpeg_state state{};
  state.data = data;
  state.size = size;
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&state.manager);
  state.manager.error_exit = jpeg_fail;
  state.manager.emit_message = jpeg_warning;
  state.manager.output_message = [](j_common_ptr) {};
  state.progress.progress_monitor = jpeg_watch_scans;
  bool ok = false;
  try {
    ok = jpeg_guarded_read(&info, &state, &out);
  } catch (const std::bad_alloc&) {
    std::snprintf(state.message, sizeof state.message, "out of memory");
  }
  jpeg_destroy_decompress(&info);
  if (!ok) error = std::string("JPEG: ") + state.message;
  return ok;
}

}  // namespace

namespace {

enum class image_kind { none, bmp, png, jpeg };

// The format a file's first bytes name.
image_kind kind_of_image(const uint8_t* data, std::size_t size) {
  static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (data == nullptr) return image_kind::none;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return image_kind::bmp;
  if (size >= 8 && std::memcmp(data, png_signature, 8) == 0) return image_kind::png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return image_kind::jpeg;
  return image_kind::none;
}

const char* const not_an_image = "not a BMP, PNG or JPEG image";

// A picture file's bytes as the header reader asks for them: its first bytes at hand and, when
// an open file is given, the rest read from it where they lie. `length` is the whole file's.
struct header_bytes {
  const uint8_t* first = nullptr;
  std::size_t first_size = 0;
  uint64_t length = 0;
  std::FILE* file = nullptr;

  // Copies `count` bytes from offset `at`; false when they are not at hand.
  bool fetch(uint64_t at, uint8_t* into, std::size_t count) const {
    if (at <= first_size && count <= first_size - at) {
      if (count > 0) std::memcpy(into, first + at, count);
      return true;
    }
    if (file == nullptr || at > length || count > length - at) return false;
    return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(into, 1, count, file) == count;
  }
};

image_header refused(std::string why) {
  image_header header;
  header.refusal = std::move(why);
  return header;
}

image_header sized(uint64_t width, uint64_t height) {
  image_header header;
  header.size_known = true;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  return header;
}

// A BMP: the size its header claims, checked as the decoder checks it, then the pixel array held
// to the file. The old 12-byte info header holds 16-bit sizes and no compression; every later
// one 32-bit sizes (the height negative for top-down rows, taken in 64 bits so that the lowest
// height turns positive too), then the bits per pixel and the compression.
image_header inspect_bmp(const header_bytes& file) {
  const char* const cut_header = "BMP: the file ends before its header does";
  uint8_t h[34] = {};
  if (file.length < 26) return refused(cut_header);
  if (!file.fetch(0, h, 26)) return {};
  const bool core = read_le32(h + 14) == 12;
  int64_t w = 0, ht = 0;
  uint64_t bits = 0, compression = 0;
  if (core) {
    w = read_le16(h + 18), ht = read_le16(h + 20), bits = read_le16(h + 24);
  } else {
    if (file.length < sizeof h) return refused(cut_header);
    if (!file.fetch(26, h + 26, sizeof h - 26)) return {};
    w = static_cast<int32_t>(read_le32(h + 18)), ht = static_cast<int32_t>(read_le32(h + 22));
    bits = read_le16(h + 28), compression = read_le32(h + 30);
  }
  const uint64_t width = static_cast<uint64_t>(w < 0 ? 0 : w);
  const uint64_t height = static_cast<uint64_t>(ht < 0 ? -ht : ht);
  if (const char* problem = size_problem(width, height)) return refused(std::string("BMP: ") + problem);
  // Where the pixels start, as the decoders seek to it, and the bytes they read from there: each
  // row with its padding to four bytes, but for fewer than 8 bits a pixel the last row only to
  // its last pixel. Run-length rows (compression 1 and 2) may end the picture early with one
  // two-byte escape, leaving the rest unpainted: only that escape can be asked of them.
  const uint64_t start = read_le32(h + 10);
  uint64_t needed = 2;
  if (compression != 1 && compression != 2) {
    const uint64_t row_bits = width * bits;
    const uint64_t stride = (row_bits + 31) / 32 * 4;
    needed = bits >= 8 ? stride * height : stride * (height - 1) + (row_bits + 7) / 8;
  }
  if (start > file.length || needed > file.length - start) return refused("BMP: " + too_short_for(width, height));
  return sized(width, height);
}

// A PNG: the header chunk the decoder requires first, then the image data's least possible
// length. Its rows, a filter byte and the packed pixels each, pass through zlib's deflate, whose
// densest code is a match of 258 bytes in two bits (a one-bit length code and a one-bit
// distance code, the shortest a Huffman code can be): no stream unpacks to more than 1032 times
// its own length. The stream lies in the file after the signature and the header chunk, so a
// picture whose pixels alone (at the bits per pixel its colour type and depth give) come to
// more than 1032 times the rest of the file cannot be whole; the decoder would have reserved
// the picture before finding the data missing.
image_header inspect_png(const header_bytes& file) {
  constexpr uint64_t signature_and_header_chunk = 8 + 25;
  constexpr uint64_t densest_deflate = 1032;
  uint8_t h[29] = {};
  if (file.length < 24) return refused("PNG: the file ends before its header does");
  if (!file.fetch(0, h, 24)) return {};
  if (std::memcmp(h + 12, "IHDR", 4) != 0) return refused("PNG: the file does not begin with its header");
  if (file.length < signature_and_header_chunk) return refused("PNG: the file ends before its header does");
  if (!file.fetch(24, h + 24, sizeof h - 24)) return {};
  auto be32 = [&](std::size_t at) {
    return uint32_t{h[at]} << 24 | uint32_t{h[at + 1]} << 16 | uint32_t{h[at + 2]} << 8 | h[at + 3];
  };
  const uint64_t width = be32(16), height = be32(20);
  if (const char* problem = size_problem(width, height)) return refused(std::string("PNG: ") + problem);
  // Channels by colour type (grey, -, RGB, palette, grey and alpha, -, RGBA); a type or depth
  // the decoder refuses counts as one bit, so it is left to the decoder's own words.
  static const uint8_t channels[7] = {1, 1, 3, 1, 2, 1, 4};
  const uint64_t bits = std::max<uint64_t>(1, h[24]) * (h[25] < 7 ? channels[h[25]] : 1);
  const uint64_t pixel_bytes = (width * height * bits + 7) / 8;
  if (pixel_bytes > densest_deflate * (file.length - signature_and_header_chunk))
    return refused("PNG: " + too_short_for(width, height));
  return sized(width, height);
}

// A JPEG: its segments followed from one marker to the next as the decoder reads them, up to
// the frame header with the size and the components' sampling, and then the least the
// entropy-coded data of that frame can take (jpeg_blocks_fit). A file the walk cannot follow
// (bytes between segments, a marker out of its place) tells nothing here: the decoder judges it.
image_header inspect_jpeg(const header_bytes& file) {
  const char* const cut_header = "JPEG: the file ends before its header does";
  // Real files have a few dozen segments before the frame header; past this many the walk is
  // left to the decoder.
  constexpr int max_segments = 1000;
  uint64_t at = 2;
  for (int segments = 0; segments < max_segments; ++segments) {
    uint8_t m[4];
    if (file.length - at < 2) return refused(cut_header);
    if (!file.fetch(at, m, 2)) return {};
    if (m[0] != 0xFF) return {};
    const uint8_t marker = m[1];
    if (marker == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // markers without a length
      at += 2;
      continue;
    }
    // A stuffed zero belongs in entropy-coded data, and the start of an image, its end or a
    // scan's header before a frame header the decoder refuses: none is followed here.
    if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return {};
    if (file.length - at < 4) return refused(cut_header);
    if (!file.fetch(at + 2, m + 2, 2)) return {};
    const uint64_t length = uint64_t{m[2]} << 8 | m[3];
    if (length < 2) return {};
    if (file.length - at - 2 < length) return refused(cut_header);
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      at += 2 + length;
      continue;
    }
    // The frame header: precision, height, width, then three bytes a component (its number,
    // its sampling factors, its table).
    uint8_t f[2 + 6 + 3 * 255];
    if (length < 8 || length > sizeof f - 2 || !file.fetch(at + 2, f, static_cast<std::size_t>(length))) return {};
    const uint64_t height = uint64_t{f[3]} << 8 | f[4], width = uint64_t{f[5]} << 8 | f[6];
    const int components = f[7];
    if (const char* problem = size_problem(width, height)) return refused(std::string("JPEG: ") + problem);
    if (components < 1 || length != 8 + 3 * static_cast<uint64_t>(components)) return {};
    uint64_t max_h = 1, max_v = 1;
    for (int c = 0; c < components; ++c) {
      const uint8_t sampling = f[9 + 3 * c];
      const uint64_t hs = sampling >> 4, vs = sampling & 15;
      if (hs < 1 || hs > 4 || vs < 1 || vs > 4) return {};
      max_h = std::max(max_h, hs), max_v = std::max(max_v, vs);
    }
    // Frames 0xC9 to 0xCF (but 0xCC, the conditioning table) are arithmetic-coded.
    if (marker < 0xC9) {
      uint64_t blocks = 0;
      for (int c = 0; c < components; ++c) {
        const uint64_t hs = f[9 + 3 * c] >> 4, vs = f[9 + 3 * c] & 15;
        blocks += (width * hs + 8 * max_h - 1) / (8 * max_h) * ((height * vs + 8 * max_v - 1) / (8 * max_v));
      }
      if (!jpeg_blocks_fit(blocks, file.length - at - 2 - length))
        return refused("JPEG: " + too_short_for(width, height));
    }
    return sized(width, height);
  }
  return {};
}

image_header inspect_image(const header_bytes& file) {
  switch (kind_of_image(file.first, file.first_size)) {
    case image_kind::bmp: return inspect_bmp(file);
    case image_kind::png: return inspect_png(file);
    case image_kind::jpeg: return inspect_jpeg(file);
    case image_kind::none: break;
  }
  return refused(not_an_image);
}

}  // namespace

image_header read_image_header(const uint8_t* data, std::size_t size, uint64_t file_size) {
  header_bytes file;
  file.first = data;
  file.first_size = data != nullptr ? static_cast<std::size_t>(std::min<uint64_t>(size, file_size)) : 0;
  file.length = file_size;
  return inspect_image(file);
}

image_header read_image_file_header(std::FILE* file) {
  const long length = open_file_length(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) return {};
  if (length > max_image_file_bytes) return refused("the file is too large to be an image");
  uint8_t first[image_header_bytes];
  header_bytes bytes;
  bytes.first = first;
  bytes.first_size = std::fread(first, 1, std::min<std::size_t>(sizeof first, static_cast<std::size_t>(length)), file);
  bytes.length = static_cast<uint64_t>(length);
  bytes.file = file;
  return inspect_image(bytes);
}

bool decode_image_memory(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  out = image_rgba{};
  error.clear();
  // The header against the file's length first: no decoder reserves a picture the file
  // cannot hold.
  const image_header header = read_image_header(data, size, size);
  if (!header.refusal.empty()) {
    error = header.refusal;
    return false;
  }
  bool ok = false;
  switch (kind_of_image(data, size)) {
    case image_kind::bmp: ok = decode_bmp(data, size, out, error); break;
    case image_kind::png: ok = decode_png(data, size, out, error); break;
    case image_kind::jpeg: ok = decode_jpeg(data, size, out, error); break;
    case image_kind::none: error = not_an_image; break;
  }
  if (!ok) out = image_rgba{};
  return ok;
}

bool decode_image_file(const std::string& path, image_rgba& out, std::string& error) {
  out = image_rgba{};
  // The file is mapped, not read into a buffer of our own: its pages come straight from the
  // system's file cache, a run of them at a time, and loading the interface art at start-up
  // touches that much less fresh memory. Where mapping fails the file is read as usual.
  {
    mapped_file mapped;
    switch (mapped.map(path, max_image_file_bytes)) {
      case mapped_file::status::mapped:
        if (decode_image_memory(mapped.bytes(), mapped.size(), out, error)) return true;
        error = path + ": " + error;
        return false;
      case mapped_file::status::too_large: error = path + ": the file is too large to be an image"; return false;
      case mapped_file::status::not_mapped: break;
    }
  }
  // Read with the C library: a C++ file stream would make every program that can load a picture
  // set up the whole locale machinery at start-up.
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) {
    error = path + ": couldn't open the file";
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  bool too_large = false;
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    if (static_cast<std::int64_t>(bytes.size() + got) > max_image_file_bytes) {
      too_large = true;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (too_large) {
    error = path + ": the file is too large to be an image";
    return false;
  }
  if (failed) {
    error = path + ": couldn't read the file";
    return false;
  }
  if (decode_image_memory(bytes.data(), bytes.size(), out, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace kit
