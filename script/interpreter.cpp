// Statements, states and the interpreter (see script/interpreter.h).
#include "script/interpreter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "script/expressions.h"
#include "script/procedures.h"
#include "script/script_errors.h"
#include "script/token_reading.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/message_log.h"
#include "script/script_world.h"

// ---------------------------------------------------------------------------------------------
// Error lines

void flag_script_error(script_record& record) {
  record.error_flag = 1;
  ++record.error_count;
}

void script_error(script_record& record, const char* message, int line, int16_t colour) {
  add_log_line_parts_color(record.name, message, "", "", line, ".", colour, 0);
  flag_script_error(record);
}

void script_error_no_line(script_record& record, const char* message, int16_t colour) {
  add_log_line_parts_color(record.name, message, "", "", -1, "", colour, 0);
  flag_script_error(record);
}

// ---------------------------------------------------------------------------------------------
// The record

void init_script(script_record& record) {
  destroy_script(record);
  std::memset(record.name, 0, sizeof record.name);
  record.kind = script_kind_none;
  record.token_capacity = 0;
  record.error_flag = 0;
  record.owner = 0;
  std::memset(record.int_names, 0, sizeof record.int_names);
  std::memset(record.int_values, 0, sizeof record.int_values);
  std::memset(record.location_names, 0, sizeof record.location_names);
  for (point& p : record.location_values) p = point{};
  std::memset(record.string_names, 0, sizeof record.string_names);
  record.error_count = 0;
}

void destroy_script(script_record& record) {
  record.literals.clear();
  record.literals.shrink_to_fit();
  record.tokens.clear();
  record.tokens.shrink_to_fit();
  record.token_capacity = 0;
  record.bracket_partners = {};
  record.statement_stops = {};
  reset_expression_cache(record);
  for (int i = 0; i < string_variable_count; ++i) {
    record.string_texts[i].reset();
    std::memset(record.string_names[i], 0, variable_name_size);
  }
}

namespace {

void put16(uint8_t* out, int offset, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  out[offset] = static_cast<uint8_t>(u & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(u >> 8);
}

void put32(uint8_t* out, int offset, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) out[offset + b] = static_cast<uint8_t>((u >> (8 * b)) & 0xFF);
}

int16_t get16(const uint8_t* in, int offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8)));
}

int32_t get32(const uint8_t* in, int offset) {
  uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(in[offset + b]) << (8 * b);
  return static_cast<int32_t>(u);
}

// Copies a fixed text field, always leaving it NUL-terminated and zero-padded.
void get_name(const uint8_t* in, int offset, char* out, int size) {
  std::memset(out, 0, static_cast<size_t>(size));
  for (int i = 0; i < size - 1 && in[offset + i] != 0; ++i) out[i] = static_cast<char>(in[offset + i]);
}

void put_name(uint8_t* out, int offset, const char* name, int size) {
  for (int i = 0; i < size - 1 && name[i] != 0; ++i) out[offset + i] = static_cast<uint8_t>(name[i]);
}

}  // namespace

void serialise_script_record(const script_record& record, uint8_t* out) {
  namespace f = script_file;
  std::memset(out, 0, f::size);
  put_name(out, f::name, record.name, script_name_size);
  put16(out, f::kind, record.kind);
  put32(out, f::token_capacity, record.token_capacity);
  out[f::error_flag] = record.error_flag;
  put16(out, f::owner, record.owner);
  for (int v = 0; v < int_variable_count; ++v) {
    put_name(out, f::int_names + v * variable_name_size, record.int_names[v], variable_name_size);
    put16(out, f::int_values + v * 2, record.int_values[v]);
  }
  for (int v = 0; v < location_variable_count; ++v) {
    put_name(out, f::location_names + v * variable_name_size, record.location_names[v], variable_name_size);
    put32(out, f::location_values + v * 8, record.location_values[v].x);
    put32(out, f::location_values + v * 8 + 4, record.location_values[v].y);
  }
  for (int v = 0; v < string_variable_count; ++v)
    put_name(out, f::string_names + v * variable_name_size, record.string_names[v], variable_name_size);
}

void serialise_absent_script_record(uint8_t* out) {
  std::memset(out, 0, script_file::size);
  put16(out, script_file::kind, script_kind_none);
}

bool deserialise_script_record(const uint8_t* in, script_record& record) {
  namespace f = script_file;
  init_script(record);
  const int16_t kind = get16(in, f::kind);
  if (kind < script_kind_data || kind > script_kind_text_library) return false;
  get_name(in, f::name, record.name, script_name_size);
  record.kind = kind;
  // The saved capacity belonged to a token array that no longer exists; tokens are rebuilt.
  (void)get32(in, f::token_capacity);
  record.error_flag = in[f::error_flag] != 0 ? 1 : 0;
  record.owner = get16(in, f::owner);
  for (int v = 0; v < int_variable_count; ++v) {
    get_name(in, f::int_names + v * variable_name_size, record.int_names[v], variable_name_size);
    record.int_values[v] = get16(in, f::int_values + v * 2);
  }
  for (int v = 0; v < location_variable_count; ++v) {
    get_name(in, f::location_names + v * variable_name_size, record.location_names[v], variable_name_size);
    record.location_values[v].x = get32(in, f::location_values + v * 8);
    record.location_values[v].y = get32(in, f::location_values + v * 8 + 4);
  }
  for (int v = 0; v < string_variable_count; ++v)
    get_name(in, f::string_names + v * variable_name_size, record.string_names[v], variable_name_size);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Bracket queries

namespace {

bool indexed(const script_record& record) {
  return record.bracket_partners.size() == record.tokens.size() &&
         record.statement_stops.size() == record.tokens.size();
}

bool states_indexed(const script_record& record) {
  return indexed(record) && record.state_index_size == record.tokens.size();
}

// Gathers the state declarations after the body in the order find_script_state walks them.
void index_script_states(script_record& record) {
  record.state_declarations.clear();
  record.unnumbered_state = -1;
  record.body_token = find_token(record, tok_block, block_body);
  record.state_index_size = record.tokens.size();
  if (record.body_token < 0) return;
  for (int32_t from = record.body_token + 2;;) {
    const int32_t state = find_token_from(record, from, tok_block, block_begin_state);
    if (state < 0) return;
    if (!token_is_char(record, state + 1, tok_number)) {
      record.unnumbered_state = state;
      return;
    }
    record.state_declarations.emplace(record.tokens[state + 1].value, state);
    from = state + 2;
  }
}

// The first statement of the state declared at token `state` (its number follows it), or -1
// with the error when the declaration lacks its semicolon.
int32_t state_start(script_record& record, int32_t state) {
  if (!token_is_char(record, state + 2, tok_semicolon)) {
    script_error(record, " Error: Missing semicolon in line ", record.tokens[state + 1].line, log_red);
    return -1;
  }
  return state + 3;
}

}  // namespace

void index_script_tokens(script_record& record) {
  const int32_t n = static_cast<int32_t>(record.tokens.size());
  record.bracket_partners.assign(record.tokens.size(), -1);
  record.statement_stops.assign(record.tokens.size(), -1);
  // Each pair nests on its own, as the forward and backward searches count it: an opener left
  // open, or a closer with nothing open, has no partner.
  std::vector<int32_t> open_parens, open_braces;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t k = record.tokens[i].kind;
    std::vector<int32_t>* open = k == tok_open_paren || k == tok_close_paren   ? &open_parens
                                 : k == tok_open_brace || k == tok_close_brace ? &open_braces
                                                                               : nullptr;
    if (open == nullptr) continue;
    if (k == tok_open_paren || k == tok_open_brace) {
      open->push_back(i);
    } else if (!open->empty()) {
      record.bracket_partners[i] = open->back();
      record.bracket_partners[open->back()] = i;
      open->pop_back();
    }
  }
  int32_t stop = -1;
  for (int32_t i = n - 1; i >= 0; --i) {
    const uint8_t k = record.tokens[i].kind;
    if (k == tok_semicolon || k == tok_open_brace)
      stop = i;
    else if (k == tok_end)
      stop = -1;
    record.statement_stops[i] = stop;
  }
  index_script_states(record);
  reset_expression_cache(record);
  translate_script_expressions(record);
  plan_script_statements(record);
}

int32_t find_matching_bracket(const script_record& record, int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= record.tokens.size()) return -1;
  if (indexed(record)) return record.bracket_partners[i];
  const uint8_t kind = record.tokens[i].kind;
  uint8_t open, close;
  int step;
  if (kind == tok_open_paren || kind == tok_close_paren)
    open = tok_open_paren, close = tok_close_paren;
  else if (kind == tok_open_brace || kind == tok_close_brace)
    open = tok_open_brace, close = tok_close_brace;
  else
    return -1;
  step = kind == open ? 1 : -1;
  int depth = 0;
  const int32_t n = static_cast<int32_t>(record.tokens.size());
  for (int32_t j = i; j >= 0 && j < n; j += step) {
    const uint8_t k = record.tokens[j].kind;
    if (k == open)
      depth += step;
    else if (k == close)
      depth -= step;
    if (depth == 0) return j;
  }
  return -1;
}

int32_t find_statement_end(const script_record& record, int32_t i) {
  if (i < 0) return -1;
  if (indexed(record)) {
    if (static_cast<size_t>(i) >= record.tokens.size()) return -1;
    const int32_t stop = record.statement_stops[i];
    if (stop < 0 || record.tokens[stop].kind == tok_semicolon) return stop;
    return record.bracket_partners[stop];
  }
  bool in_block = false;
  int depth = 0;
  const int32_t n = static_cast<int32_t>(record.tokens.size());
  for (int32_t j = i; j < n; ++j) {
    const uint8_t k = record.tokens[j].kind;
    if (k == tok_end) return -1;
    if (!in_block && k == tok_semicolon) return j;
    if (k == tok_open_brace) {
      in_block = true;
      ++depth;
    } else if (k == tok_close_brace && in_block) {
      if (--depth == 0) return j;
    }
  }
  return -1;
}

int32_t find_bracket_owner(script_record& record, int32_t i) {
  if (!token_is_char(record, i, tok_close_brace)) {
    const int line = i >= 0 && static_cast<size_t>(i) < record.tokens.size() ? record.tokens[i].line : 0;
    script_error(record, " Error: Internal error 1 in line ", line, log_red);
    return -1;
  }
  const int line = record.tokens[i].line;
  const int32_t open = find_matching_bracket(record, i);
  if (open < 0) {
    script_error(record, " Error: Unmatched right bracket in line ", line, log_red);
    return -1;
  }
  if (token_is_char(record, open - 1, tok_control)) return open - 1;
  if (token_is_char(record, open - 1, tok_close_paren)) {
    const int32_t paren = find_matching_bracket(record, open - 1);
    if (paren >= 1 && token_is_char(record, paren - 1, tok_control)) return paren - 1;
    script_error(record, " Error: Right bracket without matching conditional in line ", line, log_red);
    return -1;
  }
  script_error(record, " Error: Internal error 2 in line ", line, log_red);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Statement plans

namespace {

enum : uint8_t {
  plan_none = 0,
  plan_assign,     // int variable = expression ;
  plan_call,       // function call ;
  plan_condition,  // if ( expression ) or while ( expression ) {
  plan_jump,       // ; or else or } : straight to `next`
  plan_break,      // break ;
  // The same with an expression of one term, of one operator between two terms, or of steps
  // that call nothing: these cannot fail or call out, so a run computes them in place.
  plan_assign_term,
  plan_assign_pair,
  plan_assign_plain,
  plan_condition_term,
  plan_condition_pair,
  plan_condition_plain,
};

// The most jumps a plan takes in one go.
inline constexpr uint8_t max_plan_jumps = 8;

// A plan as it is worked out, one per token slot, before plan_script_statements keeps the
// statements' plans densely (statement_plan).
struct statement_draft {
  uint8_t kind = plan_none;
  uint8_t op = 0;
  uint8_t a_is_variable = 0;
  uint8_t b_is_variable = 0;
  int16_t a = 0, b = 0;
  int16_t variable = 0;
  int32_t expression = 0;  // 1 + the index of its translated expression
  int32_t first = 0, count = 0;
  int32_t next = 0;       // where the run goes on (for a condition: when true)
  int32_t otherwise = 0;  // for a condition: where the run goes on when false
  // The same past the jumps that follow (`}`, `else`, `;`, a `while (1)`), and how many.
  int32_t next_far = 0, otherwise_far = 0;
  uint8_t next_jumps = 0, otherwise_jumps = 0;
};

// Carries the translated expression into the plan and picks the plan's fastest form.
void specialise_plan(const script_record& record, statement_draft& p) {
  if (p.kind != plan_assign && p.kind != plan_call && p.kind != plan_condition) return;
  const translated_expression& x = record.expressions.expressions[static_cast<size_t>(p.expression - 1)];
  p.first = x.first, p.count = x.count;
  p.op = x.op, p.a_is_variable = x.a_is_variable, p.b_is_variable = x.b_is_variable, p.a = x.a, p.b = x.b;
  if (p.kind == plan_call) return;
  if (x.shape == 0) {
    if (x.fault == nullptr && steps_are_plain(record.expressions.code.data() + x.first, x.count))
      p.kind = p.kind == plan_assign ? plan_assign_plain : plan_condition_plain;
    return;
  }
  if (p.kind == plan_assign) {
    p.kind = x.shape == 1 ? plan_assign_term : plan_assign_pair;
  } else if (x.shape == 1 && x.a_is_variable == 0) {
    // A condition on a number (`while (1)`) always goes the same way: a jump.
    p.kind = plan_jump;
    if (x.a == 0) p.next = p.otherwise;
  } else {
    p.kind = x.shape == 1 ? plan_condition_term : plan_condition_pair;
  }
}

// The owner find_bracket_owner gives a } at i, or -1 where it would report an error.
int32_t quiet_bracket_owner(const script_record& record, int32_t i) {
  const int32_t open = find_matching_bracket(record, i);
  if (open < 0) return -1;
  if (token_is_char(record, open - 1, tok_control)) return open - 1;
  if (!token_is_char(record, open - 1, tok_close_paren)) return -1;
  const int32_t paren = find_matching_bracket(record, open - 1);
  return paren >= 1 && token_is_char(record, paren - 1, tok_control) ? paren - 1 : -1;
}

// The plan of the statement at token i, worked out as the statement runner would run it.
statement_draft plan_statement(script_record& record, int32_t i) {
  statement_draft p;
  const script_token& t = record.tokens[static_cast<size_t>(i)];
  // An expression that ends with the `;` (or `)`) the statement needs: its index, else 0.
  auto expression_ending = [&](int32_t start, uint8_t closer, int32_t& end) -> int32_t {
    const int32_t e = translated_expression_at(record, start);
    if (e == 0) return 0;
    const translated_expression& x = record.expressions.expressions[static_cast<size_t>(e - 1)];
    if (x.fault != nullptr || x.end < 0 || !token_is_char(record, x.end, closer)) return 0;
    end = x.end;
    return e;
  };
  int32_t end = -1;
  switch (t.kind) {
    case tok_semicolon: p.kind = plan_jump, p.next = i + 1; break;
    case tok_block:
      if (t.value == block_break && token_is_char(record, i + 1, tok_semicolon)) p.kind = plan_break;
      break;
    case tok_int_var:
      if (token_is_char(record, i + 1, tok_assign) &&
          (p.expression = expression_ending(i + 2, tok_semicolon, end)) != 0)
        p.kind = plan_assign, p.variable = t.value, p.next = end + 1;
      break;
    case tok_function0:
    case tok_function1:
    case tok_function2:
    case tok_function3:
      if ((p.expression = expression_ending(i, tok_semicolon, end)) != 0) p.kind = plan_call, p.next = end + 1;
      break;
    case tok_close_brace: {
      const int32_t owner = quiet_bracket_owner(record, i);
      if (owner >= 0) p.kind = plan_jump, p.next = token_matches(record, owner, tok_control, 1) ? owner : i + 1;
      break;
    }
    case tok_control: {
      if (t.value == 2) {
        const int32_t stop = find_statement_end(record, i + 1);
        if (stop >= 0) p.kind = plan_jump, p.next = stop + 1;
        break;
      }
      const bool is_while = t.value == 1;
      if (!token_is_char(record, i + 1, tok_open_paren)) break;
      if ((p.expression = expression_ending(i + 2, tok_close_paren, end)) == 0) break;
      const int32_t after = end + 1;
      int32_t when_false;
      if (token_is_char(record, after, tok_open_brace)) {
        const int32_t close = find_matching_bracket(record, after);
        if (close < 0) break;
        p.next = after + 1;
        when_false = close + 1;
      } else {
        const int32_t stop = is_while ? -1 : find_statement_end(record, after);
        if (stop < 0) break;
        p.next = after;
        when_false = stop + 1;
      }
      if (!is_while && token_matches(record, when_false, tok_control, 2)) {
        ++when_false;
        if (token_is_char(record, when_false, tok_open_brace)) ++when_false;
      }
      p.kind = plan_condition;
      p.otherwise = when_false;
      break;
    }
    default: break;
  }
  if (p.kind == plan_none) p = statement_draft{};
  specialise_plan(record, p);
  return p;
}

}  // namespace

void plan_script_statements(script_record& record) {
  expression_cache& cache = record.expressions;
  cache.statements.clear();
  cache.exits.clear();
  cache.plan_at.clear();
  if (record.kind == script_kind_data || record.kind == script_kind_text_library) return;
  if (cache.at.size() != record.tokens.size()) return;
  const size_t n = record.tokens.size();
  std::vector<statement_draft> drafts(n);
  for (size_t i = 0; i < n; ++i) drafts[i] = plan_statement(record, static_cast<int32_t>(i));
  // Where each statement's run lands past the jumps after it. Jumps can go round in a circle
  // (`while (1) { }`), so a chain is followed a few links only.
  auto follow = [&](int32_t to, uint8_t& jumps) {
    jumps = 0;
    while (jumps < max_plan_jumps && to >= 0 && static_cast<size_t>(to) < n &&
           drafts[static_cast<size_t>(to)].kind == plan_jump) {
      to = drafts[static_cast<size_t>(to)].next;
      ++jumps;
    }
    return to;
  };
  for (statement_draft& p : drafts) {
    if (p.kind == plan_none || p.kind == plan_break) continue;
    p.next_far = follow(p.next, p.next_jumps);
    p.otherwise_far = follow(p.otherwise, p.otherwise_jumps);
  }
  // Numbered so that the statements a run executes come one after another, in token order,
  // with the lone jumps it steps over kept apart after them.
  cache.plan_at.assign(n, -1);
  int32_t planned = 0;
  for (const bool jumps : {false, true})
    for (size_t i = 0; i < n; ++i)
      if (drafts[i].kind != plan_none && (drafts[i].kind == plan_jump) == jumps) cache.plan_at[i] = planned++;
  auto target = [&](int32_t token) {
    const bool has_plan =
        token >= 0 && static_cast<size_t>(token) < n && cache.plan_at[static_cast<size_t>(token)] >= 0;
    return has_plan ? cache.plan_at[static_cast<size_t>(token)] : -1 - token;
  };
  cache.statements.resize(static_cast<size_t>(planned));
  cache.exits.resize(static_cast<size_t>(planned));
  for (size_t i = 0; i < n; ++i) {
    const statement_draft& d = drafts[i];
    const int32_t at = cache.plan_at[i];
    if (at < 0) continue;
    statement_plan& p = cache.statements[static_cast<size_t>(at)];
    p.kind = d.kind, p.op = d.op, p.a_is_variable = d.a_is_variable, p.b_is_variable = d.b_is_variable;
    p.a = d.a, p.b = d.b, p.variable = d.variable;
    p.next_jumps = d.next_jumps, p.otherwise_jumps = d.otherwise_jumps;
    p.token = static_cast<int32_t>(i);
    p.next = target(d.next_far), p.otherwise = target(d.otherwise_far);
    p.first = d.first, p.count = d.count;
    cache.exits[static_cast<size_t>(at)] = plan_exit{d.next, d.otherwise};
  }
  // The translations are complete for the statements a run is certain to meet; what they grew
  // to while being made is not kept.
  cache.expressions.shrink_to_fit();
  cache.code.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------------
// States and statements

int32_t find_script_state(script_record& record, int16_t n) {
  const bool use_index = states_indexed(record);
  const int32_t body = use_index ? record.body_token : find_token(record, tok_block, block_body);
  if (body < 0) {
    script_error_no_line(record, " Error: No body declared.", log_red);
    return -1;
  }
  if (!token_is_char(record, body + 1, tok_semicolon)) {
    script_error(record, " Error: Missing semicolon in line ", record.tokens[body].line, log_red);
    return -1;
  }
  if (use_index) {
    // The walk below, answered from the declarations gathered with the tokens.
    const auto found = record.state_declarations.find(n);
    if (found != record.state_declarations.end()) return state_start(record, found->second);
    if (record.unnumbered_state >= 0)
      script_error(record, " Error: State with no number in line ", record.tokens[record.unnumbered_state].line,
                   log_red);
    return -1;
  }
  int32_t from = body + 2;
  while (true) {
    const int32_t state = find_token_from(record, from, tok_block, block_begin_state);
    if (state < 0) return -1;
    if (!token_is_char(record, state + 1, tok_number)) {
      script_error(record, " Error: State with no number in line ", record.tokens[state].line, log_red);
      return -1;
    }
    if (record.tokens[state + 1].value == n) return state_start(record, state);
    from = state + 2;
  }
}

namespace {

// Collects the arguments of the procedure call at `pos` (its `(` follows) as the interpreter
// does: a string variable, a literal or a location variable by its kind, anything else an
// expression that `number(p, n, next)` reads into argument n (false when it failed, its error
// reported). Answers the index of the closing `)`, or -1 after `fail(message, at)`.
template <class Number, class Fail>
int32_t collect_procedure_arguments(const script_record& r, int32_t pos, procedure_args& args, Number number,
                                    Fail fail) {
  auto is = [&](int32_t i, uint8_t kind) { return token_at(r, i).kind == kind; };
  if (!is(pos + 1, tok_open_paren)) return fail(" Error: Missing ( in line ", pos), -1;
  int32_t p = pos + 2;
  if (is(p, tok_close_paren)) return p;
  for (int n = 0;; ++n) {
    // Only five argument slots exist; a sixth argument is refused as a wrong call.
    if (n >= procedure_argument_count)
      return fail(" Error: Wrong number/type of procedure parameters in line ", pos), -1;
    int32_t next = p + 1;
    const int16_t v = token_at(r, p).value;
    switch (token_at(r, p).kind) {
      case tok_string_var: args.kinds[n] = arg_string_var, args.values[n] = v; break;
      case tok_literal: args.kinds[n] = arg_literal, args.values[n] = v; break;
      case tok_location_var:
        args.kinds[n] = arg_location, args.values[n] = v, args.locations[n] = r.location_values[v];
        break;
      default:
        if (!number(p, n, next)) return -1;
        args.kinds[n] = arg_number;
    }
    if (is(next, tok_comma)) {
      p = next + 1;
      continue;
    }
    if (!is(next, tok_close_paren)) return fail(" Error: Missing ) in line ", next), -1;
    return next;
  }
}

inline constexpr int step_limit = 30001;
// Script runs nest when a procedure or function starts another script (a spawned creature's
// init state, an object's on-demand state). A script that keeps starting itself would
// otherwise recurse until the stack ran out.
inline constexpr int nesting_limit = 64;
int run_nesting = 0;

struct nesting_guard {
  nesting_guard() { ++run_nesting; }
  ~nesting_guard() { --run_nesting; }
};

class statement_runner {
 public:
  explicit statement_runner(script_record& record) : r_(record), errors_at_start_(record.error_count) {}

  bool run(int32_t start) {
    int16_t* const vars = r_.int_values;
    // The plans stay put while nothing calls out of the run; a step that calls a function or
    // a procedure may have translated more of this record, or tokenized it again, so they are
    // looked up afresh after it.
    const statement_plan* plans = nullptr;
    const expression_step* code = nullptr;
    const int32_t* plan_at = nullptr;
    size_t planned_tokens = 0;  // 0 when the record has no plans
    auto refresh = [&] {
      const expression_cache& cache = r_.expressions;
      plans = cache.statements.data();
      code = cache.code.data();
      plan_at = cache.plan_at.data();
      const bool planned = !cache.statements.empty() && cache.plan_at.size() == r_.tokens.size();
      planned_tokens = planned ? cache.plan_at.size() : 0;
    };
    // Where the run stands: a plan, or -1 - the token where the statement found there has none.
    auto locate = [&](int32_t pos) {
      return pos >= 0 && static_cast<size_t>(pos) < planned_tokens && plan_at[pos] >= 0 ? plan_at[pos] : -1 - pos;
    };
    int16_t stack[expression_area + 1];
    auto plain_value = [&](const statement_plan& p) {
      int16_t top = 0;
      int sp = 0;
      const expression_step* s = code + p.first;
      const expression_step* const end = s + p.count;
      for (; s != end; ++s) apply_plain_step(*s, top, stack, sp, vars);
      return top;
    };
    auto pair_value = [&](const statement_plan& p) {
      return eval_binary_operator(p.op, p.a_is_variable ? vars[p.a] : p.a, p.b_is_variable ? vars[p.b] : p.b);
    };
    refresh();
    int32_t at = locate(start);
    int steps = 0;
    // A plan takes the jumps after its statement in one go, which is sound while the step limit
    // cannot fall among them: they would check it at steps + 1 ... steps + jumps.
    while (steps < step_limit - max_plan_jumps) {
      if (at < 0) {
        int32_t pos = -1 - at;
        if (!execute_step(pos)) return r_.error_count == errors_at_start_ && !failed_;
        ++steps;
        // The statement just run called out of the script and may have stopped this instance
        // (its owner died, was replaced or left with the zone): the record stays whole until
        // this run returns, but nothing more of it runs.
        if (r_.stopped != 0) return r_.error_count == errors_at_start_;
        refresh();
        at = locate(pos);
        continue;
      }
      DRUVEL_INVARIANT(static_cast<size_t>(at) < r_.expressions.statements.size());
      const statement_plan& p = plans[at];
      DRUVEL_INVARIANT(p.variable >= 0 && p.variable < int_variable_count);
      DRUVEL_INVARIANT(p.first >= 0 && p.count >= 0 &&
                       static_cast<size_t>(p.first) + p.count <= r_.expressions.code.size());
      bool onward = true;
      switch (p.kind) {
        case plan_jump: break;
        case plan_assign_term: vars[p.variable] = p.a_is_variable ? vars[p.a] : p.a; break;
        case plan_assign_pair: vars[p.variable] = pair_value(p); break;
        case plan_assign_plain: vars[p.variable] = plain_value(p); break;
        case plan_condition_term: onward = vars[p.a] != 0; break;
        case plan_condition_pair: onward = pair_value(p) != 0; break;
        case plan_condition_plain: onward = plain_value(p) != 0; break;
        case plan_break: return r_.error_count == errors_at_start_;
        default: {
          // An expression that calls out. Copies: the call may run this record's scripts.
          const statement_plan q = p;
          const plan_exit exit = r_.expressions.exits[static_cast<size_t>(at)];
          const uint32_t generation = r_.expressions.generation;
          int16_t v;
          if (!eval_steps(q, v)) return false;
          if (q.kind == plan_assign) vars[q.variable] = v;
          onward = q.kind != plan_condition || v != 0;
          if (r_.stopped != 0) return r_.error_count == errors_at_start_;
          refresh();
          // Past the jumps only while the plans they were worked out from still stand.
          if (r_.expressions.generation == generation) {
            steps += 1 + (onward ? q.next_jumps : q.otherwise_jumps);
            at = onward ? q.next : q.otherwise;
          } else {
            steps += 1;
            at = locate(onward ? exit.next : exit.otherwise);
          }
          continue;
        }
      }
      steps += 1 + (onward ? p.next_jumps : p.otherwise_jumps);
      at = onward ? p.next : p.otherwise;
    }
    // The last steps before the limit, one statement and one jump at a time.
    int32_t pos = at >= 0 ? plans[at].token : -1 - at;
    for (;; ++steps) {
      if (steps >= step_limit) {
        script_error(r_, " Error: Too many nodes used in line ", line_at(pos), log_red);
        add_log_line("  Your script is doing too much, hot-shot!", log_red);
        return false;
      }
      if (!execute_step(pos)) return r_.error_count == errors_at_start_ && !failed_;
      if (r_.stopped != 0) return r_.error_count == errors_at_start_;
    }
  }

 private:
  static constexpr int step_next = 0, step_ended = 1, step_failed = 2;

  // One statement token by token; false when the run ends (failed_ tells a failure).
  bool execute_step(int32_t& pos) {
    const int step = execute(pos);
    if (step == step_next) return true;
    failed_ = step == step_failed;
    return false;
  }

  bool eval_steps(const statement_plan& p, int16_t& value) {
    const uint32_t before = r_.error_count;
    const bool ok = run_expression_steps(r_, p.first, p.count, value);
    return ok && r_.error_count == before;
  }

  uint8_t kind_at(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < r_.tokens.size() ? r_.tokens[i].kind : uint8_t{tok_end};
  }
  bool is(int32_t i, uint8_t kind) const { return kind_at(i) == kind; }
  // The line to report for token i; a missing token reports the line of the last real one.
  int line_at(int32_t i) const {
    const int32_t n = static_cast<int32_t>(r_.tokens.size());
    if (i >= n) i = n - 1;
    for (; i >= 0; --i)
      if (r_.tokens[i].kind != tok_end) return r_.tokens[i].line;
    return 0;
  }

  int fail(const char* message, int32_t at, int16_t colour = log_normal) {
    script_error(r_, message, line_at(at), colour);
    return step_failed;
  }
  int missing_semicolon(int32_t at) { return fail(" Error: Missing semicolon in line ", at, log_red); }

  // Evaluates an expression; false when it (or a function it called) raised an error.
  bool eval(int32_t start, int16_t& value, int32_t& end) {
    const uint32_t before = r_.error_count;
    const bool ok = eval_script_expression(r_, start, value, end);
    return ok && r_.error_count == before;
  }

  // Moves past the `;` that must end the statement at `end`.
  int expect_semicolon(int32_t end, int32_t& pos) {
    if (!is(end, tok_semicolon)) return missing_semicolon(end);
    pos = end + 1;
    return step_next;
  }

  int execute(int32_t& pos) {
    const uint8_t kind = kind_at(pos);
    const int16_t value = kind == tok_end ? int16_t{0} : r_.tokens[pos].value;
    switch (kind) {
      case tok_block:
        if (value == block_break) {
          if (!is(pos + 1, tok_semicolon)) return missing_semicolon(pos + 1);
          return step_ended;
        }
        return fail(" Error: State not ended properly in line ", pos);
      case tok_control:
        if (value == 2) return skip_else(pos);
        return conditional(pos, value == 1);
      case tok_close_brace: {
        const int32_t owner = find_bracket_owner(r_, pos);
        if (owner >= 0 && matches(owner, tok_control, 1))
          pos = owner;
        else
          pos = pos + 1;  // an unowned bracket is reported, and the run goes on past it
        return step_next;
      }
      case tok_function0:
      case tok_function1:
      case tok_function2:
      case tok_function3: {
        int16_t dropped;
        int32_t end;
        if (!eval(pos, dropped, end)) return step_failed;
        return expect_semicolon(end, pos);
      }
      case tok_int_var: {
        if (!is(pos + 1, tok_assign)) return fail(" Error: Missing = in line ", pos);
        int16_t v;
        int32_t end;
        if (!eval(pos + 2, v, end)) return step_failed;
        r_.int_values[value] = v;
        return expect_semicolon(end, pos);
      }
      case tok_location_var: return location_assignment(pos, value);
      case tok_procedure: return procedure_call(pos, value);
      case tok_semicolon: ++pos; return step_next;
      case tok_string_var: return missing_semicolon(pos);
      default: return fail(" Error: Improper command in line ", pos);
    }
  }

  bool matches(int32_t i, uint8_t kind, int16_t value) const { return is(i, kind) && r_.tokens[i].value == value; }

  // `if ( expression )` and `while ( expression ) {`.
  int conditional(int32_t& pos, bool is_while) {
    if (!is(pos + 1, tok_open_paren)) return fail(" Error: Missing ( in line ", pos);
    int16_t v;
    int32_t end;
    if (!eval(pos + 2, v, end)) return step_failed;
    if (!is(end, tok_close_paren)) return fail(" Error: Missing ) in line ", end);
    const int32_t after = end + 1;
    if (is(after, tok_open_brace)) {
      const int32_t close = find_matching_bracket(r_, after);
      if (close < 0) return fail(" Error: Unmatched left bracket in line ", after);
      pos = v != 0 ? after + 1 : close + 1;
    } else {
      if (is_while) return fail(" Error: While loop without left bracket in line ", after);
      if (v != 0) {
        pos = after;
      } else {
        const int32_t stop = find_statement_end(r_, after);
        if (stop < 0) return missing_semicolon(after);
        pos = stop + 1;
      }
    }
    if (!is_while && v == 0 && matches(pos, tok_control, 2)) {
      ++pos;
      if (is(pos, tok_open_brace)) ++pos;
    }
    return step_next;
  }

  // An `else` met in the normal flow: its then-part ran, so the else-part is skipped.
  int skip_else(int32_t& pos) {
    const int32_t stop = find_statement_end(r_, pos + 1);
    if (stop < 0) return missing_semicolon(pos + 1);
    pos = stop + 1;
    return step_next;
  }

  // location = function ( expression ) ;
  int location_assignment(int32_t& pos, int16_t variable) {
    if (!is(pos + 1, tok_assign)) return fail(" Error: Missing = in line ", pos);
    const int32_t function = pos + 2;
    if (!is(function, tok_function0)) return fail(" Error: Wrong function type in line ", function);
    if (!is(function + 1, tok_open_paren)) return fail(" Error: Missing left parenthesis in line ", function);
    int16_t v;
    int32_t end;
    if (!eval(function + 2, v, end)) return step_failed;
    // The token that ended the expression stands for the closing parenthesis unchecked.
    const uint32_t before = r_.error_count;
    // A failed call still stores its answer, the point "none" (-1, -1), before the error stops
    // the script.
    r_.location_values[variable] = call_location_function(r_, r_.tokens[function].value, v, r_.tokens[function].line);
    if (r_.error_count != before) return step_failed;
    return expect_semicolon(end + 1, pos);
  }

  // procedure ( arguments ) ;
  int procedure_call(int32_t& pos, int16_t index) {
    const int line = r_.tokens[pos].line;
    procedure_args args;
    const int32_t p = collect_procedure_arguments(
        r_, pos, args,
        [&](int32_t at, int n, int32_t& next) {
          int16_t v = 0;
          if (!eval(at, v, next)) return false;
          args.values[n] = v;
          return true;
        },
        [&](const char* message, int32_t at) { fail(message, at); });
    if (p < 0) return step_failed;
    if (!is(p + 1, tok_semicolon)) return missing_semicolon(p + 1);
    pos = p + 2;
    const uint32_t before = r_.error_count;
    if (run_script_procedure(r_, index, line, args)) return step_ended;
    return r_.error_count == before ? step_next : step_failed;
  }

  script_record& r_;
  uint32_t errors_at_start_;
  bool failed_ = false;
};

}  // namespace

bool run_script_statements(script_record& record, int32_t start) {
  if (start < 1 || record.error_flag != 0 || record.stopped != 0 || record.tokens.empty()) return false;
  if (run_nesting >= nesting_limit) {
    script_error(record, " Error: Scripts nested too deeply in line ", record.tokens[0].line, log_red);
    return false;
  }
  nesting_guard guard;
  statement_runner runner(record);
  ++record.run_depth;
  const bool result = runner.run(start);
  --record.run_depth;
  // The last use of a stopped record: nothing of it is touched after this.
  if (record.run_depth == 0 && record.stopped != 0) release_stopped_script(record);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Reading statements without running them

namespace {

// Walks statements in token order, entering every block and branch, with the grammar and the
// error lines of the statement runner above.
class statement_checker {
 public:
  statement_checker(script_record& record, std::vector<script_call_seen>* calls) : r_(record), calls_(calls) {}

  bool run(int32_t pos) {
    std::vector<int32_t> open;  // the { of each block the walk is inside
    bool guarded = false;       // the next statement is the single statement of an if or else
    while (true) {
      const bool this_guarded = guarded;
      guarded = false;
      const uint8_t kind = kind_at(pos);
      const int16_t value = kind == tok_end ? int16_t{0} : r_.tokens[pos].value;
      switch (kind) {
        case tok_end:
          if (!open.empty()) return fail(" Error: Unmatched left bracket in line ", open.back());
          return fail(" Error: Improper command in line ", pos);
        case tok_block:
          if (value != block_break) {
            // The run would go on into the next state, or into a block left open.
            if (!open.empty()) return fail(" Error: Unmatched left bracket in line ", open.back());
            return fail(" Error: State not ended properly in line ", pos);
          }
          if (!is(pos + 1, tok_semicolon)) return fail(" Error: Missing semicolon in line ", pos + 1, log_red);
          if (open.empty() && !this_guarded) return true;
          pos += 2;
          break;
        case tok_control: {
          if (value == 2) {
            if (find_statement_end(r_, pos + 1) < 0)
              return fail(" Error: Missing semicolon in line ", pos + 1, log_red);
            ++pos;
            if (is(pos, tok_open_brace)) {
              open.push_back(pos++);
            } else {
              guarded = true;
            }
            break;
          }
          const bool is_while = value == 1;
          if (!is(pos + 1, tok_open_paren)) return fail(" Error: Missing ( in line ", pos);
          int32_t end;
          if (!expression(pos + 2, end)) return false;
          if (!is(end, tok_close_paren)) return fail(" Error: Missing ) in line ", end);
          const int32_t after = end + 1;
          if (is(after, tok_open_brace)) {
            if (find_matching_bracket(r_, after) < 0) return fail(" Error: Unmatched left bracket in line ", after);
            open.push_back(after);
            pos = after + 1;
          } else {
            if (is_while) return fail(" Error: While loop without left bracket in line ", after);
            if (find_statement_end(r_, after) < 0) return fail(" Error: Missing semicolon in line ", after, log_red);
            guarded = true;
            pos = after;
          }
          break;
        }
        case tok_close_brace: {
          const uint32_t before = r_.error_count;
          find_bracket_owner(r_, pos);
          if (r_.error_count != before) return false;
          // A } that closes a block opened before these statements: the run would never have
          // entered that block from here.
          if (open.empty() || find_matching_bracket(r_, pos) != open.back())
            return fail(" Error: Unmatched right bracket in line ", pos, log_red);
          open.pop_back();
          ++pos;
          break;
        }
        case tok_function0:
        case tok_function1:
        case tok_function2:
        case tok_function3: {
          int32_t end;
          if (!expression(pos, end)) return false;
          if (!semicolon(end, pos)) return false;
          break;
        }
        case tok_int_var: {
          if (!is(pos + 1, tok_assign)) return fail(" Error: Missing = in line ", pos);
          int32_t end;
          if (!expression(pos + 2, end)) return false;
          if (!semicolon(end, pos)) return false;
          break;
        }
        case tok_location_var: {
          if (!is(pos + 1, tok_assign)) return fail(" Error: Missing = in line ", pos);
          const int32_t function = pos + 2;
          if (!is(function, tok_function0)) return fail(" Error: Wrong function type in line ", function);
          if (!is(function + 1, tok_open_paren)) return fail(" Error: Missing left parenthesis in line ", function);
          int32_t end;
          expression_check argument;
          if (!expression(function + 2, end, &argument)) return false;
          if (const char* refusal = location_refusal(r_.tokens[function].value, argument))
            return fail(refusal, function);
          if (!semicolon(end + 1, pos)) return false;
          break;
        }
        case tok_procedure:
          if (!procedure_call(pos, value)) return false;
          break;
        case tok_semicolon: ++pos; break;
        case tok_string_var: return fail(" Error: Missing semicolon in line ", pos, log_red);
        default: return fail(" Error: Improper command in line ", pos);
      }
    }
  }

 private:
  uint8_t kind_at(int32_t i) const { return token_at(r_, i).kind; }
  bool is(int32_t i, uint8_t kind) const { return kind_at(i) == kind; }
  bool fail(const char* message, int32_t at, int16_t colour = log_normal) {
    script_error(r_, message, token_line_at(r_, at), colour);
    return false;
  }
  bool semicolon(int32_t end, int32_t& pos) {
    if (!is(end, tok_semicolon)) return fail(" Error: Missing semicolon in line ", end, log_red);
    pos = end + 1;
    return true;
  }
  // The expression at `start` as its first evaluation would meet it, its functions not called.
  bool expression(int32_t start, int32_t& end, expression_check* out = nullptr) {
    const expression_check c = check_script_expression(r_, start);
    if (c.fault != nullptr) {
      script_error(r_, c.fault, c.line, log_normal);
      return false;
    }
    end = c.end;
    if (out != nullptr) *out = c;
    return true;
  }

  // What a location function refuses before it runs: a script kind it does not serve, or a
  // literal argument off its range.
  const char* location_refusal(int16_t index, const expression_check& argument) const {
    if (const char* refusal = function_kind_refusal(function_table_location, index, r_.kind)) return refusal;
    const argument_cell args[3] = {argument.number, 0, 0};
    const uint8_t literal[3] = {argument.is_number, 0, 0};
    return function_value_refusal(function_table_location, index, r_.kind, args, literal);
  }

  // procedure ( arguments ) ; read as the runner collects the arguments, then checked against
  // the procedure's row and the script kinds it serves, as the dispatcher checks them.
  bool procedure_call(int32_t& pos, int16_t index) {
    script_call_seen call;
    call.index = index;
    call.line = r_.tokens[pos].line;
    auto number = [&](int32_t at, int n, int32_t& next) {
      expression_check c;
      if (!expression(at, next, &c)) return false;
      call.args.values[n] = c.number;
      call.is_literal[n] = c.is_number;
      return true;
    };
    const int32_t p = collect_procedure_arguments(r_, pos, call.args, number,
                                                  [&](const char* message, int32_t at) { fail(message, at); });
    if (p < 0) return false;
    if (!is(p + 1, tok_semicolon)) return fail(" Error: Missing semicolon in line ", p + 1, log_red);
    const procedure_row* row = procedure_row_of(index);
    if (row == nullptr) {
      add_log_line("Peculiar error. Undefined function called.", log_red);
      flag_script_error(r_);
      return false;
    }
    if (!procedure_arguments_fit(*row, call.args))
      return fail(" Error: Wrong number/type of procedure parameters in line ", pos);
    if (const char* refusal = procedure_kind_refusal(*row, r_.kind)) return fail(refusal, pos);
    if (calls_ != nullptr) calls_->push_back(call);
    pos = p + 2;
    return true;
  }

  script_record& r_;
  std::vector<script_call_seen>* calls_;
};

}  // namespace

bool check_script_statements(script_record& record, int32_t start, std::vector<script_call_seen>* calls) {
  if (start < 1 || record.tokens.empty()) return false;
  const uint32_t before = record.error_count;
  statement_checker checker(record, calls);
  return checker.run(start) && record.error_count == before;
}

bool check_script_states(script_record& record, std::vector<script_call_seen>* calls) {
  const uint32_t before = record.error_count;
  const int32_t body = find_token(record, tok_block, block_body);
  if (body < 0) {
    script_error_no_line(record, " Error: No body declared.", log_red);
    return false;
  }
  if (!token_is_char(record, body + 1, tok_semicolon)) {
    script_error(record, " Error: Missing semicolon in line ", record.tokens[body].line, log_red);
    return false;
  }
  std::vector<int16_t> seen;
  for (int32_t state = find_token_from(record, body + 2, tok_block, block_begin_state); state >= 0;
       state = find_token_from(record, state + 1, tok_block, block_begin_state)) {
    if (!token_is_char(record, state + 1, tok_number)) {
      script_error(record, " Error: State with no number in line ", record.tokens[state].line, log_red);
      continue;
    }
    const int16_t n = record.tokens[state + 1].value;
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) {
      // Only the first state of a number is ever found: this one can never run.
      const std::string text = " Error: State " + std::to_string(n) + " defined twice in line ";
      script_error(record, text.c_str(), record.tokens[state].line, log_red);
      continue;
    }
    seen.push_back(n);
    if (!token_is_char(record, state + 2, tok_semicolon)) {
      script_error(record, " Error: Missing semicolon in line ", record.tokens[state + 1].line, log_red);
      continue;
    }
    check_script_statements(record, state + 3, calls);
  }
  return record.error_count == before;
}

// ---------------------------------------------------------------------------------------------
// Entry points

namespace {

struct entry_point {
  int16_t kind;
  int16_t header;
  const char* invalid_message;
  const char* header_message;
};

bool exec_owner_state(script_record& record, const entry_point& e) {
  if (record.error_flag != 0) return false;
  if (record.kind != e.kind || record.tokens.empty()) {
    script_error_no_line(record, e.invalid_message, log_red);
    return false;
  }
  if (e.kind == script_kind_creature && !(creature_slot_in_range(record.owner) && char_ok(creatures[record.owner])))
    return false;
  if (e.kind == script_kind_object && !(object_slot_in_range(record.owner) && object_exists(map_objects[record.owner])))
    return false;
  if (!token_matches(record, 0, tok_block, e.header) || !token_is_char(record, 1, tok_semicolon)) {
    script_error_no_line(record, e.header_message, log_red);
    return false;
  }
  const int16_t state = get_owner_script_state(record);
  const uint32_t before = record.error_count;
  const int32_t start = find_script_state(record, state);
  if (start < 0) {
    if (record.error_count == before) {
      const std::string number = std::to_string(state);
      add_log_line_parts_color(record.name, " Error: State not found - ", number.c_str(), "", -1, "", log_red, 0);
      flag_script_error(record);
    }
    return false;
  }
  return run_script_statements(record, start);
}

}  // namespace

bool exec_zone_script(script_record& record) {
  return exec_owner_state(record, {script_kind_zone, block_zone_script, " Error: Tried to run invalid zone script.",
                                   " Error: Zone file bad header."});
}

bool exec_char_script(script_record& record) {
  return exec_owner_state(record,
                          {script_kind_creature, block_creature_script, " Error: Tried to run invalid creature script.",
                           " Error: Creature file bad header."});
}

bool exec_new_char_script(script_record& record) {
  return exec_owner_state(record,
                          {script_kind_creature, block_creature_script, " Error: Tried to run invalid creature script.",
                           " Error: Creature script bad header."});
}

bool exec_object_script(script_record& record) {
  return exec_owner_state(record, {script_kind_object, block_object_script,
                                   " Error: Tried to run invalid object script", " Error: Object file bad header."});
}

int16_t get_owner_script_state(const script_record& record) {
  switch (record.kind) {
    case script_kind_zone: return party.zone_script_state;
    case script_kind_creature:
      return creature_slot_in_range(record.owner) ? creatures[record.owner].script_state : int16_t{-1};
    case script_kind_object:
      return object_slot_in_range(record.owner) ? map_objects[record.owner].script_state : int16_t{-1};
    default: return -1;
  }
}

void set_owner_script_state(const script_record& record, int16_t state) {
  switch (record.kind) {
    case script_kind_zone: party.zone_script_state = state; break;
    case script_kind_creature:
      if (creature_slot_in_range(record.owner)) creatures[record.owner].script_state = state;
      break;
    case script_kind_object:
      if (object_slot_in_range(record.owner)) map_objects[record.owner].script_state = state;
      break;
    default: break;
  }
}
