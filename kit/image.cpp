#include "kit/image.h"

#include <fcntl.h>
#include <png.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs FILE and size_t declared before it.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kit/image_bmp.h"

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

// The size a BMP's header claims, checked as the decoder checks it before anything is
// allocated: false, with the reason, for a size the decoder refuses. The old 12-byte header
// holds 16-bit sizes; every later one 32-bit sizes, the height negative for top-down rows (in
// 64 bits, so that the lowest height turns positive too).
bool read_bmp_size(const uint8_t* data, std::size_t size, uint64_t& width, uint64_t& height, std::string& error) {
  if (size < 26) {
    error = "BMP: the file ends before its header does";
    return false;
  }
  const uint32_t header_size = read_le32(data + 14);
  int64_t w = 0, h = 0;
  if (header_size == 12) {
    w = read_le16(data + 18);
    h = read_le16(data + 20);
  } else {
    w = static_cast<int32_t>(read_le32(data + 18));
    h = static_cast<int32_t>(read_le32(data + 22));
  }
  width = static_cast<uint64_t>(w < 0 ? 0 : w);
  height = static_cast<uint64_t>(h < 0 ? -h : h);
  if (const char* problem = size_problem(width, height)) {
    error = std::string("BMP: ") + problem;
    return false;
  }
  return true;
}

bool decode_bmp(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  // Check the size the header claims before SDL allocates for it.
  uint64_t width = 0, height = 0;
  if (!read_bmp_size(data, size, width, height, error)) return false;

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

}  // namespace

image_header read_image_header(const uint8_t* data, std::size_t size) {
  image_header header;
  uint64_t width = 0, height = 0;
  switch (kind_of_image(data, size)) {
    case image_kind::none: header.refusal = not_an_image; return header;
    case image_kind::jpeg: return header;  // its size lies in a segment further on
    case image_kind::bmp:
      if (!read_bmp_size(data, size, width, height, header.refusal)) return header;
      break;
    case image_kind::png: {
      // The first chunk, which the decoder requires to be the header: length, "IHDR", then
      // the width and the height, big-endian.
      if (size < 24) {
        header.refusal = "PNG: the file ends before its header does";
        return header;
      }
      if (std::memcmp(data + 12, "IHDR", 4) != 0) {
        header.refusal = "PNG: the file does not begin with its header";
        return header;
      }
      auto be32 = [&](std::size_t at) {
        return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
      };
      width = be32(16), height = be32(20);
      if (const char* problem = size_problem(width, height)) {
        header.refusal = std::string("PNG: ") + problem;
        return header;
      }
      break;
    }
  }
  header.size_known = true;
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
  return header;
}

bool decode_image_memory(const uint8_t* data, std::size_t size, image_rgba& out, std::string& error) {
  out = image_rgba{};
  error.clear();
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat info {};
    const bool sized = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (sized && info.st_size > max_image_file_bytes) {
      close(fd);
      error = path + ": the file is too large to be an image";
      return false;
    }
    if (sized && info.st_size > 0) {
      const std::size_t length = static_cast<std::size_t>(info.st_size);
      void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
      close(fd);
      if (mapped != MAP_FAILED) {
        const bool ok = decode_image_memory(static_cast<const uint8_t*>(mapped), length, out, error);
        munmap(mapped, length);
        if (ok) return true;
        error = path + ": " + error;
        return false;
      }
    } else {
      close(fd);
    }
  }
  // Read with the C library: a C++ file stream would make every program that can load a picture
  // set up the whole locale machinery at start-up.
  std::FILE* file = std::fopen(path.c_str(), "rb");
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
