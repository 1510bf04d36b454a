// The campaign source the builder reads: dv2_campaign's own build of a JSON document. The
// tool's main is compiled in under another name (cmake/DruvelFuzz.cmake), so the target runs
// exactly what an author runs.
#include "fuzz/fuzz_support.h"
#include "kit/folders.h"

// The command-line tool's entry point; the target calls it with an argv laid out as a shell would
// pass it.
int dv2_campaign_main(int argc, char** argv);

// Two seeds: the full campaign source, and a one-zone document that still holds each kind of
// block: layers with floor, exits, waypoints, routes and texts, then items and creatures.
std::vector<fuzz::bytes> fuzz_seeds() {
  const fuzz::bytes demo = fuzz::file_contents(std::string(DRUVEL_SOURCE_DIR) + "/data/sources/campaign.json");
  const std::string small =
      "{\"zones\": [{\"name\": \"Pond\", \"travel_group\": 1, \"script\": \"pond\",\n"
      "  \"entry_points\": [[64, 8], [8, 64], [64, 120], [120, 64]],\n"
      "  \"layers\": [{\"floor\": [\"3*128\", \"1*5\"], \"exits\": [[0, 0, 1, 128], [0, 0, 128, 1], [127, 0, 128, "
      "128], [0, 127, 128, 128]],\n"
      "    \"waypoints\": [{\"index\": 0, \"in_use\": 1, \"tile\": [4, 5], \"links\": [1, -1]}],\n"
      "    \"routes\": [{\"index\": 0, \"in_use\": 1, \"points\": [[1, 2], [3, 4]]}],\n"
      "    \"texts\": [{\"index\": 0, \"at\": [3, 3], \"text\": \"Here\"}]}],\n"
      "  \"items\": [{\"index\": 0, \"type\": 12, \"x\": 4000, \"y\": 4100, \"amount\": 3}],\n"
      "  \"creatures\": [{\"index\": 0, \"type\": 20, \"x\": 900, \"y\": 900, \"attitude_code\": 4}]}]}\n";
  return {demo, fuzz::bytes(small.begin(), small.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  const std::string source = fuzz::scratch_folder() + "campaign.json";
  const std::string built = fuzz::scratch_folder() + "campaign.dat";
  fuzz::put_file(source, data, size);
  // The previous input's output is removed first, so a build that fails cannot leave an earlier
  // success's file in place.
  kit::remove_file(built);
  std::string args[] = {"dv2_campaign", "build", source, built};
  // The pointers point into args, which outlives the call, and the array ends with a null pointer
  // as main's argv does.
  char* build_argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
  // Its return value is not checked: a document the tool rejects ends the input normally.
  dv2_campaign_main(4, build_argv);
  return 0;
}
