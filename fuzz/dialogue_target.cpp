// Dialogue: a zone's dialogue script read into nodes, and every node's condition asked, as the
// talk screen asks them when it offers answers.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"

namespace {
const char* const script_name = "fuzzeddlg.txt";
}

std::vector<fuzz::bytes> fuzz_seeds() {
  std::vector<fuzz::bytes> seeds;
  for (const std::string& name : fuzz::files_in(fuzz::demo_folder() + "Scripts"))
    if (name.find("dlg") != std::string::npos)
      seeds.push_back(fuzz::file_contents(fuzz::demo_folder() + "Scripts/" + name));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  fuzz::put_file(fuzz::data_folder_copy() + "Scripts/" + script_name, data, size);
  auto record = std::make_unique<script_record>();
  if (tokenize_script(*record, script_kind_dialogue, script_name) && parse_dialogue_script(*record)) {
    for (int n = 0; n < dialogue_node_count; ++n) dialogue_node_blocked(n);
  }
  free_dialogue_nodes();
  return 0;
}
