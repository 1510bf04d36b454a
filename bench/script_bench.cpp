// The script interpreter's hot path: statements, expressions and a while loop.
#include <benchmark/benchmark.h>

#include "script/interpreter.h"
#include "ui/message_log.h"
#include "world/global_tables.h"

namespace {

// A loop of arithmetic and comparisons that runs until the step limit stops it: 30001 steps.
constexpr const char* loop_script =
    "beginzonescript; int i, a, b, c; body;\n"
    "beginstate 0;\n"
    "while (1) {\n"
    "  a = a + i * 3 - b / 7;\n"
    "  if (a % 5 == 0 && b < 1000) { b = b + 1; } else { c = c - 1; }\n"
    "  i = i + 1;\n"
    "}\n"
    "break;\n";

void script_loop_to_step_limit(benchmark::State& state) {
  construct_global_tables();
  script_record r;
  init_script(r);
  if (!tokenize_script_text(r, script_kind_zone, "bench.txt", loop_script)) {
    state.SkipWithError("tokenizing failed");
    return;
  }
  const int32_t start = find_script_state(r, 0);
  int64_t statements = 0;
  for (auto _ : state) {
    r.error_flag = 0;  // the step limit flags the script; clear it for the next round
    benchmark::DoNotOptimize(run_script_statements(r, start));
    statements += 30001;
  }
  state.counters["statements_per_second"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(script_loop_to_step_limit)->Unit(benchmark::kMicrosecond);

void tokenize_zone_script(benchmark::State& state) {
  std::string text = "beginzonescript; int i, a, b, c; body;\n";
  for (int s = 0; s < 60; ++s)
    text += "beginstate " + std::to_string(s) +
            "; // state\n if (a > 3 && get_ran(1, 1, 6) == 6) { a = a + 1; print_num(a); }\n"
            "  else { set_state(" +
            std::to_string(s + 2) + "); }\nbreak;\n";
  script_record r;
  for (auto _ : state) {
    init_script(r);
    benchmark::DoNotOptimize(tokenize_script_text(r, script_kind_zone, "bench.txt", text));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(tokenize_zone_script)->Unit(benchmark::kMicrosecond);

}  // namespace
