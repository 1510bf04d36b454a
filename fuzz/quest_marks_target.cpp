// The quest-mark table: the minimap's marks, read row by row from the campaign's text file.
#include <string>

#include "fuzz/fuzz_support.h"
#include "ui/panels.h"

std::vector<fuzz::bytes> fuzz_seeds() { return {fuzz::file_contents(fuzz::demo_folder() + quest_mark_file_name)}; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  fuzz::put_file(fuzz::data_folder_copy() + quest_mark_file_name, data, size);
  load_quest_mark_table();
  return 0;
}
