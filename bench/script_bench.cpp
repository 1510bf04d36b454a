// The script interpreter's hot path: statements, expressions and a while loop, each measured
// against Lua 5.4 running the same work in the same process. The counter `vs_lua` is Lua's
// time over ours: above 1 the game's interpreter is the faster.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <ctime>
#include <string>

#include "script/interpreter.h"
#include "world/message_log.h"
#include "world/global_tables.h"
#include "world/utilities.h"

namespace {

// Both sides are timed in this thread's processor time: on a shared machine the wall clock
// drifts with the load, and the two sides would be measured under different loads.
struct bench_clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

double seconds_since(double t) { return bench_clock::now() - t; }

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

// The same loop in Lua, for as many rounds as the script completes, every stored value cut to
// 16 bits as the script's are. `b` stays in 0-1000, so Lua's floor division and modulo agree
// with the script's truncating ones here.
constexpr const char* loop_lua =
    "return function(rounds)\n"
    "  local i, a, b, c = 0, 0, 0, 0\n"
    "  while true do\n"
    "    if i == rounds then break end\n"
    "    a = ((a + (i * 3 - b // 7)) + 32768 & 0xFFFF) - 32768\n"
    "    if a % 5 == 0 and b < 1000 then b = ((b + 1) + 32768 & 0xFFFF) - 32768\n"
    "    else c = ((c - 1) + 32768 & 0xFFFF) - 32768 end\n"
    "    i = ((i + 1) + 32768 & 0xFFFF) - 32768\n"
    "  end\n"
    "  return a, b, c\n"
    "end\n";

// A built-in call in a loop: the dice, through the same C function on both sides.
constexpr const char* dice_script =
    "beginzonescript; int i, x; body;\n"
    "beginstate 0;\n"
    "while (1) {\n"
    "  x = get_ran(1, 1, 6);\n"
    "  i = i + 1;\n"
    "}\n"
    "break;\n";

constexpr const char* dice_lua =
    "return function(rounds)\n"
    "  local i, x = 0, 0\n"
    "  while true do\n"
    "    if i == rounds then break end\n"
    "    x = get_ran(1, 1, 6)\n"
    "    i = ((i + 1) + 32768 & 0xFFFF) - 32768\n"
    "  end\n"
    "  return x\n"
    "end\n";

int lua_get_ran(lua_State* L) {
  const auto n = static_cast<int16_t>(luaL_checkinteger(L, 1));
  const auto low = static_cast<int16_t>(luaL_checkinteger(L, 2));
  const auto high = static_cast<int16_t>(luaL_checkinteger(L, 3));
  lua_pushinteger(L, get_ran(n, low, high));
  return 1;
}

// A Lua state holding the compiled function of `source`, left on the stack's top.
struct lua_side {
  lua_State* L = luaL_newstate();
  explicit lua_side(const char* source) {
    luaL_openlibs(L);
    lua_register(L, "get_ran", lua_get_ran);
    if (luaL_dostring(L, source) != LUA_OK) L = nullptr;
  }
  ~lua_side() {
    if (L != nullptr) lua_close(L);
  }
  // Runs the function for `rounds` and answers its first result.
  int64_t run(int64_t rounds) {
    lua_pushvalue(L, -1);
    lua_pushinteger(L, rounds);
    lua_call(L, 1, 1);
    const int64_t first = lua_tointeger(L, -1);
    lua_pop(L, 1);
    return first;
  }
};

int16_t script_int(const script_record& r, const char* name) {
  for (int v = 0; v < int_variable_count; ++v)
    if (std::string(r.int_names[v]) == name) return r.int_values[v];
  return 0;
}

// Runs `script` to the step limit and `lua` for the rounds the script completed, alternately,
// and reports the two times and their ratio.
void against_lua(benchmark::State& state, const char* script, const char* lua) {
  construct_global_tables();
  script_record r;
  init_script(r);
  if (!tokenize_script_text(r, script_kind_zone, "bench.txt", script)) {
    state.SkipWithError("tokenizing failed");
    return;
  }
  lua_side side(lua);
  if (side.L == nullptr) {
    state.SkipWithError("the Lua side did not compile");
    return;
  }
  const int32_t start = find_script_state(r, 0);
  double ours = 0, theirs = 0;
  int64_t statements = 0;
  for (auto _ : state) {
    for (int v = 0; v < int_variable_count; ++v) r.int_values[v] = 0;
    r.error_flag = 0;  // the step limit flags the script; clear it for the next round
    auto t = bench_clock::now();
    benchmark::DoNotOptimize(run_script_statements(r, start));
    ours += seconds_since(t);
    statements += 30001;
    const int16_t rounds = script_int(r, "i");
    t = bench_clock::now();
    benchmark::DoNotOptimize(side.run(rounds));
    theirs += seconds_since(t);
  }
  log_next_line = 0;
  state.counters["statements_per_second"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
  state.counters["ours_us"] = benchmark::Counter(ours * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["lua_us"] = benchmark::Counter(theirs * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["vs_lua"] = ours > 0 ? theirs / ours : 0;
}

void script_loop_to_step_limit(benchmark::State& state) { against_lua(state, loop_script, loop_lua); }
BENCHMARK(script_loop_to_step_limit)->Unit(benchmark::kMicrosecond);

void builtin_call_in_a_loop(benchmark::State& state) { against_lua(state, dice_script, dice_lua); }
BENCHMARK(builtin_call_in_a_loop)->Unit(benchmark::kMicrosecond);

// Starting the last state of a zone script of `range(0)` states (as a zone script's state runs:
// looked up by number, then run to its break) against calling the last of as many Lua
// functions kept in a table by number. Both compute the same value. With `range(1)` set the
// state is found by walking the declarations, as without the index built with the tokens.
void last_of_many_states(benchmark::State& state) {
  construct_global_tables();
  const int states = static_cast<int>(state.range(0));
  std::string text = "beginzonescript; int a; body;\n";
  std::string lua = "local a = 0\nlocal states = {}\n";
  for (int s = 0; s < states; ++s) {
    text += "beginstate " + std::to_string(s) + ";\na = a + " + std::to_string(s % 7) + ";\nbreak;\n";
    lua += "states[" + std::to_string(s) + "] = function() a = ((a + " + std::to_string(s % 7) +
           ") + 32768 & 0xFFFF) - 32768 end\n";
  }
  lua += "return function(n) states[n]() return a end\n";
  script_record r;
  init_script(r);
  if (!tokenize_script_text(r, script_kind_zone, "bench.txt", text)) {
    state.SkipWithError("tokenizing failed");
    return;
  }
  if (state.range(1) != 0) r.state_index_size = r.tokens.size() + 1;
  lua_side side(lua.c_str());
  if (side.L == nullptr) {
    state.SkipWithError("the Lua side did not compile");
    return;
  }
  const int16_t last = static_cast<int16_t>(states - 1);
  double ours = 0, theirs = 0;
  constexpr int runs = 200;
  int64_t lua_a = 0;
  for (auto _ : state) {
    auto t = bench_clock::now();
    for (int k = 0; k < runs; ++k) benchmark::DoNotOptimize(run_script_statements(r, find_script_state(r, last)));
    ours += seconds_since(t);
    t = bench_clock::now();
    for (int k = 0; k < runs; ++k) lua_a = side.run(last);
    theirs += seconds_since(t);
  }
  if (static_cast<int16_t>(lua_a) != script_int(r, "a")) state.SkipWithError("the two sides differ");
  state.counters["ours_ns"] =
      benchmark::Counter(ours * 1e9 / runs, benchmark::Counter::kAvgIterations);
  state.counters["lua_ns"] = benchmark::Counter(theirs * 1e9 / runs, benchmark::Counter::kAvgIterations);
  state.counters["vs_lua"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(last_of_many_states)
    ->ArgNames({"states", "walk"})
    ->ArgsProduct({{1, 10, 100, 5000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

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
