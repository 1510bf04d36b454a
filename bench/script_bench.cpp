// The script interpreter's hot path: statements, expressions and a while loop, each measured
// against Lua 5.4 running the same work in the same process. The counter `vs_lua` is Lua's
// time over ours: above 1 the game's interpreter is the faster.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "script/interpreter.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"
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

// A two-argument built-in in a loop: the turn counter's difference, computed on both sides by
// the same rule (the game's counter wraps at 10000), so that the call's own way in and out is
// what the loop measures rather than the dice.
constexpr const char* tick_script =
    "beginzonescript; int i, x; body;\n"
    "beginstate 0;\n"
    "while (1) {\n"
    "  x = tick_difference(i, 5);\n"
    "  i = i + 1;\n"
    "}\n"
    "break;\n";

constexpr const char* tick_lua =
    "return function(rounds)\n"
    "  local i, x = 0, 0\n"
    "  while true do\n"
    "    if i == rounds then break end\n"
    "    x = tick_difference(i, 5)\n"
    "    i = ((i + 1) + 32768 & 0xFFFF) - 32768\n"
    "  end\n"
    "  return x\n"
    "end\n";

int lua_tick_difference(lua_State* L) {
  const auto x = static_cast<int16_t>(luaL_checkinteger(L, 1));
  const auto y = static_cast<int16_t>(luaL_checkinteger(L, 2));
  lua_pushinteger(L, static_cast<int16_t>(y < x ? y - x + 10000 : y - x));
  return 1;
}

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
    lua_register(L, "tick_difference", lua_tick_difference);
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

// Tokenizes `text` as a zone script into `r`, and checks that `side` compiled; false, with the
// benchmark skipped, when either failed.
bool both_sides_ready(benchmark::State& state, script_record& r, const char* text, const lua_side& side) {
  init_script(r);
  if (!tokenize_script_text(r, script_kind_zone, "bench.txt", text)) {
    state.SkipWithError("tokenizing failed");
    return false;
  }
  if (side.L == nullptr) {
    state.SkipWithError("the Lua side did not compile");
    return false;
  }
  return true;
}

// Runs `script` to the step limit and `lua` for the rounds the script completed, alternately,
// and reports the two times and their ratio.
void against_lua(benchmark::State& state, const char* script, const char* lua) {
  construct_global_tables();
  script_record r;
  lua_side side(lua);
  if (!both_sides_ready(state, r, script, side)) return;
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

void two_argument_builtin_in_a_loop(benchmark::State& state) { against_lua(state, tick_script, tick_lua); }
BENCHMARK(two_argument_builtin_in_a_loop)->Unit(benchmark::kMicrosecond);

// Procedure calls in a loop: the dispatcher's path from a call's token to its procedure, over
// procedures of every part of the table (flags, the travel map, the port rectangles), with a
// flag read back through a function. No Lua side: Lua has no procedures to dispatch.
constexpr const char* procedure_script =
    "beginzonescript; int i, x; body;\n"
    "beginstate 0;\n"
    "while (1) {\n"
    "  set_flag(5, i % 80, i);\n"
    "  inc_flag(6, 3, 1);\n"
    "  change_world_map(i % 4);\n"
    "  set_port_source(i, 1, 2, 3);\n"
    "  x = get_flag(5, 3) + x;\n"
    "  i = i + 1;\n"
    "}\n"
    "break;\n";

void procedure_calls_in_a_loop(benchmark::State& state) {
  construct_global_tables();
  script_record r;
  init_script(r);
  if (!tokenize_script_text(r, script_kind_zone, "bench.txt", procedure_script)) {
    state.SkipWithError("tokenizing failed");
    return;
  }
  const int32_t start = find_script_state(r, 0);
  int64_t statements = 0;
  for (auto _ : state) {
    for (int v = 0; v < int_variable_count; ++v) r.int_values[v] = 0;
    r.error_flag = 0;  // the step limit flags the script; clear it for the next round
    benchmark::DoNotOptimize(run_script_statements(r, start));
    statements += 30001;
  }
  log_next_line = 0;
  if (script_int(r, "i") < 1000) state.SkipWithError("the loop stopped early");
  state.counters["statements_per_second"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
}
BENCHMARK(procedure_calls_in_a_loop)->Unit(benchmark::kMicrosecond);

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
  lua_side side(lua.c_str());
  if (!both_sides_ready(state, r, text.c_str(), side)) return;
  if (state.range(1) != 0) r.state_index_size = r.tokens.size() + 1;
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
  state.counters["ours_ns"] = benchmark::Counter(ours * 1e9 / runs, benchmark::Counter::kAvgIterations);
  state.counters["lua_ns"] = benchmark::Counter(theirs * 1e9 / runs, benchmark::Counter::kAvgIterations);
  state.counters["vs_lua"] = ours > 0 ? theirs / ours : 0;
}
BENCHMARK(last_of_many_states)
    ->ArgNames({"states", "walk"})
    ->ArgsProduct({{1, 10, 100, 5000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The bytes a record's token array and the tables built from it take.
template <class T>
size_t bytes_of(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}
size_t table_bytes(const script_record& r) {
  const expression_cache& c = r.expressions;
  return bytes_of(r.tokens) + bytes_of(r.bracket_partners) + bytes_of(r.statement_stops) + bytes_of(c.at) +
         bytes_of(c.expressions) + bytes_of(c.code) + bytes_of(c.statements) + bytes_of(c.exits) + bytes_of(c.plan_at);
}

// One straight-line state of `range(0)` statements (assignments of one operator and of several,
// and single-statement ifs, in turn), run from its start to its break, against one Lua function
// of the same statements. Every stored value is cut to 16 bits on both sides; no division or
// modulo is used, so Lua's flooring ones never come in. Both answer the same four values.
void long_state(benchmark::State& state) {
  construct_global_tables();
  const int statements = static_cast<int>(state.range(0));
  std::string text = "beginzonescript; int a, b, c, d; body;\nbeginstate 0;\n";
  std::string lua = "return function()\n  local a, b, c, d = 0, 0, 0, 0\n";
  auto cut = [](const std::string& e) { return "((" + e + ") + 32768 & 0xFFFF) - 32768"; };
  for (int s = 0; s < statements; ++s) {
    const std::string k = std::to_string(s % 13 + 1);
    switch (s % 4) {
      case 0:
        text += "a = a + " + k + ";\n";
        lua += "  a = " + cut("a + " + k) + "\n";
        break;
      case 1:
        text += "b = a * 3 - b;\n";
        lua += "  b = " + cut("a * 3 - b") + "\n";
        break;
      case 2:
        text += "if (a > b) c = c + 1;\n";
        lua += "  if a > b then c = " + cut("c + 1") + " end\n";
        break;
      default:
        text += "d = d + c * 2 - a;\n";
        lua += "  d = " + cut("d + c * 2 - a") + "\n";
        break;
    }
  }
  text += "break;\n";
  lua += "  return a, b, c, d\nend\n";
  script_record r;
  lua_side side(lua.c_str());
  if (!both_sides_ready(state, r, text.c_str(), side)) return;
  // Enough runs a round that the shortest state is timed over some microseconds.
  const int runs = std::max(1, 20000 / statements);
  double ours = 0, theirs = 0;
  int16_t lua_values[4] = {};
  for (auto _ : state) {
    auto t = bench_clock::now();
    for (int k = 0; k < runs; ++k) {
      for (int v = 0; v < 4; ++v) r.int_values[v] = 0;
      benchmark::DoNotOptimize(run_script_statements(r, find_script_state(r, 0)));
    }
    ours += seconds_since(t);
    t = bench_clock::now();
    for (int k = 0; k < runs; ++k) {
      lua_pushvalue(side.L, -1);
      lua_call(side.L, 0, 4);
      for (int v = 0; v < 4; ++v) lua_values[v] = static_cast<int16_t>(lua_tointeger(side.L, v - 4));
      lua_pop(side.L, 4);
    }
    theirs += seconds_since(t);
  }
  if (r.error_flag != 0) state.SkipWithError("the script failed");
  for (int v = 0; v < 4; ++v)
    if (lua_values[v] != r.int_values[v]) state.SkipWithError("the two sides differ");
  const double per = static_cast<double>(runs) * statements;
  state.counters["ours_ns_per_statement"] = benchmark::Counter(ours * 1e9 / per, benchmark::Counter::kAvgIterations);
  state.counters["lua_ns_per_statement"] = benchmark::Counter(theirs * 1e9 / per, benchmark::Counter::kAvgIterations);
  state.counters["vs_lua"] = ours > 0 ? theirs / ours : 0;
  state.counters["table_bytes_per_statement"] = static_cast<double>(table_bytes(r)) / statements;
}
BENCHMARK(long_state)
    ->ArgName("statements")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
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
