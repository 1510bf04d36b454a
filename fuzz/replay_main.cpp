// Replays inputs through a fuzz target's entry point without a fuzzing engine: first the
// target's own seeds, then every file of the folders (or files) named on the command line, in
// name order. CTest runs it over the kept reproducers, so that what a fuzzer once found stays
// found. With --write-seeds FOLDER it writes the seeds as files instead, the corpus a fuzzer
// starts from (tools/fuzz.sh).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// A target with a long set-up does it here, outside the time of its first input.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

void run(const fuzz::bytes& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fuzz::start();
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  if (args.size() == 2 && args[0] == "--write-seeds") {
    fs::create_directories(args[1]);
    const std::vector<fuzz::bytes> seeds = fuzz_seeds();
    for (size_t n = 0; n < seeds.size(); ++n)
      fuzz::put_file(args[1] + "/seed" + std::to_string(n), seeds[n].data(), seeds[n].size());
    std::printf("%zu seeds written\n", seeds.size());
    return 0;
  }
  int count = 0;
  for (const fuzz::bytes& seed : fuzz_seeds()) {
    run(seed);
    ++count;
  }
  for (const std::string& arg : args) {
    std::vector<fs::path> files;
    if (fs::is_directory(arg)) {
      for (const auto& entry : fs::directory_iterator(arg))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    } else if (fs::exists(arg)) {
      files.push_back(arg);
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::printf("replaying %s\n", file.c_str());
      std::fflush(stdout);
      run(fuzz::file_contents(file.string()));
      ++count;
    }
  }
  std::printf("%d inputs replayed\n", count);
  return 0;
}
