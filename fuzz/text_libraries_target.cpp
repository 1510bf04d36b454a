// Text libraries: a library file read on first use, then every string of it fetched as the
// interface fetches them.
#include "fuzz/fuzz_support.h"
#include "script/text_libraries.h"
#include "world/text_libraries.h"

namespace {
constexpr int library = 1;  // the skill names: a library like any other
}

std::vector<fuzz::bytes> fuzz_seeds() {
  std::vector<fuzz::bytes> seeds;
  for (const std::string& name : fuzz::files_in(fuzz::demo_folder() + "Scripts"))
    if (name.rfind("text", 0) == 0) seeds.push_back(fuzz::file_contents(fuzz::demo_folder() + "Scripts/" + name));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  free_text_libraries();
  clear_text_library_tables();
  fuzz::put_file(fuzz::data_folder_copy() + "Scripts/" + text_library_file_name(library), data, size);
  char text[256];
  if (load_text_library(library))
    for (int n = 0; n < text_library_string_count; ++n)
      get_text_library_string(text, sizeof text, library, static_cast<int16_t>(n));
  free_text_libraries();
  clear_text_library_tables();
  return 0;
}
