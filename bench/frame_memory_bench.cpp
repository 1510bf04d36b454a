// The peak memory of a demo frame at 1280 x 800 on both back ends in one run. A process's peak
// cannot be taken back, so each back end runs in a fresh copy of this program (the step
// benchmark below, started with the report file named in DRUVEL_MEMORY_REPORT), and the figures
// it writes come back as counters: the peak (`2d_peak_mb`, `gl_peak_mb`) and the resident size
// after each step, so that a change shows where it saves. Beside the peak stands the largest
// private memory seen at a step (`2d_private_mb`, `gl_private_mb`): what the process holds of its
// own, without the pages of shared libraries (for OpenGL, the driver's code) that a resident
// size counts in full.
//   start     the program before a window: world tables, libraries
//   window    the window and its back end (for OpenGL: the driver, its context and canvas)
//   data      interface pictures, the campaign and the first zone entered (its sheets preloaded)
//   frame     the zone's sheets loaded again and warm frames drawn
//   all       every sheet of the demo's data held at once besides (the demo as a whole)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/demo_zone.h"
#include "ui/screen_drawing.h"
#include "kit/picture.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"

extern char** environ;

namespace {

using bench_support::close_demo_zone;

constexpr const char* report_variable = "DRUVEL_MEMORY_REPORT";

// A size line of /proc/self/status ("VmRSS", "VmHWM") in megabytes; 0 when absent.
double status_megabytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t key_length = std::strlen(key);
  while (std::getline(status, line))
    if (line.compare(0, key_length, key) == 0 && line.size() > key_length && line[key_length] == ':')
      return std::strtod(line.c_str() + key_length + 1, nullptr) / 1024.0;
  return 0;
}

// The pages this process alone holds, in megabytes: Private_Clean + Private_Dirty of
// /proc/self/smaps_rollup; 0 when the kernel has no such file.
double private_megabytes() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  double kb = 0;
  while (std::getline(rollup, line))
    if (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)
      kb += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
  return kb / 1024.0;
}

// One back end's steps, in the process the parent started for it; the figures go to the report
// file as "name megabytes" lines. Skipped when started any other way: in a process that ran other
// benchmarks first its peak would be theirs.
void BM_DemoFrameMemorySteps(benchmark::State& state) {
  const char* report_path = std::getenv(report_variable);
  if (report_path == nullptr) {
    state.SkipWithError("started by BM_DemoFramePeakMemory, one process a back end");
    return;
  }
  std::ofstream report(report_path);
  double private_peak = 0;
  auto note = [&](const char* step) {
    report << step << "_mb " << status_megabytes("VmRSS") << "\n";
    const double own = private_megabytes();
    report << step << "_private_mb " << own << "\n";
    private_peak = std::max(private_peak, own);
  };
  for (auto _ : state) {
    note("start");
    auto window = bench_support::open_demo_window(state, static_cast<int>(state.range(0)), 1280, 800);
    if (!window) return;
    note("window");
    if (!bench_support::load_demo_zone(state)) return;
    note("data");
    reset_sprite_cache(false);
    preload_zone_sheets();
    for (int i = 0; i < 3; ++i) {
      build_draw_list();
      draw_screen();
    }
    note("frame");
    report << "frame_peak_mb " << status_megabytes("VmHWM") << "\n";
    // Every graphic file of the sprite folders held as a picture, as if the whole demo were cached.
    std::vector<picture_slot> sheets;
    for (int16_t n = 1000; n < 5000; ++n) {
      if (graphic_file_path(n).empty()) continue;
      sheets.emplace_back();
      load_pict_coloradj(sheets.back(), n, 0);
    }
    note("all");
    report << "sheets " << sheets.size() << "\n";
    sheets.clear();
    close_demo_zone(window);
  }
  report << "private_mb " << private_peak << "\n";
  report << "peak_mb " << status_megabytes("VmHWM") << "\n";
}
BENCHMARK(BM_DemoFrameMemorySteps)->Arg(kit::renderer_2d)->Arg(kit::renderer_opengl)->Iterations(1);

// Runs this program again for the step benchmark of one back end; its figures by name, empty
// when it failed.
std::vector<std::pair<std::string, double>> measure_in_own_process(int renderer, std::string& error) {
  std::vector<std::pair<std::string, double>> figures;
  const std::filesystem::path report_path =
      std::filesystem::temp_directory_path() / ("druvel_memory_" + std::to_string(getpid()) + ".txt");
  std::filesystem::remove(report_path);
  const std::string filter = "--benchmark_filter=^BM_DemoFrameMemorySteps/" + std::to_string(renderer) + "/";
  const std::string report_setting = std::string(report_variable) + "=" + report_path.string();
  std::vector<char*> environment;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, report_variable, std::strlen(report_variable)) != 0) environment.push_back(*e);
  environment.push_back(const_cast<char*>(report_setting.c_str()));
  environment.push_back(nullptr);
  char program[] = "/proc/self/exe";
  std::vector<char*> arguments{program, const_cast<char*>(filter.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's own benchmark table would interleave with this one's.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    error = std::string("the program could not be started again: ") + std::strerror(spawned);
    return figures;
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream report(report_path);
  std::string name;
  double value = 0;
  while (report >> name >> value) figures.emplace_back(name, value);
  report.close();
  std::filesystem::remove(report_path);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || figures.empty() || figures.back().first != "peak_mb") {
    error = "the step benchmark for renderer " + std::to_string(renderer) + " did not finish";
    figures.clear();
  }
  return figures;
}

void BM_DemoFramePeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    for (int renderer : {kit::renderer_2d, kit::renderer_opengl}) {
      std::string error;
      const auto figures = measure_in_own_process(renderer, error);
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
      }
      const std::string prefix = renderer == kit::renderer_opengl ? "gl_" : "2d_";
      for (const auto& [name, value] : figures) state.counters[prefix + name] = value;
    }
  }
}
BENCHMARK(BM_DemoFramePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
