// Pictures: a graphic file (BMP, PNG or JPEG, told apart by its contents) decoded as the sprite
// cache loads it, and recoloured as a creature's colour variant is.
#include "fuzz/fuzz_support.h"
#include "kit/image.h"
#include "render/sprite_cache.h"
#include "support/image_files.h"

std::vector<fuzz::bytes> fuzz_seeds() {
  // The demo draws only BMPs; the other formats come from the test writers at their usual sizes.
  const kit::image_rgba image = test_support::patterned_image(9, 7, 5);
  test_support::png_spec indexed;
  indexed.width = 4, indexed.height = 2, indexed.color_type = 3, indexed.bit_depth = 2;
  indexed.rows = {0x1b, 0xe4, 0x6c, 0x93};
  indexed.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  indexed.transparency = {0, 128};
  test_support::png_spec rgba;
  rgba.width = 2, rgba.height = 2, rgba.color_type = 6, rgba.bit_depth = 8, rgba.interlaced = true;
  rgba.rows.assign(16, 0x7f);
  return {fuzz::file_contents(fuzz::demo_folder() + "Graphics Core/G434.bmp"),
          test_support::bmp_file(image, 8, false),
          test_support::bmp_file(image, 32, true),
          test_support::png_file(indexed),
          test_support::png_file(rgba),
          test_support::jpeg_file(image, 75),
          test_support::jpeg_file(image, 50, true, true)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  kit::image_rgba image;
  std::string error;
  if (kit::decode_image_memory(data, size, image, error))
    recolour_pixels(image.pixels.data(), image.pixels.size() / 4, static_cast<int16_t>(size & 7));
  return 0;
}
