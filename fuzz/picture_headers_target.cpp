// Picture headers as the data checker reads them: a graphic file's header through the kit's
// header reader, which the checker trusts to say a sheet's size, or why the game cannot read
// it, without decoding it; the reader also holds the header to the file's length, as the
// decoders do before they reserve a picture. The reader is asked twice, from the file's first
// bytes and from the whole file, and the two must agree where the first bytes tell anything.
// The whole file is decoded too, and it must agree with both: a header refused for a picture the
// decoder reads, or a size other than the decoded one, is a finding.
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

// A sheet cut short: its header whole, its pixels gone.
fuzz::bytes cut_sheet() {
  fuzz::bytes bmp = test_support::bmp_file(test_support::patterned_image(16, 16, 5), 24, false);
  bmp.resize(64);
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
          test_support::jpeg_file(test_support::patterned_image(40, 24, 1), 20, true),
          bmp_of_lowest_height(),
          cut_sheet()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  // What the checker reads of the file: its first bytes, with the file's length.
  const kit::image_header first = kit::read_image_header(data, std::min(size, kit::image_header_bytes), size);
  const kit::image_header whole = kit::read_image_header(data, size, size);
  if (!first.refusal.empty() && first.refusal != whole.refusal)
    fuzz::finding("the first bytes refuse a picture the whole file does not, or in other words");
  if (first.size_known && (!whole.size_known || first.width != whole.width || first.height != whole.height))
    fuzz::finding("the first bytes give another size than the whole file");
  kit::image_rgba image;
  std::string error;
  if (!kit::decode_image_memory(data, size, image, error)) {
    if (!whole.refusal.empty() && error != whole.refusal)
      fuzz::finding("the decoder refuses a picture the header refuses in other words");
    return 0;
  }
  for (const kit::image_header* header : {&first, &whole}) {
    if (!header->refusal.empty()) fuzz::finding("the header reader refuses a picture the decoder reads");
    if (header->size_known && (header->width != image.width || header->height != image.height))
      fuzz::finding("the header reader gives another size than the decoder");
  }
  return 0;
}
