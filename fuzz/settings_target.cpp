// The settings file: read at start-up, each value checked, then used for the key names the
// settings screen lists.
#include "fuzz/fuzz_support.h"
#include "ui/events.h"
#include "world/settings.h"

std::vector<fuzz::bytes> fuzz_seeds() {
  settings_record record;
  build_default_settings(record, 1920, 1080);
  record.words[sw_format] = 1;
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  fuzz::bytes whole(p, p + sizeof record);
  return {whole, fuzz::bytes(whole.begin(), whole.begin() + 100)};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  fuzz::put_file(settings_file_path(), data, size);
  load_settings_for_desktop(1920, 1080);
  char name[64];
  for (int n = 0; n < command_count; ++n)
    get_key_name(settings.words[sw_first_key + n], settings.words[sw_first_modifier + n], name, sizeof name);
  large_text_setting();
  return 0;
}
