/*
 * Decodes BMP, PNG and JPEG bytes, from memory or from a file, into RGBA images with 8 bits a
 * channel, and reads their headers alone. The test_support writers build each input, and SDL's
 * loader is the reference for 24-bit BMP. Damaged or lying files must fail with exact error words
 * and leave the output image empty. read_image_header on the first bytes, read_image_header on the
 * whole file, read_image_file_header on an open file and the decoder itself must agree on every
 * size and every refusal. Small helpers build files whose headers claim a size the data cannot
 * hold.
 */
#include "kit/folders.h"
#include "kit/image.h"

#include <png.h>
#include <zlib.h>
#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/image_files.h"
#include "support/scratch_folder.h"

namespace {

using test_support::png_spec;

// Channels are held as int so that comparisons and failure messages print numbers rather than
// characters.
struct rgba {
  int r, g, b, a;
};

// Pixels are packed row by row, four bytes each in R, G, B, A order, so pixel (2, 1) of a 13-wide
// image starts at byte (1 * 13 + 2) * 4 = 60. The cast to size_t is made before multiplying.
rgba pixel(const kit::image_rgba& image, int x, int y) {
  const uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Alpha must match exactly: 255 when opaque is set, for formats without alpha, and otherwise
// want's own alpha. Colour channels may differ by up to tolerance, which JPEG cases need. The
// first wrong alpha stops the comparison.
void expect_same_pixels(const kit::image_rgba& got, const kit::image_rgba& want, int tolerance, bool opaque) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  ASSERT_EQ(got.pixels.size(), want.pixels.size());
  int worst = 0;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    // Every fourth byte, at an offset of 3, is alpha.
    if (i % 4 == 3) {
      ASSERT_EQ(got.pixels[i], opaque ? 255 : want.pixels[i]) << "alpha of pixel " << i / 4;
      continue;
    }
    worst = std::max(worst, std::abs(got.pixels[i] - want.pixels[i]));
  }
  EXPECT_LE(worst, tolerance);
}

bool decode(const std::vector<uint8_t>& bytes, kit::image_rgba& out, std::string& error) {
  return kit::decode_image_memory(bytes.data(), bytes.size(), out, error);
}

// ---- BMP ----------------------------------------------------------------------------------------

TEST(DecodeBmp, PaletteTrueColourAndBothRowOrders) {
  // Odd width, so every depth pads its rows.
  kit::image_rgba want = test_support::patterned_image(13, 7, 11);
  for (int bits : {8, 24, 32}) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(std::to_string(bits) + (top_down ? " bits top-down" : " bits bottom-up"));
      kit::image_rgba got;
      std::string error;
      ASSERT_TRUE(decode(test_support::bmp_file(want, bits, top_down), got, error)) << error;
      // A successful decode leaves error empty, so callers can trust an empty string after
      // success.
      EXPECT_TRUE(error.empty());
      expect_same_pixels(got, want, 0, true);
    }
  }
}

// 24-bit files are read without SDL's loader; what they give must be SDL's result, byte for
// byte: every row padding (widths 1 to 5) and both row orders.
TEST(DecodeBmp, TwentyFourBitFilesMatchSdlsLoaderExactly) {
  // A BMP row is padded to 4 bytes. At 24 bits, widths 1 to 5 give rows of 3, 6, 9, 12 and 15
  // bytes, which means 1, 2, 3, 0 and 1 bytes of padding. Width 13 gives 39 bytes plus 1.
  for (int width : {1, 2, 3, 4, 5, 13}) {
    for (bool top_down : {false, true}) {
      SCOPED_TRACE("width " + std::to_string(width) + (top_down ? " top-down" : " bottom-up"));
      const std::vector<uint8_t> file =
          test_support::bmp_file(test_support::patterned_image(width, 6, width * 7), 24, top_down);
      kit::image_rgba got;
      std::string error;
      ASSERT_TRUE(decode(file, got, error)) << error;
      // The final argument 1 makes SDL close the memory stream itself once it has loaded.
      SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
      ASSERT_NE(loaded, nullptr) << SDL_GetError();
      // RGBA32 names byte order in memory, R, G, B, A, which is the same layout as image_rgba, so
      // bytes compare directly.
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
      ASSERT_NE(rgba, nullptr);
      ASSERT_EQ(got.width, rgba->w);
      ASSERT_EQ(got.height, rgba->h);
      // The comparison goes row by row because the SDL surface's pitch may exceed width * 4, while
      // the decoded rows are packed.
      for (int y = 0; y < rgba->h; ++y)
        ASSERT_EQ(std::memcmp(got.pixels.data() + static_cast<std::size_t>(y) * width * 4,
                              static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                              static_cast<std::size_t>(width) * 4),
                  0)
            << "row " << y;
      SDL_FreeSurface(rgba);
    }
  }
}

TEST(DecodeBmp, SdlWrittenFileKeepsItsAlpha) {
  kit::image_rgba want = test_support::patterned_image(6, 5, 4, 128);
  // The first pixel is made fully clear, so an alpha of 0 must come through the SDL-written file
  // unchanged.
  want.pixels[3] = 0;
  kit::image_rgba got;
  std::string error;
  ASSERT_TRUE(decode(test_support::sdl_bmp_file(want), got, error)) << error;
  expect_same_pixels(got, want, 0, false);
}

// The decoder must refuse on the header's claimed size alone, with these exact words.
TEST(DecodeBmp, HeaderClaimingAHugeImageIsRefused) {
  std::vector<uint8_t> bytes = test_support::bmp_file(test_support::patterned_image(4, 4, 3), 24, false);
  bytes[18] = 0xA0, bytes[19] = 0x86, bytes[20] = 0x01;  // 100000 wide
  kit::image_rgba got;
  std::string error;
  EXPECT_FALSE(decode(bytes, got, error));
  EXPECT_EQ(error, "BMP: the image is too large");
}

// ---- PNG ----------------------------------------------------------------------------------------

struct png_case {
  std::string name;
  png_spec layout;
  // These are the expected pixels in row order, compared one by one against the decoded image.
  std::vector<rgba> want;  // row by row
};

std::vector<png_case> png_cases() {
  std::vector<png_case> cases;
  // A clear pixel keeps its colour (0, 0, 255, 0), so the decoder must not premultiply or zero it.
  cases.push_back(
      {"RGBA 8 with alpha",
       {2, 2, PNG_COLOR_TYPE_RGBA, 8, false, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40}, {}, {}},
       {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 40}}});
  cases.push_back({"RGB 8",
                   {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 250, 251, 252}, {}, {}},
                   {{1, 2, 3, 255}, {250, 251, 252, 255}}});
  // Each 16-bit channel becomes its high byte: 0xFFFF gives 255, 0x8080 gives 128 and 0x0000 gives
  // 0.
  cases.push_back({"RGB 16",
                   {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00}, {}, {}},
                   {{255, 128, 0, 255}}});
  // The key's 16-bit values 9, 8, 7 match the first pixel, so only that pixel turns clear.
  cases.push_back({"RGB 8 with a colour key",
                   {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {9, 8, 7, 1, 2, 3}, {}, {0, 9, 0, 8, 0, 7}},
                   {{9, 8, 7, 0}, {1, 2, 3, 255}}});
  // 0xA0 is 1010 0000 in binary, so the three 1-bit pixels read white, black, white. The padding
  // bits are ignored.
  cases.push_back({"grey 1-bit",
                   {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0xA0}, {}, {}},
                   {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}}});
  cases.push_back({"grey 16-bit",
                   {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x80, 0x80, 0x00, 0x00}, {}, {}},
                   {{128, 128, 128, 255}, {0, 0, 0, 255}}});
  cases.push_back({"grey and alpha 8",
                   {1, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {77, 200, 5, 0}, {}, {}},
                   {{77, 77, 77, 200}, {5, 5, 5, 0}}});
  // 0x01 0x20 hold the 4-bit indices 0, 1, 2 (and padding). Each index takes its colour triple and
  // its own alpha: 255, 0 and 100.
  cases.push_back(
      {"palette 4-bit with transparency",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {0x01, 0x20}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {255, 0, 100}},
       {{10, 20, 30, 255}, {40, 50, 60, 0}, {70, 80, 90, 100}}});
  // Interlaced: every pass of a 9 x 9 picture holds pixels.
  png_spec interlaced{9, 9, PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}};
  // Values reach at most 160, 200 and 64, so none of them wraps in a byte.
  std::vector<rgba> interlaced_want;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      uint8_t r = static_cast<uint8_t>(x * 20), g = static_cast<uint8_t>(y * 25), b = static_cast<uint8_t>(x * y);
      interlaced.rows.insert(interlaced.rows.end(), {r, g, b});
      interlaced_want.push_back({r, g, b, 255});
    }
  }
  cases.push_back({"RGB 8 interlaced", interlaced, interlaced_want});
  return cases;
}

// Pixel i is at (i % width, i / width), which matches the row-by-row order of want.
TEST(DecodePng, EveryColourTypeBecomesRgba8) {
  for (const png_case& c : png_cases()) {
    SCOPED_TRACE(c.name);
    kit::image_rgba got;
    std::string error;
    ASSERT_TRUE(decode(test_support::png_file(c.layout), got, error)) << error;
    ASSERT_EQ(got.width, c.layout.width);
    ASSERT_EQ(got.height, c.layout.height);
    for (int i = 0; i < got.width * got.height; ++i) {
      rgba p = pixel(got, i % got.width, i / got.width);
      rgba w = c.want[static_cast<std::size_t>(i)];
      EXPECT_TRUE(p.r == w.r && p.g == w.g && p.b == w.b && p.a == w.a)
          << "pixel " << i << ": " << p.r << "," << p.g << "," << p.b << "," << p.a;
    }
  }
}

// A PNG whose header claims another size, with the header's check sum mended to match.
std::vector<uint8_t> png_claiming_size(uint32_t width, uint32_t height = 2) {
  // A 2 x 2 grey picture; only its header is altered.
  png_spec layout{2, 2, PNG_COLOR_TYPE_GRAY, 8, false, {1, 2, 3, 4}, {}, {}};
  std::vector<uint8_t> bytes = test_support::png_file(layout);
  // Signature 8, chunk length 4, "IHDR" 4: the width starts at byte 16, the height at 20.
  for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
  // The CRC covers the chunk type and its 13 data bytes, 17 bytes from byte 12. It is stored right
  // after them, at byte 29.
  uLong crc = crc32(0, bytes.data() + 12, 17);
  for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  return bytes;
}

TEST(DecodePng, DamagedFilesFailWithTheReason) {
  kit::image_rgba got;
  std::string error;
  // Only the prefix is fixed here; the words after "PNG: " are not checked.
  EXPECT_FALSE(decode(png_claiming_size(20000), got, error));
  EXPECT_NE(error.find("PNG: "), std::string::npos) << error;

  std::vector<uint8_t> bytes = test_support::png_file(png_cases()[0].layout);
  bytes[40] ^= 0xFF;  // inside the data chunk: its check sum no longer matches
  EXPECT_FALSE(decode(bytes, got, error));
  // rfind from position 0 tests that error begins with "PNG: ". A failed decode must also leave no
  // pixels behind.
  EXPECT_EQ(error.rfind("PNG: ", 0), 0u) << error;
  EXPECT_TRUE(got.pixels.empty());
}

// ---- JPEG ---------------------------------------------------------------------------------------

// Flat 8 x 8 blocks survive the compression almost exactly.
kit::image_rgba blocky_image(int blocks_wide, int blocks_high) {
  // Block b takes the colour (40 + 50b, 200 - 30b, 90 + 20b), wrapped to a byte. For example,
  // block 5 has red 290, which is stored as 34.
  kit::image_rgba image;
  image.width = blocks_wide * 8;
  image.height = blocks_high * 8;
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int block = (x / 8) + (y / 8) * blocks_wide;
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      p[0] = static_cast<uint8_t>(40 + block * 50);
      p[1] = static_cast<uint8_t>(200 - block * 30);
      p[2] = static_cast<uint8_t>(90 + block * 20);
      p[3] = 255;
    }
  }
  return image;
}

TEST(DecodeJpeg, ColourAndGrey) {
  kit::image_rgba want = blocky_image(4, 4);
  kit::image_rgba got;
  std::string error;
  ASSERT_TRUE(decode(test_support::jpeg_file(want, 100), got, error)) << error;
  // At quality 100, colour may still drift by up to 6 per channel. Alpha must be 255.
  expect_same_pixels(got, want, 6, true);

  ASSERT_TRUE(decode(test_support::jpeg_file(want, 100, true), got, error)) << error;
  ASSERT_EQ(got.width, 32);
  // Every fifth pixel is sampled. The grey decode must have equal channels and stay within 3 of
  // the source's red.
  for (int y = 0; y < 32; y += 5) {
    for (int x = 0; x < 32; x += 5) {
      rgba p = pixel(got, x, y);
      EXPECT_EQ(p.r, p.g);
      EXPECT_EQ(p.r, p.b);
      EXPECT_NEAR(p.r, pixel(want, x, y).r, 3);
      EXPECT_EQ(p.a, 255);
    }
  }
}

// A single row 16385 pixels wide must be refused, with these words, for its size alone.
TEST(DecodeJpeg, TooLargeIsRefused) {
  kit::image_rgba wide;
  wide.width = 16385;
  wide.height = 1;
  wide.pixels.assign(static_cast<std::size_t>(wide.width) * 4, 0);
  kit::image_rgba got;
  std::string error;
  EXPECT_FALSE(decode(test_support::jpeg_file(wide, 50, true), got, error));
  EXPECT_EQ(error, "JPEG: the image is too large");
}

// The file written with the last flag set must be refused with the scan-count message rather than
// decoded.
TEST(DecodeJpeg, EndlessScansAreRefused) {
  kit::image_rgba grey = blocky_image(2, 2);
  std::vector<uint8_t> bytes = test_support::jpeg_file(grey, 90, true, true);
  kit::image_rgba got;
  std::string error;
  EXPECT_FALSE(decode(bytes, got, error));
  EXPECT_EQ(error, "JPEG: too many scans");
}

// ---- Every kind -------------------------------------------------------------------------------

TEST(DecodeImage, TruncatedFilesOfEachKindFailCleanly) {
  // A noisy pattern keeps compression from shrinking the files, so every cut point falls inside
  // real data.
  kit::image_rgba noisy = test_support::patterned_image(64, 64, 97);
  png_spec noisy_png{64, 64, PNG_COLOR_TYPE_RGBA, 8, false, noisy.pixels, {}, {}};
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"BMP 8", test_support::bmp_file(test_support::patterned_image(64, 64, 40), 8, false)},
      {"BMP 24", test_support::bmp_file(noisy, 24, true)},
      {"PNG", test_support::png_file(noisy_png)},
      {"JPEG", test_support::jpeg_file(noisy, 90)},
  };
  for (const auto& [name, whole] : files) {
    kit::image_rgba got;
    std::string error;
    ASSERT_TRUE(decode(whole, got, error)) << name << ": " << error;
    // Cuts at 2 and 9 bytes fall within the signatures and first headers; 30, half and nine tenths
    // cut later.
    for (std::size_t keep :
         {std::size_t{2}, std::size_t{9}, std::size_t{30}, whole.size() / 2, whole.size() * 9 / 10}) {
      SCOPED_TRACE(name + " cut to " + std::to_string(keep) + " bytes");
      std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(keep));
      // The output starts out holding a 2 x 2 image, so the test shows that a failure clears it to
      // width 0 and no pixels.
      got = test_support::patterned_image(2, 2, 2);
      error.clear();
      EXPECT_FALSE(decode(cut, got, error));
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(got.width, 0);
      EXPECT_TRUE(got.pixels.empty());
    }
  }
}

TEST(DecodeImage, UnknownAndEmptyData) {
  kit::image_rgba got;
  std::string error;
  const std::vector<uint8_t> text = {'G', 'I', 'F', '8', '9', 'a'};
  EXPECT_FALSE(decode(text, got, error));
  EXPECT_EQ(error, "not a BMP, PNG or JPEG image");
  // A null pointer with length 0 gets the same answer as unknown bytes.
  EXPECT_FALSE(kit::decode_image_memory(nullptr, 0, got, error));
  EXPECT_EQ(error, "not a BMP, PNG or JPEG image");
}

// A file's first bytes alone, as the data checker reads a sheet: the size the decoder would give,
// or the reason it would refuse the file, the lowest 32-bit height among them.
TEST(ImageHeader, TellsTheDecodersSizeOrItsRefusalFromTheFirstBytes) {
  const kit::image_rgba image = test_support::patterned_image(5, 3, 4);
  std::vector<uint8_t> lowest_height = test_support::bmp_file(image, 24, false);
  // Bytes 22 to 25 hold the little-endian height, here 0x80000000, the lowest signed 32-bit value.
  // It must be refused as too large, with no size known.
  lowest_height[22] = lowest_height[23] = lowest_height[24] = 0, lowest_height[25] = 0x80;
  std::vector<uint8_t> no_ihdr =
      test_support::png_file(png_spec{5, 3, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<uint8_t>(15, 7), {}, {}});
  // Byte 12 begins the first chunk's type, so overwriting it means the file no longer starts with
  // IHDR.
  no_ihdr[12] = 'X';
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool size_known;
    const char* refusal;
  } cases[] = {
      {"BMP, rows bottom-up", test_support::bmp_file(image, 24, false), true, ""},
      {"BMP, rows top-down", test_support::bmp_file(image, 8, true), true, ""},
      {"BMP of SDL's writer", test_support::sdl_bmp_file(image), true, ""},
      {"PNG",
       test_support::png_file(png_spec{5, 3, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<uint8_t>(15, 7), {}, {}}), true,
       ""},
      {"JPEG: its size lies further on", test_support::jpeg_file(image, 75), false, ""},
      {"BMP of the lowest height", lowest_height, false, "BMP: the image is too large"},
      {"BMP cut in its header", {'B', 'M', 0, 0, 0}, false, "BMP: the file ends before its header does"},
      {"PNG without its header chunk", no_ihdr, false, "PNG: the file does not begin with its header"},
      {"no picture", {'G', 'I', 'F', '8', '9', 'a'}, false, "not a BMP, PNG or JPEG image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the first image_header_bytes are passed, while the third argument still gives the
    // file's whole length.
    const kit::image_header header =
        kit::read_image_header(c.bytes.data(), std::min(c.bytes.size(), kit::image_header_bytes), c.bytes.size());
    EXPECT_EQ(header.size_known, c.size_known);
    EXPECT_EQ(header.refusal, c.refusal);
    kit::image_rgba got;
    std::string error;
    // The decoder succeeds exactly when the header reader found no refusal, even for a JPEG whose
    // size it could not yet tell.
    EXPECT_EQ(decode(c.bytes, got, error), header.refusal.empty()) << error;
    if (header.size_known) {
      EXPECT_EQ(header.width, 5);
      EXPECT_EQ(header.height, 3);
    }
  }
}

// The frame header's place in a JPEG the test writer made (its first 0xFF 0xC0 to 0xC2).
std::size_t frame_header_at(const std::vector<uint8_t>& jpeg) {
  // The scan starts at byte 2, past the start-of-image marker. A result of 0 means no frame header
  // was found.
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) return i;
  return 0;
}

// A JPEG whose frame header claims another size: the file holds too few blocks for it.
std::vector<uint8_t> jpeg_claiming_size(int width, int height) {
  std::vector<uint8_t> bytes = test_support::jpeg_file(test_support::patterned_image(16, 16, 3), 75);
  const std::size_t at = frame_header_at(bytes);
  // Marker 2, length 2, precision 1: the height and width follow, big-endian.
  bytes[at + 5] = static_cast<uint8_t>(height >> 8), bytes[at + 6] = static_cast<uint8_t>(height);
  bytes[at + 7] = static_cast<uint8_t>(width >> 8), bytes[at + 8] = static_cast<uint8_t>(width);
  return bytes;
}

// A file too short for the pixels its header declares is refused by the header alone (the
// first bytes, the whole file in memory or on disk) and by the decoder in the same words,
// before it reserves the picture; files as small as their compression can make them pass.
TEST(ImageHeader, HoldsTheHeaderToTheFileLength) {
  // 39 bytes, the info header cut short after its compression, claiming 10240 x 4096 at 24 bits.
  std::vector<uint8_t> bmp39(39, 0);
  // A hand-set header whose remaining bytes are all zero.
  bmp39[0] = 'B', bmp39[1] = 'M', bmp39[10] = 54, bmp39[14] = 40;
  bmp39[19] = 0x28, bmp39[23] = 0x10, bmp39[26] = 1, bmp39[28] = 24;
  const kit::image_rgba sheet = test_support::patterned_image(64, 64, 40);
  std::vector<uint8_t> cut_sheet = test_support::bmp_file(sheet, 8, false);
  // The header stays whole, but nearly all of the pixel data is gone.
  cut_sheet.resize(64);
  // 13 pixels of 24 bits: each row 39 bytes and one of padding, which the decoders read too.
  std::vector<uint8_t> unpadded = test_support::bmp_file(test_support::patterned_image(13, 7, 11), 24, false);
  // Dropping just the last padding byte is still one byte too few, and the file must be refused.
  unpadded.pop_back();
  std::vector<uint8_t> cut_jpeg = test_support::jpeg_file(sheet, 75);
  cut_jpeg.resize(64);
  // The densest files their encoders write: flat rows zlib packs about a thousand to one, and
  // flat blocks of a couple of bits each.
  png_spec flat_png{4096, 1024, PNG_COLOR_TYPE_GRAY, 8, false, std::vector<uint8_t>(4096 * 1024, 0), {}, {}};
  kit::image_rgba flat = test_support::patterned_image(1024, 1024, 1);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* refusal;  // empty: the file passes, its size known
  } cases[] = {
      {"BMP of 39 bytes claiming 10240 x 4096", bmp39, "BMP: the file is too short for its 10240 x 4096 pixels"},
      {"BMP sheet cut to its first 64 bytes", cut_sheet, "BMP: the file is too short for its 64 x 64 pixels"},
      {"BMP without its last row's padding", unpadded, "BMP: the file is too short for its 13 x 7 pixels"},
      {"PNG of a few bytes claiming 16384 x 4096", png_claiming_size(16384, 4096),
       "PNG: the file is too short for its 16384 x 4096 pixels"},
      {"JPEG claiming 12800 x 1281", jpeg_claiming_size(12800, 1281),
       "JPEG: the file is too short for its 12800 x 1281 pixels"},
      {"JPEG cut to its first 64 bytes", cut_jpeg, "JPEG: the file ends before its header does"},
      {"PNG of flat rows", test_support::png_file(flat_png), ""},
      {"JPEG of flat blocks", test_support::jpeg_file(flat, 5, true), ""},
  };
  test_support::scratch_folder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kit::image_header whole = kit::read_image_header(c.bytes.data(), c.bytes.size(), c.bytes.size());
    EXPECT_EQ(whole.refusal, c.refusal);
    // The size is known exactly when there is no refusal.
    EXPECT_EQ(whole.size_known, c.refusal[0] == '\0');
    // The first bytes alone tell the same, or (a JPEG's frame lying further on) nothing.
    const kit::image_header first =
        kit::read_image_header(c.bytes.data(), std::min(c.bytes.size(), kit::image_header_bytes), c.bytes.size());
    // The first-bytes reading is compared only when it reached a verdict, since a JPEG's frame
    // header may lie beyond the bytes it saw.
    if (!first.refusal.empty() || first.size_known) {
      EXPECT_EQ(first.refusal, whole.refusal);
      EXPECT_EQ(first.width, whole.width);
    }
    test_support::write_bytes(folder.file("picture"), c.bytes);
    std::FILE* file = std::fopen(folder.file("picture").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Buffering is off, so the file header reader must get the same answer from plain unbuffered
    // reads.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const kit::image_header on_disk = kit::read_image_file_header(file);
    std::fclose(file);
    EXPECT_EQ(on_disk.refusal, whole.refusal);
    EXPECT_EQ(on_disk.size_known, whole.size_known);
    EXPECT_EQ(on_disk.width, whole.width);
    EXPECT_EQ(on_disk.height, whole.height);
    kit::image_rgba got;
    std::string error;
    EXPECT_EQ(decode(c.bytes, got, error), c.refusal[0] == '\0');
    EXPECT_EQ(error, c.refusal);
    // The decoder's width and height must equal the whole-file header's, for passing and refused
    // files alike.
    EXPECT_EQ(got.width, whole.width);
    EXPECT_EQ(got.height, whole.height);
  }
}

// A JPEG whose markers the header reader cannot follow (a stray byte before its frame header,
// which the decoder passes over) tells nothing by its header; the decoder holds its own reading
// of the frame to the data after the scan's header, in the same words.
TEST(DecodeJpeg, TooFewBlocksForItsFrameAreRefusedWhateverLiesBeforeIt) {
  std::vector<uint8_t> bytes = jpeg_claiming_size(12800, 1281);
  // A stray 0x00 before the frame header stops the header reader's marker walk, but the decoder
  // skips over it.
  bytes.insert(bytes.begin() + static_cast<long>(frame_header_at(bytes)), 0x00);
  const kit::image_header header = kit::read_image_header(bytes.data(), bytes.size(), bytes.size());
  EXPECT_FALSE(header.size_known);
  EXPECT_EQ(header.refusal, "");
  kit::image_rgba got;
  std::string error;
  EXPECT_FALSE(decode(bytes, got, error));
  EXPECT_EQ(error, "JPEG: the file is too short for its 12800 x 1281 pixels");
}

TEST(DecodeImage, FromFilesChosenByContentsNotName) {
  test_support::scratch_folder folder;
  kit::image_rgba want = test_support::patterned_image(5, 3, 4, 255);
  // A PNG under a .bmp name: the contents decide.
  png_spec layout{5, 3, PNG_COLOR_TYPE_RGBA, 8, false, want.pixels, {}, {}};
  test_support::write_bytes(folder.file("sheet.bmp"), test_support::png_file(layout));
  kit::image_rgba got;
  std::string error;
  // A PNG saved under a .bmp name decodes as PNG, because the leading bytes choose the format.
  ASSERT_TRUE(kit::decode_image_file(folder.file("sheet.bmp"), got, error)) << error;
  expect_same_pixels(got, want, 0, false);

  EXPECT_FALSE(kit::decode_image_file(folder.file("missing.png"), got, error));
  // File errors carry the path in front of the reason.
  EXPECT_EQ(error, folder.file("missing.png") + ": couldn't open the file");

  test_support::write_bytes(folder.file("empty.png"), {});
  EXPECT_FALSE(kit::decode_image_file(folder.file("empty.png"), got, error));
  EXPECT_EQ(error, folder.file("empty.png") + ": not a BMP, PNG or JPEG image");

  // Neither can be mapped, and a folder is no file to open either.
  kit::make_directory(folder.file("folder.png"));
  EXPECT_FALSE(kit::decode_image_file(folder.file("folder.png"), got, error));
  EXPECT_EQ(error, folder.file("folder.png") + ": couldn't open the file");
}

}  // namespace
