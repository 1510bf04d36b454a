// The campaign file: the header read at start-up, then one zone read and entered (its creatures
// spawned, waypoints linked, the party placed) and the world run for a moment in it.
//
// The input is not a whole file (the demo's is 1.7 MB): its first byte picks the zone, level and
// entrance, the rest are edits to the demo's file (fuzz::read_edits).
#include "fuzz/fuzz_support.h"
#include "rules/zones.h"
#include "world/files.h"
#include "world/zone.h"

namespace {

constexpr int demo_zones = 6;

const fuzz::bytes& demo_file() {
  static const fuzz::bytes file = fuzz::file_contents(fuzz::demo_folder() + campaign_file_name);
  return file;
}

fuzz::file_edit put_word(size_t offset, int16_t value) {
  fuzz::file_edit e;
  e.offset = offset;
  e.data = {static_cast<uint8_t>(value & 0xff), static_cast<uint8_t>((value >> 8) & 0xff)};
  return e;
}

}  // namespace

std::vector<fuzz::bytes> fuzz_seeds() {
  std::vector<fuzz::bytes> seeds;
  for (uint8_t zone = 0; zone < demo_zones; ++zone) seeds.push_back(fuzz::write_edits(zone, {}));
  const size_t zone0 = sizeof(campaign_header_record);
  seeds.push_back(fuzz::write_edits(0x10, {put_word(0, 40)}));  // a header listing zones it lacks
  seeds.push_back(fuzz::write_edits(0x23, {put_word(zone0 + offsetof(zone_record, entry_points), -5)}));
  fuzz::file_edit cut;
  cut.cut = true;
  cut.offset = zone0 + sizeof(zone_record) / 2;
  seeds.push_back(fuzz::write_edits(0, {cut}));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  if (size < 1) return 0;
  static fuzz::edited_files file({fuzz::data_folder_copy() + campaign_file_name});
  file.show({&demo_file()});
  file.apply(fuzz::read_edits(data + 1, size - 1, {demo_file().size()}));
  fuzz::fresh_demo_world(2);
  if (!load_campaign_header()) return 0;
  const int16_t zone = static_cast<int16_t>(data[0] % demo_zones);
  enter_zone(zone, static_cast<int16_t>((data[0] >> 4) & 1), static_cast<int16_t>((data[0] >> 5) & 3));
  fuzz::run_world(20);
  return 0;
}
