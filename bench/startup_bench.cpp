// Start-up, measured the way a user meets it: whole processes, started fresh each time, so that
// loading the libraries and the first touch of every page the start-up writes are counted.
//
// BM_CheckerStartUp runs three processes side by side in each iteration: a bare process
// (/bin/true), dv2_check with no arguments (it loads its libraries and stops at the usage
// line: the floor that the checker's own code cannot go below) and dv2_check on the demo
// folder. It reports each one's wall time and page faults, and the checker's time as a
// multiple of the bare process.
//
// BM_StartToFirstTitleFrameFreshProcess starts this benchmark program again with
// DRUVEL_BENCH_START_CHILD set: the child runs the program's start-up (the
// tables, the settings, the main window, init_game) and draws the first title frame, then
// leaves. The parent reports the time from starting the child to its first title frame (the child
// works it out from the clock value passed down), to the child's end, and the child's page
// faults.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/window.h"
#include "ui/screen_drawing.h"
#include "render/map_drawing.h"
#include "rules/main_loop.h"
#include "ui/program_entry.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "world/files.h"
#include "script/global_tables.h"

extern char** environ;

namespace {

using steady = std::chrono::steady_clock;

struct process_run {
  double wall_ms = 0;
  long page_faults = 0;
  int exit_code = -1;
};

// Runs a program with its output thrown away and waits for it. The child is spawned, not
// forked: a fork copies this large process's page tables and makes it fault its pages back in,
// which the timing would charge to the program started.
process_run run_process(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // The settings given replace any of the same name.
  const auto overridden = [&env](const char* e) {
    for (const std::string& mine : env)
      if (const size_t eq = mine.find('='); eq != std::string::npos && std::strncmp(e, mine.c_str(), eq + 1) == 0)
        return true;
    return false;
  };
  for (char** e = environ; *e != nullptr; ++e)
    if (!overridden(*e)) envp.push_back(*e);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  process_run r;
  // (Through stdio: <fcntl.h> would clash with the game's file_handle.)
  FILE* null_out = std::fopen("/dev/null", "w");
  if (null_out == nullptr) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(null_out), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fileno(null_out), STDERR_FILENO);
  const auto start = steady::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  std::fclose(null_out);
  int status = 0;
  rusage usage{};
  if (spawned != 0 || wait4(pid, &status, 0, &usage) < 0) return r;
  r.wall_ms = std::chrono::duration<double, std::milli>(steady::now() - start).count();
  r.page_faults = usage.ru_minflt + usage.ru_majflt;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const std::string binary_dir = DRUVEL_BINARY_DIR;
const std::string demo_folder = binary_dir + "/demo/Druvel 2 Files";

void BM_CheckerStartUp(benchmark::State& state) {
  const std::string checker = binary_dir + "/dv2_check";
  process_run bare, floor, check;
  int runs = 0;
  for (auto _ : state) {
    const process_run b = run_process({"/bin/true"});
    const process_run f = run_process({checker});
    const process_run c = run_process({checker, demo_folder});
    if (c.exit_code != 0 || f.exit_code != 2) {
      state.SkipWithError("dv2_check did not run cleanly on the demo folder");
      return;
    }
    bare.wall_ms += b.wall_ms, floor.wall_ms += f.wall_ms, check.wall_ms += c.wall_ms;
    bare.page_faults += b.page_faults, floor.page_faults += f.page_faults, check.page_faults += c.page_faults;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["bare_ms"] = bare.wall_ms / runs;
  state.counters["libs_only_ms"] = floor.wall_ms / runs;
  state.counters["check_ms"] = check.wall_ms / runs;
  state.counters["check_x_bare"] = check.wall_ms / bare.wall_ms;
  state.counters["bare_faults"] = static_cast<double>(bare.page_faults) / runs;
  state.counters["libs_only_faults"] = static_cast<double>(floor.page_faults) / runs;
  state.counters["check_faults"] = static_cast<double>(check.page_faults) / runs;
}
BENCHMARK(BM_CheckerStartUp)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- the program's start to its first title frame, in a fresh process ----------------------

constexpr const char* child_variable = "DRUVEL_BENCH_START_CHILD";

// Where the child leaves the time it saw.
std::string child_report_file() { return binary_dir + "/start_to_title_ms.txt"; }

// The child's side: the start-up of run_program up to the first frame of the title screen,
// with the settings a returning player has (no start-up dialog, a window of 1024 x 768), then
// the time since the parent forked, from the clock value it passed down. Sound is left out:
// the program starts it after the first frame's set-up. Registered only in the child, which
// runs it alone through the benchmark filter, so the game's statics are all set up by then.
void start_child(benchmark::State& state) {
  const char* forked_at = std::getenv(child_variable);
  for (auto _ : state) {
  }
  construct_global_tables();
  init_file_paths_from(binary_dir + "/demo", std::nullopt, std::nullopt);
  build_default_settings(settings, 1024, 768);
  settings.words[sw_skip_start_dialog] = 1;
  settings.words[sw_windowed] = 1;
  create_main_window();
  if (!kit_window || !kit_window->is_open()) _exit(3);
  init_game();
  resync_timers();
  draw_screen();
  kit_window->flip();
  const long long now_ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count();
  if (std::FILE* out = std::fopen(child_report_file().c_str(), "w")) {
    std::fprintf(out, "%.3f\n", static_cast<double>(now_ns - std::atoll(forked_at)) / 1e6);
    std::fclose(out);
  }
  _exit(0);
}

[[maybe_unused]] const bool child_registered = [] {
  if (std::getenv(child_variable) == nullptr) return false;
  benchmark::RegisterBenchmark("start_child", start_child)->Iterations(1);
  return true;
}();

void BM_StartToFirstTitleFrameFreshProcess(benchmark::State& state) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    state.SkipWithError("cannot find this program");
    return;
  }
  self[n] = '\0';
  double wall = 0, bare = 0, seen = 0;
  long faults = 0;
  int runs = 0;
  for (auto _ : state) {
    const long long forked_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch()).count();
    const process_run r = run_process({self, "--benchmark_filter=^start_child/"},
                                      {std::string(child_variable) + "=" + std::to_string(forked_ns),
                                       "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    if (r.exit_code != 0) {
      state.SkipWithError("the start-up child failed");
      return;
    }
    bare += run_process({"/bin/true"}).wall_ms;
    wall += r.wall_ms;
    if (std::FILE* in = std::fopen(child_report_file().c_str(), "r")) {
      double ms = 0;
      if (std::fscanf(in, "%lf", &ms) == 1) seen += ms;
      std::fclose(in);
    }
    faults += r.page_faults;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["start_to_title_ms"] = seen / runs;
  state.counters["start_to_exit_ms"] = wall / runs;
  state.counters["bare_ms"] = bare / runs;
  state.counters["faults"] = static_cast<double>(faults) / runs;
}
BENCHMARK(BM_StartToFirstTitleFrameFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
