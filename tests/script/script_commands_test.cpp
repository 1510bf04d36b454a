// The rows of the procedure and function tables against the two readers of a script: the game,
// which runs the call, and the checker, which reads the same text without running it. For every
// row, every script kind, and every edge of every value the row refuses, both must accept, or
// both refuse with the same line; and what they do must be what the edge says.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/zones.h"
#include "script/functions.h"
#include "script/interpreter.h"
#include "script/procedures.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "support/world_fixtures.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/zone.h"

using test_support::count_log_lines;

namespace {

constexpr int16_t owner_creature = 20;
constexpr int16_t owner_object = 5;
constexpr int16_t campaign_zones = 6;
constexpr int statement_line = 4;

const int16_t script_kinds[] = {script_kind_zone, script_kind_creature, script_kind_object, script_kind_dialogue};

// Which script kinds an edge is accepted in.
enum accepted_in : uint8_t { nowhere = 0, in_creatures = 1, in_objects = 2, in_both = 3, everywhere = 7 };
bool accepts(accepted_in where, int16_t kind) {
  if (where == everywhere) return true;
  if (kind == script_kind_creature) return (where & in_creatures) != 0;
  if (kind == script_kind_object) return (where & in_objects) != 0;
  return false;
}

struct edge {
  int16_t first, second;  // the value, and for a flag or a tile its second number
  accepted_in where;
};

// The edges of each test, written out here from what the game means by it, not from the code.
std::vector<edge> edges_of(const argument_check& c) {
  switch (c.test) {
    case value_test::range: {
      std::vector<edge> e{{c.low, 0, everywhere}, {c.high, 0, everywhere}};
      if (c.low > INT16_MIN) e.push_back({static_cast<int16_t>(c.low - 1), 0, nowhere});
      if (c.high < INT16_MAX) e.push_back({static_cast<int16_t>(c.high + 1), 0, nowhere});
      return e;
    }
    case value_test::flag:
      return {{0, 0, everywhere}, {109, 79, everywhere}, {-1, 0, nowhere},
              {110, 0, nowhere},  {0, -1, nowhere},      {0, 80, nowhere}};
    case value_test::tile:
      return {{0, 0, everywhere}, {127, 127, everywhere}, {-1, 0, nowhere},
              {128, 0, nowhere},  {0, -1, nowhere},       {0, 128, nowhere}};
    case value_test::campaign_zone: return {{0, 0, everywhere}, {5, 0, everywhere}, {-1, 0, nowhere}, {6, 0, nowhere}};
    case value_test::codex_entry:
      // Ten strings an entry in a library of 620.
      return {{0, 0, everywhere}, {61, 0, everywhere}, {-1, 0, nowhere}, {62, 0, nowhere}};
    case value_test::character:
      return {{-1, 0, in_creatures}, {0, 0, everywhere},    {229, 0, everywhere},  {230, 0, nowhere}, {999, 0, nowhere},
              {-2, 0, nowhere},      {1000, 0, everywhere}, {1039, 0, everywhere}, {1040, 0, nowhere}};
    case value_test::creature_or_owner:
      return {{-1, 0, in_creatures}, {0, 0, everywhere}, {229, 0, everywhere}, {230, 0, nowhere}, {-2, 0, nowhere}};
    case value_test::creature_or_negative_owner:
      return {
          {-1, 0, in_creatures}, {-5, 0, in_creatures}, {0, 0, everywhere}, {229, 0, everywhere}, {230, 0, nowhere}};
    case value_test::object_or_owner:
      return {{-1, 0, in_objects}, {0, 0, everywhere}, {599, 0, everywhere}, {600, 0, nowhere}, {-2, 0, nowhere}};
    case value_test::object_or_negative_owner:
      return {{-1, 0, in_objects}, {-7, 0, in_objects}, {0, 0, everywhere}, {599, 0, everywhere}, {600, 0, nowhere}};
    case value_test::target:
      return {{-1, 0, everywhere}, {0, 0, everywhere},    {229, 0, everywhere},  {230, 0, nowhere},
              {-2, 0, nowhere},    {1000, 0, everywhere}, {1039, 0, everywhere}, {1040, 0, nowhere}};
    case value_test::who_or_negative:
      return {{-1, 0, everywhere},   {0, 0, everywhere},    {229, 0, everywhere}, {230, 0, nowhere},
              {1000, 0, everywhere}, {1599, 0, everywhere}, {1600, 0, nowhere}};
    case value_test::negative_needs_owner: return {{-1, 0, in_both}, {0, 0, everywhere}};
    case value_test::actor:
      return {
          {-1, 0, in_creatures}, {0, 0, everywhere}, {229, 0, everywhere}, {230, 0, nowhere}, {1040, 0, everywhere}};
    case value_test::actor_in_groups:
      return {{-1, 0, in_creatures}, {0, 0, everywhere},    {229, 0, everywhere},
              {230, 0, nowhere},     {1039, 0, everywhere}, {1040, 0, nowhere}};
    case value_test::creature_or_group:
      return {{-1, 0, nowhere}, {0, 0, everywhere}, {229, 0, everywhere}, {230, 0, nowhere}, {5000, 0, everywhere}};
    case value_test::creature_owner_or_group:
      return {{-1, 0, in_creatures}, {-2, 0, nowhere}, {229, 0, everywhere}, {230, 0, nowhere}, {1000, 0, everywhere}};
    case value_test::none: return {};
  }
  return {};
}

// A value every check of a row accepts in any script kind, for the arguments an edge leaves.
int16_t good_value(const argument_check& c) {
  switch (c.test) {
    case value_test::range: return static_cast<int16_t>(std::clamp<int>(0, c.low, c.high));
    case value_test::tile: return 1;
    case value_test::target: return -1;
    default: return 0;
  }
}

// The arguments of a call: every number one its checks accept, then the edge put in.
std::vector<int16_t> arguments(const argument_checks& checks, int count, const argument_check* tested, const edge* e) {
  std::vector<int16_t> v(static_cast<size_t>(count), 0);
  for (const argument_check& c : checks)
    for (int k = 0; k < checked_argument_count(c); ++k) v[static_cast<size_t>(c.arg + k)] = good_value(c);
  if (tested != nullptr) {
    v[tested->arg] = e->first;
    if (checked_argument_count(*tested) == 2) v[static_cast<size_t>(tested->arg + 1)] = e->second;
  }
  return v;
}

// The world the calls run in: a party member, the owner creature, a creature in the last slot,
// the owner object, a campaign of six zones, and the console shown so that every message
// reaches the log.
void build_world() {
  test_support::place_creature(0, 10 * 256, 10 * 256, 0);
  test_support::place_creature(creature_slot_count - 1, 20 * 256, 20 * 256, 12);
  test_support::place_creature(owner_creature, 14 * 256, 10 * 256, 12);
  map_objects[owner_object].type = 1;
  campaign_header.zone_count = campaign_zones;
  party.console_shown = 1;
}

int16_t owner_of(int16_t kind) {
  return kind == script_kind_creature ? owner_creature : kind == script_kind_object ? owner_object : int16_t{0};
}

// A script whose state 0 holds `statement` on line 4, read as a script of `kind`.
bool load(script_record& r, int16_t kind, const std::string& statement) {
  const std::string text =
      "beginzonescript;\nvariables; int x; location l;\nbody; beginstate 0;\n" + statement + "\nbreak;\n";
  if (!test_support::load_script(r, script_kind_zone, text, owner_of(kind))) return false;
  r.kind = kind;
  build_world();
  return true;
}

// What the game does with the statement: whether it logged `line`.
bool game_logs(int16_t kind, const std::string& statement, const std::string& line) {
  script_record r;
  EXPECT_TRUE(load(r, kind, statement)) << statement;
  run_script_statements(r, find_script_state(r, 0));
  return count_log_lines(line) > 0;
}

// The text of a procedure call with these numbers, a literal for each string and the location
// variable for each location.
std::string procedure_text(const procedure_row& row, const std::vector<int16_t>& v) {
  std::string s = std::string(row.name) + "(";
  for (int i = 0; i < procedure_argument_slots && row.params[i] >= 0; ++i) {
    if (i > 0) s += ", ";
    s += row.params[i] == 0 ? std::to_string(v[static_cast<size_t>(i)]) : row.params[i] == 1 ? "l" : "\"s\"";
  }
  return s + ");";
}

int argument_count(const procedure_row& row) {
  int n = 0;
  while (n < procedure_argument_slots && row.params[n] >= 0) ++n;
  return n;
}

std::string kind_name(int16_t kind) {
  switch (kind) {
    case script_kind_zone: return "zone";
    case script_kind_creature: return "creature";
    case script_kind_object: return "object";
    default: return "dialogue";
  }
}

// The checker's reading of a procedure call: the refusals its literal arguments meet, after the
// statement checker has found the call well formed for the kind.
std::vector<refusal_line> checker_refusals(int16_t kind, const std::string& statement) {
  script_record r;
  EXPECT_TRUE(load(r, kind, statement)) << statement;
  std::vector<script_call_seen> calls;
  if (!check_script_states(r, &calls) || calls.size() != 1) return {refusal_line{"(not read)", 0, true}};
  return literal_argument_refusals(calls[0], r.name, kind);
}

TEST(CommandRows, TheProcedureTableIsWholeAndNamedOnce) {
  std::vector<std::string> names;
  for (int i = 0; i < procedure_count; ++i) {
    const procedure_row* row = procedure_row_of(i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->number, i);
    names.emplace_back(row->name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(procedure_row_of(procedure_count), nullptr);
  EXPECT_EQ(procedure_row_of(-1), nullptr);
}

// Each procedure from each script kind: served, or refused alike by the game and the checker.
TEST(CommandRows, TheGameAndTheCheckerRefuseTheSameScriptKindsForEachProcedure) {
  for (int i = 0; i < procedure_count; ++i) {
    const procedure_row& row = *procedure_row_of(i);
    const std::string statement = procedure_text(row, arguments(row.checks, argument_count(row), nullptr, nullptr));
    for (const int16_t kind : script_kinds) {
      SCOPED_TRACE(statement + " in a " + kind_name(kind) + " script");
      const bool served = (row.serves & script_kind_bit(kind)) != 0;
      const char* refusal = procedure_kind_refusal(row, kind);
      EXPECT_EQ(refusal == nullptr, served);
      if (served) continue;
      const std::string line = "test.txt" + std::string(refusal) + std::to_string(statement_line) + ".";
      EXPECT_TRUE(game_logs(kind, statement, line));
      script_record r;
      ASSERT_TRUE(load(r, kind, statement));
      EXPECT_FALSE(check_script_states(r, nullptr));
      EXPECT_EQ(count_log_lines(line), 1);
    }
  }
}

// Each check of each procedure, at each of its edges, in each kind the procedure serves.
TEST(CommandRows, TheGameAndTheCheckerHoldEachProcedureArgumentToTheSameRange) {
  int edges_tried = 0;
  for (int i = 0; i < procedure_count; ++i) {
    const procedure_row& row = *procedure_row_of(i);
    for (const argument_check& c : row.checks) {
      for (const edge& e : edges_of(c)) {
        const std::vector<int16_t> v = arguments(row.checks, argument_count(row), &c, &e);
        const std::string statement = procedure_text(row, v);
        for (const int16_t kind : script_kinds) {
          if ((row.serves & script_kind_bit(kind)) == 0) continue;
          SCOPED_TRACE(statement + " in a " + kind_name(kind) + " script");
          const bool accepted = accepts(e.where, kind);
          const std::string line =
              compose_refusal(c, "test.txt", statement_line, std::vector<argument_cell>(v.begin(), v.end()).data(),
                              procedure_call_error_message)
                  .text;
          // Another check of the row may refuse the value first (a negative source of
          // shoot_projectile in a zone script): then neither tells this check's line.
          const std::vector<refusal_line> seen = checker_refusals(kind, statement);
          const bool checker_told = !seen.empty() && seen[0].text == line;
          EXPECT_LE(seen.size(), 1u);
          EXPECT_EQ(game_logs(kind, statement, line), !accepted);
          EXPECT_EQ(checker_told, !accepted);
          ++edges_tried;
        }
      }
    }
  }
  EXPECT_GT(edges_tried, 300);
}

// ---- functions --------------------------------------------------------------------------------------

// The statement calling a function with these arguments.
std::string function_text(int table, const function_row& row, const std::vector<int16_t>& v) {
  if (table == function_table_0) return "x = " + std::string(row.name) + ";";
  std::string s = std::string(table == function_table_location ? "l = " : "x = ") + row.name + "(";
  for (size_t i = 0; i < v.size(); ++i) s += (i > 0 ? ", " : "") + std::to_string(v[i]);
  return s + ");";
}

int parameters_of(int table) { return table == function_table_location ? 1 : table; }

// Whether the checker refuses the statement with `line` (a refused function stops the reading).
bool checker_refuses(int16_t kind, const std::string& statement, const std::string& line) {
  script_record r;
  EXPECT_TRUE(load(r, kind, statement)) << statement;
  const bool read = check_script_states(r, nullptr);
  EXPECT_EQ(read, count_log_lines(line) == 0) << statement;
  return !read;
}

TEST(CommandRows, TheGameAndTheCheckerRefuseTheSameScriptKindsForEachFunction) {
  for (int table = 0; table < function_table_count; ++table) {
    const function_rows rows = function_table_rows(table);
    for (int i = 0; i < rows.count; ++i) {
      const function_row& row = rows.rows[i];
      ASSERT_NE(function_row_of(table, row.number), nullptr);
      EXPECT_STREQ(function_row_of(table, row.number)->name, row.name);
      const std::string statement =
          function_text(table, row, arguments(row.checks, parameters_of(table), nullptr, nullptr));
      for (const int16_t kind : script_kinds) {
        SCOPED_TRACE(statement + " in a " + kind_name(kind) + " script");
        const uint8_t bit = script_kind_bit(kind);
        const char* refusal = function_kind_refusal(table, row.number, kind);
        const bool served = (row.only & row.needs & bit) != 0;
        EXPECT_EQ(refusal == nullptr, served);
        if (served) continue;
        EXPECT_STREQ(refusal, (row.only & bit) == 0 ? row.only_refusal : function_call_error_message(table));
        const std::string line = "test.txt" + std::string(refusal) + std::to_string(statement_line) + ".";
        EXPECT_TRUE(game_logs(kind, statement, line));
        EXPECT_TRUE(checker_refuses(kind, statement, line));
      }
    }
  }
}

TEST(CommandRows, TheGameAndTheCheckerHoldEachFunctionArgumentToTheSameRange) {
  int edges_tried = 0;
  for (int table = 0; table < function_table_count; ++table) {
    const function_rows rows = function_table_rows(table);
    for (int i = 0; i < rows.count; ++i) {
      const function_row& row = rows.rows[i];
      for (const argument_check& c : row.checks) {
        const std::string message =
            c.style == refusal_style::unflagged_line ? c.what : function_call_error_message(table);
        for (const edge& e : edges_of(c)) {
          const std::vector<int16_t> v = arguments(row.checks, parameters_of(table), &c, &e);
          const std::string statement = function_text(table, row, v);
          for (const int16_t kind : script_kinds) {
            const uint8_t bit = script_kind_bit(kind);
            if ((row.only & row.needs & bit) == 0) continue;
            SCOPED_TRACE(statement + " in a " + kind_name(kind) + " script");
            const bool accepted = accepts(e.where, kind);
            const std::string line = "test.txt" + message + std::to_string(statement_line) + ".";
            EXPECT_EQ(game_logs(kind, statement, line), !accepted);
            EXPECT_EQ(checker_refuses(kind, statement, line), !accepted);
            ++edges_tried;
          }
        }
      }
    }
  }
  EXPECT_GT(edges_tried, 200);
}

}  // namespace
