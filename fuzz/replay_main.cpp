// Replays inputs through a fuzz target's entry point without a fuzzing engine: first the
// target's own seeds, then every file of the folders (or files) named on the command line, in
// name order. CTest runs it over the kept reproducers, so that what a fuzzer once found stays
// found. With --write-seeds FOLDER it writes the seeds as files instead, the corpus a fuzzer
// starts from (tools/fuzz.sh).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

// A loop bounded only by data must fail the replay as it fails the fuzzer, not merely slow the
// suite down: each input gets this many seconds (DRUVEL_REPLAY_TIMEOUT), far above what any
// takes in the sanitizer build.
unsigned input_seconds = 30;

// Watches each input from a thread of its own: one still running when its time is up ends the
// program, named.
class watchdog {
 public:
  watchdog() : thread_([this] { watch(); }) {}
  ~watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void start(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = name;
    ++input_;
    running_ = true;
    changed_.notify_all();
  }
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      if (!running_) {
        changed_.wait(lock);
        continue;
      }
      const unsigned long long input = input_;
      if (!changed_.wait_for(lock, std::chrono::seconds(input_seconds),
                             [&] { return quit_ || !running_ || input_ != input; })) {
        std::fprintf(stderr, "fuzz replay: an input ran out of time: %s\n", name_.c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string name_;
  unsigned long long input_ = 0;
  bool running_ = false, quit_ = false;
  std::thread thread_;
};

void run(watchdog& watch, const fuzz::bytes& input, const std::string& name) {
  watch.start(name);
  LLVMFuzzerTestOneInput(input.data(), input.size());
  watch.stop();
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
  watchdog watch;
  int count = 0;
  for (const fuzz::bytes& seed : fuzz_seeds()) {
    run(watch, seed, "seed " + std::to_string(count));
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
      std::printf("replaying %s\n", file.string().c_str());
      std::fflush(stdout);
      run(watch, fuzz::file_contents(file.string()), file.string());
      ++count;
    }
  }
  std::printf("%d inputs replayed\n", count);
  return 0;
}
