// Script text: a creature, object or zone script as the game reads it from the Scripts folder
// (read, comments blanked, lower-cased, tokenized with its declarations).
#include <memory>

#include "fuzz/fuzz_support.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"

namespace {
const char* const script_name = "fuzzed.txt";
}

std::vector<fuzz::bytes> fuzz_seeds() {
  std::vector<fuzz::bytes> seeds;
  for (const char* name : {"villager.txt", "milldoor.txt", "oldmill.txt", "mobbasic.txt", "councillor.txt"})
    seeds.push_back(fuzz::file_contents(fuzz::demo_folder() + "Scripts/" + name));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  fuzz::put_file(fuzz::data_folder_copy() + "Scripts/" + script_name, data, size);
  auto record = std::make_unique<script_record>();
  // The kind only changes what a data file may say; one of the three world kinds stands for all.
  const int16_t kind = static_cast<int16_t>(script_kind_creature + size % 3);
  if (tokenize_script(*record, kind, script_name)) {
    // What the interpreter first asks of every script: its header and its states.
    find_token(*record, tok_block, block_begin_state);
  }
  return 0;
}
