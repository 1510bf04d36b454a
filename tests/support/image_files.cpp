/*
 * Builds image files in memory for tests. It makes a patterned picture, then encodes it by hand as
 * BMP, or through SDL, libpng or libjpeg, into byte vectors that write_bytes puts on disk.
 * save_window_png reads the frame back from a window and reuses two thread-local buffers across
 * calls. lit_pixels counts the non-dark pixels in a png_spec's packed RGB rows.
 */
#include "support/image_files.h"

#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "kit/window.h"

namespace test_support {

namespace {

// Writes the low byte first, the little-endian order that BMP header fields use.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Packs red into the low byte, then green, then blue; alpha is dropped. The result serves as the
// palette key and is unpacked by shifts when written.
uint32_t rgb_at(const kit::image_rgba& image, int x, int y) {
  const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}

}  // namespace

kit::image_rgba patterned_image(int width, int height, int colours, uint8_t alpha) {
  kit::image_rgba image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Example: x=1, y=2 gives 7+26+2=35; with 4 colours that is index 3, so red is 3*37+11=122,
      // green is 276 wrapped to 20, and blue is 255-69=186.
      int c = (x * 7 + y * 13 + (x * y) % 5) % colours;
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(c * 37 + 11);
      p[1] = static_cast<uint8_t>(c * 91 + 3);
      p[2] = static_cast<uint8_t>(255 - c * 23);
      p[3] = alpha;
    }
  }
  return image;
}

std::vector<uint8_t> bmp_file(const kit::image_rgba& image, int bits, bool top_down) {
  std::vector<uint32_t> palette;
  if (bits == 8) {
    // Colours are gathered in first-seen order, row by row from the top, with a linear search for
    // each pixel.
    for (std::size_t i = 0; i < image.pixels.size() / 4; ++i) {
      uint32_t c = rgb_at(image, static_cast<int>(i % image.width), static_cast<int>(i / image.width));
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    }
    if (palette.size() > 256) throw std::runtime_error("too many colours for 8 bits");
  }
  // Each row is padded to a multiple of 4 bytes. Example: width 5 at 24 bits gives 15+3=18, which
  // rounds down to 16 after masking.
  uint32_t row_bytes = (static_cast<uint32_t>(image.width) * bits / 8 + 3) & ~3u;
  // Pixels start after the 14-byte file header, the 40-byte info header, and 4 bytes for each
  // palette entry.
  uint32_t pixel_offset = 14 + 40 + static_cast<uint32_t>(palette.size()) * 4;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  put32(out, pixel_offset + row_bytes * image.height);
  put32(out, 0);
  put32(out, pixel_offset);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(image.width));
  // A negative height marks top-down rows.
  put32(out, static_cast<uint32_t>(top_down ? -image.height : image.height));
  put16(out, 1);
  put16(out, static_cast<uint32_t>(bits));
  put32(out, 0);  // BI_RGB
  put32(out, row_bytes * image.height);
  // These are the horizontal and vertical resolution fields, in pixels per metre.
  put32(out, 2835);
  put32(out, 2835);
  // Colours used: the palette size, which is 0 for 24 and 32 bits.
  put32(out, static_cast<uint32_t>(palette.size()));
  put32(out, 0);
  // Palette entries are stored blue, green, red, then a zero byte.
  for (uint32_t c : palette) {
    out.push_back(static_cast<uint8_t>(c >> 16));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(0);
  }
  for (int r = 0; r < image.height; ++r) {
    // For bottom-up files, the image's last row is written first.
    int y = top_down ? r : image.height - 1 - r;
    std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      uint32_t c = rgb_at(image, x, y);
      if (bits == 8) {
        // The index always exists, because the palette was built from these same pixels.
        out.push_back(static_cast<uint8_t>(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        continue;
      }
      // Blue, green, red order, with a zero fourth byte at 32 bits.
      out.push_back(static_cast<uint8_t>(c >> 16));
      out.push_back(static_cast<uint8_t>(c >> 8));
      out.push_back(static_cast<uint8_t>(c));
      if (bits == 32) out.push_back(0);
    }
    // Zero-pads the row out to row_bytes.
    out.resize(start + row_bytes, 0);
  }
  return out;
}

std::vector<uint8_t> sdl_bmp_file(const kit::image_rgba& image) {
  // The surface wraps the image's pixels without copying. The const_cast only satisfies SDL's
  // signature, and the save only reads the pixels.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width,
                                                            image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) throw std::runtime_error(SDL_GetError());
  // SDL_RWFromMem cannot grow, so the buffer is sized for the pixels plus 1024 bytes of headroom
  // for the headers.
  std::vector<uint8_t> out(static_cast<std::size_t>(image.width) * image.height * 4 + 1024);
  SDL_RWops* rw = SDL_RWFromMem(out.data(), static_cast<int>(out.size()));
  if (SDL_SaveBMP_RW(surface, rw, 0) != 0) throw std::runtime_error(SDL_GetError());
  // Trimmed to the bytes SDL actually wrote.
  out.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(surface);
  return out;
}

std::vector<uint8_t> png_file(const png_spec& layout, bool quick) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> out;
  // libpng's output goes through this callback, which appends each chunk to out; no flush function
  // is given.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
               layout.bit_depth, layout.color_type, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (quick) {
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  }
  std::vector<png_color> palette;
  // The palette is read in RGB triples; one or two trailing bytes are ignored.
  for (std::size_t i = 0; i + 2 < layout.palette.size(); i += 3) {
    palette.push_back({layout.palette[i], layout.palette[i + 1], layout.palette[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 key{};
  if (!layout.transparency.empty()) {
    // A palette image takes one alpha per entry; other types take a single colour key.
    if (layout.color_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
    } else {
      // A 16-bit key: grey, or red, green, blue.
      auto word = [&](std::size_t i) {
        // Big-endian byte pairs: the bytes 0x01 and 0x02 make 0x0102.
        return static_cast<png_uint_16>((layout.transparency[i] << 8) | layout.transparency[i + 1]);
      };
      if (layout.color_type == PNG_COLOR_TYPE_GRAY) {
        key.gray = word(0);
      } else {
        key.red = word(0);
        key.green = word(2);
        key.blue = word(4);
      }
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  png_write_info(png, info);
  // Row length is derived rather than computed from the type and depth. Example: 36 bytes over a
  // height of 3 gives 12 bytes per row.
  std::size_t row_bytes = layout.rows.size() / static_cast<std::size_t>(layout.height);
  std::vector<png_bytep> rows;
  for (int y = 0; y < layout.height; ++y) {
    rows.push_back(const_cast<png_bytep>(layout.rows.data()) + row_bytes * y);
  }
  // png_write_image walks the Adam7 passes itself when interlacing is on.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> jpeg_file(const kit::image_rgba& image, int quality, bool grey, bool many_scans) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows buffer as it writes; it is copied out and freed once compression
  // ends.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so that has to be set before this call.
  jpeg_set_defaults(&info);
  // TRUE holds the quantisation tables to baseline limits.
  jpeg_set_quality(&info, quality, TRUE);
  // Colour planes at full size, so that flat 8 x 8 blocks come back almost exactly.
  info.comp_info[0].h_samp_factor = 1;
  info.comp_info[0].v_samp_factor = 1;
  std::vector<jpeg_scan_info> scans;
  if (many_scans) {
    // DC then each AC coefficient alone, each sent ten bits coarse to fine: 640 scans.
    for (int band = 0; band < 64; ++band) {
      for (int bit = 9; bit >= 0; --bit) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = 1;
        scan.component_index[0] = 0;
        // Band 0 is the DC coefficient; 1 to 63 are the AC coefficients, one per scan.
        scan.Ss = band;
        scan.Se = band;
        // The first scan of a band sends down to bit 9 with no earlier bits (Ah 0). Each later
        // scan refines one bit below the last. Example: bit 3 has Ah 4 and Al 3.
        scan.Ah = bit == 9 ? 0 : bit + 1;
        scan.Al = bit;
        scans.push_back(scan);
      }
    }
    // scans stays alive until the function returns, covering the whole compression that reads it.
    info.scan_info = scans.data();
    info.num_scans = static_cast<int>(scans.size());
  }
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  while (info.next_scanline < info.image_height) {
    const uint8_t* from = &image.pixels[static_cast<std::size_t>(info.next_scanline) * image.width * 4];
    for (int x = 0; x < image.width; ++x) {
      // With one component, only byte 0 (red) of each pixel is taken; with three, red, green and
      // blue.
      for (int c = 0; c < info.input_components; ++c) row[x * info.input_components + c] = from[x * 4 + c];
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The check comes after the write, so it catches a file that failed to open as well as a failed
  // write.
  if (!file) throw std::runtime_error("couldn't write " + path);
}

bool save_window_png(const kit::window& window, int width, int height, const std::string& path) {
  // A test saves hundreds of screens: the two screen-sized buffers keep their memory between
  // them rather than asking the system for megabytes of new pages each time.
  static thread_local std::vector<uint8_t> rgba, rows;
  const size_t pixels = static_cast<size_t>(width) * height;
  rgba.resize(pixels * 4);
  if (!window.read_pixels(0, 0, width, height, rgba.data())) return false;
  png_spec layout;
  layout.width = width;
  layout.height = height;
  // PNG colour type 2: 8-bit RGB with no alpha.
  layout.color_type = 2;
  layout.rows.swap(rows);
  layout.rows.resize(pixels * 3);
  // Copies red, green and blue from each RGBA pixel, leaving alpha behind.
  for (size_t i = 0; i < pixels; ++i) std::memcpy(&layout.rows[i * 3], &rgba[i * 4], 3);
  const std::vector<uint8_t> file = png_file(layout, true);
  rows.swap(layout.rows);
  write_bytes(path, file);
  return true;
}

int lit_pixels(const png_spec& png, int floor) {
  int n = 0;
  for (std::size_t i = 0; i + 2 < png.rows.size(); i += 3)
    n += std::max({png.rows[i], png.rows[i + 1], png.rows[i + 2]}) > floor;
  return n;
}

}  // namespace test_support
