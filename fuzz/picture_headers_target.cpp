// Picture headers as the data checker reads them: a graphic file's first bytes through the kit's
// header reader, which the checker trusts to say a sheet's size, or why the game cannot read
// it, without decoding it. The whole file is decoded too, and the two must agree: a header
// refused for a picture the decoder reads, or a size other than the decoded one, is a finding.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_support.h"
#include "kit/image.h"
#include "support/image_files.h"

namespace {

// A BMP header whose height is the lowest 32-bit number: turned positive in 32 bits, it
// overflows.
fuzz::bytes bmp_of_lowest_height() {
  fuzz::bytes bmp = test_support::bmp_file(test_support::patterned_image(2, 2, 2), 24, false);
  bmp[22] = bmp[23] = bmp[24] = 0;
  bmp[25] = 0x80;
  return bmp;
}

}  // namespace

std::vector<fuzz::bytes> fuzz_seeds() {
  const kit::image_rgba image = test_support::patterned_image(5, 3, 4);
  test_support::png_spec grey;
  grey.width = 3, grey.height = 2, grey.color_type = 0, grey.bit_depth = 8;
  grey.rows = {0, 1, 2, 3, 4, 5};
  return {fuzz::file_contents(fuzz::demo_folder() + "Graphics Core/G434.bmp"),
          test_support::bmp_file(image, 24, true),
          test_support::bmp_file(image, 8, false),
          test_support::sdl_bmp_file(image),
          test_support::png_file(grey),
          test_support::jpeg_file(image, 75),
          bmp_of_lowest_height()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  // What the checker reads of the file: its first bytes alone.
  const kit::image_header header = kit::read_image_header(data, std::min(size, kit::image_header_bytes));
  kit::image_rgba image;
  std::string error;
  if (!kit::decode_image_memory(data, size, image, error)) return 0;
  if (!header.refusal.empty()) fuzz::finding("the header reader refuses a picture the decoder reads");
  if (header.size_known && (header.width != image.width || header.height != image.height))
    fuzz::finding("the header reader gives another size than the decoder");
  return 0;
}
