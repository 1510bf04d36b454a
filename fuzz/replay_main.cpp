// Replays inputs through a fuzz target's entry point without a fuzzing engine: first the
// target's own seeds, then every file of the folders (or files) named on the command line, in
// name order. CTest runs it over the kept reproducers, so that what a fuzzer once found stays
// found. With --write-seeds FOLDER it writes the seeds as files instead, the corpus a fuzzer
// starts from (tools/fuzz.sh).
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// A loop bounded only by data must fail the replay as it fails the fuzzer, not merely slow the
// suite down: each input gets this many seconds (DRUVEL_REPLAY_TIMEOUT), far above what any
// takes in the sanitizer build.
unsigned input_seconds = 30;
const char* current_input = "";

void on_alarm(int) {
  const char text[] = "fuzz replay: an input ran out of time: ";
  (void)!write(2, text, sizeof text - 1);
  (void)!write(2, current_input, std::strlen(current_input));
  (void)!write(2, "\n", 1);
  std::abort();
}

void run(const fuzz::bytes& input, const std::string& name) {
  current_input = name.c_str();
  alarm(input_seconds);
  LLVMFuzzerTestOneInput(input.data(), input.size());
  alarm(0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  LLVMFuzzerInitialize(&argc, &argv);
  if (args.size() == 2 && args[0] == "--write-seeds") {
    fs::create_directories(args[1]);
    const std::vector<fuzz::bytes> seeds = fuzz_seeds();
    for (size_t n = 0; n < seeds.size(); ++n)
      fuzz::put_file(args[1] + "/seed" + std::to_string(n), seeds[n].data(), seeds[n].size());
    std::printf("%zu seeds written\n", seeds.size());
    return 0;
  }
  if (const char* limit = std::getenv("DRUVEL_REPLAY_TIMEOUT")) input_seconds = static_cast<unsigned>(std::atoi(limit));
  std::signal(SIGALRM, on_alarm);
  int count = 0;
  for (const fuzz::bytes& seed : fuzz_seeds()) {
    run(seed, "seed " + std::to_string(count));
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
      run(fuzz::file_contents(file.string()), file.string());
      ++count;
    }
  }
  std::printf("%d inputs replayed\n", count);
  return 0;
}
