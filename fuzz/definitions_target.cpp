// Definition files: a file of creature, item, ability ... blocks read into the definition
// tables, as each of the three is read at the start of a run.
#include "fuzz/fuzz_support.h"
#include "script/definition_files.h"
#include "world/definitions.h"

namespace {
const char* const file_name = "fuzzeddefs.txt";
}

std::vector<fuzz::bytes> fuzz_seeds() {
  std::vector<fuzz::bytes> seeds;
  for (int n = 0; n < definition_file_count; ++n)
    seeds.push_back(fuzz::file_contents(fuzz::demo_folder() + "Scripts/" + definition_file_names[n]));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  // Every input reads into the tables as a run starts them, so none builds on another's blocks.
  construct_definition_tables();
  construct_definition_file_tables();
  fuzz::put_file(fuzz::data_folder_copy() + "Scripts/" + file_name, data, size);
  load_definition_file(file_name);
  return 0;
}
