// Expression evaluator and operators (see script/expressions.h). The value functions live in
// script/functions.cpp.
#include "script/expressions.h"

#include "script/interpreter.h"
#include "script/script_errors.h"

const char* const operator_names[operator_table_size] = {
    "+", "-", "*", "/", "&&", "||", "==", ">", "<", ">=", "<=", "!=", "%",
};

int operator_precedence(int op) {
  switch (op) {
    case op_mul:
    case op_div:
    case op_mod: return 13;
    case op_add:
    case op_sub: return 12;
    case op_gt:
    case op_lt:
    case op_ge:
    case op_le: return 10;
    case op_eq:
    case op_ne: return 9;
    case op_and: return 5;
    case op_or: return 4;
    default: return 0;
  }
}

namespace {

// The tokens one expression may span. Parentheses and commas add nothing to the postfix list, so
// without a bound `()()()...` or `(1,,,,...)` would scan a whole script at every step of a loop.
// A real expression of 99 terms, with its function calls and grouping, spans a few hundred.
inline constexpr int32_t expression_span = 10 * expression_area;

// A token in the working areas; left uninitialised until written, since an evaluation runs for
// nearly every statement and clearing 200 slots each time would cost more than the work.
struct term {
  uint8_t kind;
  int16_t line;
  int16_t value;
};

term to_term(const script_token& t) { return term{t.kind, t.line, t.value}; }

bool is_function(uint8_t kind) {
  return kind == tok_function0 || kind == tok_function1 || kind == tok_function2 || kind == tok_function3;
}

// Whether the operator-stack top moves to the postfix list before token t is handled. Equal
// precedence does not yield, so operators of one level group from the right.
bool top_yields(const term& top, const script_token& t) {
  const bool t_separates = t.kind == tok_close_paren || t.kind == tok_comma;
  if (is_function(top.kind)) return t_separates || t.kind == tok_operator;
  if (top.kind == tok_operator)
    return t_separates || (t.kind == tok_operator && operator_precedence(t.value) < operator_precedence(top.value));
  return false;
}

const char* const bad_expression = " Error: Bad expression in line ";
const char* const bad_term = " Error: Bad term in expression in line ";

class evaluator {
 public:
  // A quiet evaluator only translates: its faults are kept (fault_, fault_line_), not reported.
  evaluator(script_record& record, bool quiet) : r_(record), quiet_(quiet) {}

  bool run(int32_t start, int16_t& value, int32_t& end) {
    if (!to_postfix(start, end)) return false;
    return evaluate(value);
  }

  // Translates the expression at `start` into steps appended to `code`.
  translated_expression translate(int32_t start, std::vector<expression_step>& code);

 private:
  bool fail(const char* message, int line) {
    if (quiet_) {
      fault_ = message;
      fault_line_ = static_cast<int16_t>(line);
    } else {
      script_error(r_, message, line, log_normal);
    }
    return false;
  }

  bool add_postfix(const term& t) {
    if (postfix_count_ >= expression_area) return fail(" Major Error: Expression TOO LONG in line ", t.line);
    postfix_[postfix_count_++] = t;
    return true;
  }

  int last_line_before(int32_t i) const {
    for (i = i - 1; i >= 0; --i)
      if (static_cast<size_t>(i) < r_.tokens.size() && r_.tokens[i].kind != tok_end) return r_.tokens[i].line;
    return 0;
  }

  bool to_postfix(int32_t start, int32_t& end) {
    const int32_t n = static_cast<int32_t>(r_.tokens.size());
    int32_t i = start < 0 ? 0 : start;
    const int32_t first = i;
    while (true) {
      if (i >= n || r_.tokens[i].kind == tok_end)
        return fail(" Error: Unexpected end of file in line ", last_line_before(i));
      const script_token& t = r_.tokens[i];
      if (t.kind == tok_semicolon) break;
      if (i - first >= expression_span) return fail(" Major Error: Expression TOO LONG in line ", t.line);
      if (t.kind == tok_number || t.kind == tok_int_var) {
        if (!add_postfix(to_term(t))) return false;
        ++i;
        continue;
      }
      while (op_count_ > 0 && top_yields(ops_[op_count_ - 1], t))
        if (!add_postfix(ops_[--op_count_])) return false;
      if (t.kind == tok_comma || t.kind == tok_close_paren) {
        if (op_count_ == 0) break;
        if (t.kind == tok_close_paren) --op_count_;  // the matching (
        ++i;
        continue;
      }
      if (op_count_ >= expression_area) return fail(" Major Error: Expression TOO LONG in line ", t.line);
      ops_[op_count_++] = to_term(t);
      ++i;
    }
    end = i;
    const int end_line = r_.tokens[i].line;
    while (op_count_ > 0) {
      const term& t = ops_[--op_count_];
      if (t.kind == tok_open_paren) return fail(" Error: Unmatched left parenthesis in line ", end_line);
      if (!add_postfix(t)) return false;
    }
    if (postfix_count_ == 0) return fail(" Error: Empty expression in line ", end_line);
    if (postfix_count_ >= expression_area) return fail(" Major Error: Expression TOO LONG in line ", end_line);
    return true;
  }

  bool evaluate(int16_t& value) {
    int16_t stack[expression_area];
    int sp = 0;
    for (int k = 0; k < postfix_count_; ++k) {
      const term& t = postfix_[k];
      const uint32_t before = r_.error_count;
      switch (t.kind) {
        case tok_number: stack[sp++] = t.value; break;
        case tok_int_var: stack[sp++] = r_.int_values[t.value]; break;
        case tok_function0: stack[sp++] = call_script_function0(r_, t.value, t.line); break;
        case tok_function1:
          if (sp < 1) return fail(bad_expression, t.line);
          stack[sp - 1] = call_script_function1(r_, t.value, stack[sp - 1], t.line);
          break;
        case tok_function2: {
          if (sp < 2) return fail(bad_expression, t.line);
          const int16_t y = stack[--sp];
          const int16_t x = stack[--sp];
          stack[sp++] = call_script_function2(r_, t.value, x, y, t.line);
          break;
        }
        case tok_function3: {
          if (sp < 3) return fail(bad_expression, t.line);
          const int16_t z = stack[--sp];
          const int16_t y = stack[--sp];
          const int16_t x = stack[--sp];
          stack[sp++] = call_script_function3(r_, t.value, x, y, z, t.line);
          break;
        }
        case tok_operator: {
          if (sp < 2) return fail(bad_expression, t.line);
          const int16_t b = stack[--sp];
          const int16_t a = stack[--sp];
          stack[sp++] = eval_binary_operator(t.value, a, b);
          break;
        }
        default: return fail(bad_term, t.line);
      }
      // A function that raised an error has stopped the script: nothing more of it runs.
      if (r_.error_count != before) return false;
    }
    if (sp != 1) return fail(bad_expression, postfix_[postfix_count_ - 1].line);
    value = stack[0];
    return true;
  }

  script_record& r_;
  const bool quiet_;
  const char* fault_ = nullptr;
  int16_t fault_line_ = 0;
  // This evaluation's own working areas (see eval_script_expression).
  term postfix_[expression_area];
  term ops_[expression_area];
  int postfix_count_ = 0;
  int op_count_ = 0;
};

using namespace expression_code;

// Folds each variable step followed by an operator on a number into one step, in place. The
// folded steps cannot fail, so no error line moves.
void fuse_variable_steps(std::vector<expression_step>& code, translated_expression& e) {
  const int32_t last = e.first + e.count;
  int32_t out = e.first;
  for (int32_t k = e.first; k < last; ++k) {
    expression_step s = code[static_cast<size_t>(k)];
    if (s.op == step_variable && k + 1 < last) {
      const expression_step& next = code[static_cast<size_t>(k + 1)];
      if (next.op >= step_add_number && next.op <= step_mod_number) {
        s.op = static_cast<uint8_t>(step_variable_add_number + (next.op - step_add_number));
        s.number = next.value;
        ++k;
      }
    }
    code[static_cast<size_t>(out++)] = s;
  }
  code.resize(static_cast<size_t>(out));
  e.count = out - e.first;
}

translated_expression evaluator::translate(int32_t start, std::vector<expression_step>& code) {
  translated_expression e;
  e.first = static_cast<int32_t>(code.size());
  int32_t end = -1;
  if (!to_postfix(start, end)) {
    e.end = end;
    e.fault = fault_;
    e.fault_line = fault_line_;
    return e;
  }
  e.end = end;
  // The stack depth at every step is known here, so the checks the evaluation made on each
  // step are made once: a shortfall becomes a fault step at the place it would be met.
  int depth = 0;
  auto emit = [&](uint8_t op, const term& t) { code.push_back(expression_step{op, t.line, t.value, 0}); };
  bool faulted = false;
  for (int k = 0; k < postfix_count_ && !faulted; ++k) {
    const term& t = postfix_[k];
    int needs = 0, leaves = 1;
    uint8_t op = step_bad_term;
    switch (t.kind) {
      case tok_number: op = step_number; break;
      case tok_int_var: op = step_variable; break;
      case tok_function0: op = step_call0; break;
      case tok_function1: op = step_call1, needs = 1; break;
      case tok_function2: op = step_call2, needs = 2; break;
      case tok_function3: op = step_call3, needs = 3; break;
      case tok_operator:
        op = t.value >= op_add && t.value <= op_mod ? static_cast<uint8_t>(step_add + t.value)
                                                    : uint8_t{step_other_operator};
        needs = 2;
        break;
      default: leaves = 0; break;
    }
    if (op == step_bad_term || depth < needs) {
      emit(op == step_bad_term ? step_bad_term : step_bad_expression, t);
      faulted = true;
      break;
    }
    depth += leaves - needs;
    // An operator whose right-hand term was the last step pushed takes it in: the stack held
    // the left-hand value under it, so the result is the same.
    if (op >= step_add && op <= step_mod && static_cast<int32_t>(code.size()) > e.first) {
      expression_step& last = code.back();
      if (last.op == step_number || last.op == step_variable) {
        last.op =
            static_cast<uint8_t>((last.op == step_number ? step_add_number : step_add_variable) + (op - step_add));
        continue;
      }
    }
    emit(op, t);
  }
  if (!faulted && depth != 1) emit(step_bad_expression, postfix_[postfix_count_ - 1]);
  e.count = static_cast<int32_t>(code.size()) - e.first;
  auto is_term = [](const expression_step& s) { return s.op == step_number || s.op == step_variable; };
  const expression_step* steps = code.data() + e.first;
  if (e.count == 1 && is_term(steps[0])) {
    e.shape = 1;
    e.a_is_variable = steps[0].op == step_variable, e.a = steps[0].value;
  } else if (e.count == 2 && is_term(steps[0]) && steps[1].op >= step_add_number && steps[1].op <= step_mod_variable) {
    e.shape = 2;
    const bool variable = steps[1].op >= step_add_variable;
    e.op = static_cast<uint8_t>(steps[1].op - (variable ? step_add_variable : step_add_number));
    e.a_is_variable = steps[0].op == step_variable, e.a = steps[0].value;
    e.b_is_variable = variable, e.b = steps[1].value;
  }
  if (e.shape == 0) fuse_variable_steps(code, e);
  return e;
}

}  // namespace

bool run_expression_steps(script_record& r, int32_t first, int32_t count, int16_t& value) {
  const expression_cache& cache = r.expressions;
  const uint32_t generation = cache.generation;
  DRUVEL_INVARIANT(first >= 0 && count >= 0 && static_cast<size_t>(first) + count <= cache.code.size());
  const expression_step* code = cache.code.data() + first;
  const int16_t* const vars = r.int_values;
  // The value on top is kept out of the stack, in `top`; the stack holds the values under it
  // (its first slot takes the nothing that was on top before the first push).
  int16_t stack[expression_area + 1];
  int sp = 0;
  int16_t top = 0;
  // After a call, the function may have run another script of this record, translating more
  // of it (the code may have moved) or, in a pathological case, tokenizing it afresh (the
  // steps no longer exist): the evaluation then stops as failed.
  auto after_call = [&](uint32_t before) {
    if (r.error_count != before) return false;
    if (cache.generation != generation) return false;
    code = cache.code.data() + first;
    return true;
  };
  for (int32_t k = 0; k < count; ++k) {
    const expression_step s = code[k];
    if (apply_plain_step(s, top, stack, sp, vars)) continue;
    switch (s.op) {
      case step_call0: {
        const uint32_t before = r.error_count;
        const int16_t v = call_script_function0(r, s.value, s.line);
        if (!after_call(before)) return false;
        DRUVEL_INVARIANT(sp <= expression_area);
        stack[sp++] = top, top = v;
        break;
      }
      case step_call1: {
        const uint32_t before = r.error_count;
        const int16_t v = call_script_function1(r, s.value, top, s.line);
        if (!after_call(before)) return false;
        top = v;
        break;
      }
      case step_call2: {
        DRUVEL_INVARIANT(sp >= 1);
        const uint32_t before = r.error_count;
        // The arguments below the top were pushed by the steps before (see apply_plain_step).
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
        const int16_t v = call_script_function2(r, s.value, stack[sp - 1], top, s.line);
        if (!after_call(before)) return false;
        sp -= 1, top = v;
        break;
      }
      case step_call3: {
        DRUVEL_INVARIANT(sp >= 2);
        const uint32_t before = r.error_count;
        // The arguments below the top were pushed by the steps before (see apply_plain_step).
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
        const int16_t v = call_script_function3(r, s.value, stack[sp - 2], stack[sp - 1], top, s.line);
        if (!after_call(before)) return false;
        sp -= 2, top = v;
        break;
      }
      case step_bad_expression: script_error(r, bad_expression, s.line, log_normal); return false;
      case step_bad_term: script_error(r, bad_term, s.line, log_normal); return false;
      default: break;
    }
  }
  value = top;
  return true;
}

namespace {

// Runs a translated expression: the whole of an evaluation once the tokens are translated.
bool run_translated(script_record& r, const translated_expression& e, int16_t& value, int32_t& end) {
  if (e.end >= 0) end = e.end;
  if (e.shape == 1) {
    value = e.a_is_variable ? r.int_values[e.a] : e.a;
    return true;
  }
  if (e.shape == 2) {
    value = eval_binary_operator(e.op, e.a_is_variable ? r.int_values[e.a] : e.a,
                                 e.b_is_variable ? r.int_values[e.b] : e.b);
    return true;
  }
  if (e.fault != nullptr) {
    script_error(r, e.fault, e.fault_line, log_normal);
    return false;
  }
  return run_expression_steps(r, e.first, e.count, value);
}

bool cache_fits(const script_record& record) { return record.expressions.at.size() == record.tokens.size(); }

// The translation of the expression at `start` (translating it now if it is new).
const translated_expression& translation_at(script_record& record, int32_t start) {
  expression_cache& cache = record.expressions;
  int32_t& slot = cache.at[static_cast<size_t>(start)];
  if (slot == 0) {
    evaluator e(record, true);
    cache.expressions.push_back(e.translate(start, cache.code));
    slot = static_cast<int32_t>(cache.expressions.size());
  }
  return cache.expressions[static_cast<size_t>(slot - 1)];
}

}  // namespace

int32_t translated_expression_at(script_record& record, int32_t start) {
  if (start < 0 || static_cast<size_t>(start) >= record.tokens.size() || !cache_fits(record)) return 0;
  translation_at(record, start);
  return record.expressions.at[static_cast<size_t>(start)];
}

bool run_translated_expression(script_record& record, int32_t index, int16_t& value, int32_t& end) {
  const translated_expression e = record.expressions.expressions[static_cast<size_t>(index - 1)];
  return run_translated(record, e, value, end);
}

bool eval_script_expression(script_record& record, int32_t start, int16_t& value, int32_t& end) {
  if (start < 0 || static_cast<size_t>(start) >= record.tokens.size() || !cache_fits(record))
    return eval_script_expression_literal(record, start, value, end);
  // A copy: a function called by the expression may translate more and move the list.
  const translated_expression e = translation_at(record, start);
  return run_translated(record, e, value, end);
}

bool eval_script_expression_literal(script_record& record, int32_t start, int16_t& value, int32_t& end) {
  evaluator e(record, false);
  return e.run(start, value, end);
}

namespace {

// One value of a fold: known or not.
struct folded_value {
  bool known = false;
  int16_t value = 0;
};

// Folds the steps [first, first + count) of `code`; at each function call, `on_call` is given
// the step and its folded arguments, so the call's literal ranges may be held to them.
template <class OnCall>
expression_fold fold_steps(const std::vector<expression_step>& code, int32_t first, int32_t count, OnCall on_call) {
  expression_fold f;
  folded_value stack[expression_area + 1];
  int sp = 0;
  const auto binary = [&](const folded_value& a, const folded_value& b, int op, int16_t line) {
    if ((op == op_div || op == op_mod) && b.known && b.value == 0 && f.slip == expression_fold::none)
      f.slip = expression_fold::by_zero, f.slip_op = static_cast<uint8_t>(op), f.slip_line = line;
    if (!a.known || !b.known) return folded_value{};
    const int32_t x = a.value, y = b.value;
    int32_t exact = 0;
    switch (op) {
      case op_add: exact = x + y; break;
      case op_sub: exact = x - y; break;
      case op_mul: exact = x * y; break;
      default: return folded_value{true, eval_binary_operator(op, a.value, b.value)};
    }
    if ((exact < -32768 || exact > 32767) && f.slip == expression_fold::none)
      f.slip = expression_fold::past_16_bits, f.slip_op = static_cast<uint8_t>(op), f.slip_line = line,
      f.slip_value = exact;
    return folded_value{true, eval_binary_operator(op, a.value, b.value)};
  };
  for (int32_t k = first; k < first + count; ++k) {
    const expression_step& s = code[static_cast<size_t>(k)];
    const folded_value unknown{};
    if (s.op == step_number) {
      if (sp <= expression_area) stack[sp++] = folded_value{true, s.value};
    } else if (s.op == step_variable) {
      if (sp <= expression_area) stack[sp++] = unknown;
    } else if (s.op >= step_call0 && s.op <= step_call3) {
      const int args = s.op - step_call0;
      if (sp < args) return expression_fold{};
      sp -= args;
      on_call(s, stack + sp, args);
      if (sp <= expression_area) stack[sp++] = unknown;
    } else if (s.op >= step_add && s.op <= step_mod) {
      if (sp < 2) return expression_fold{};
      stack[sp - 2] = binary(stack[sp - 2], stack[sp - 1], s.op - step_add, s.line);
      --sp;
    } else if (s.op >= step_add_number && s.op <= step_mod_number) {
      if (sp < 1) return expression_fold{};
      stack[sp - 1] = binary(stack[sp - 1], folded_value{true, s.value}, s.op - step_add_number, s.line);
    } else if (s.op >= step_add_variable && s.op <= step_mod_variable) {
      if (sp < 1) return expression_fold{};
      stack[sp - 1] = unknown;
    } else if (s.op >= step_variable_add_number && s.op <= step_variable_mod_number) {
      binary(unknown, folded_value{true, s.number}, s.op - step_variable_add_number, s.line);
      if (sp <= expression_area) stack[sp++] = unknown;
    } else if (s.op == step_other_operator) {
      if (sp < 2) return expression_fold{};
      stack[sp - 2] = unknown;
      --sp;
    } else {
      return f;  // a fault step: the evaluation stops here
    }
  }
  if (sp == 1 && stack[0].known) f.constant = 1, f.value = stack[0].value;
  return f;
}

}  // namespace

expression_fold fold_translated_expression(const script_record& record, int32_t index) {
  if (index < 1 || static_cast<size_t>(index) > record.expressions.expressions.size()) return expression_fold{};
  const translated_expression& e = record.expressions.expressions[static_cast<size_t>(index - 1)];
  if (e.fault != nullptr) return expression_fold{};
  return fold_steps(record.expressions.code, e.first, e.count, [](const expression_step&, const folded_value*, int) {});
}

expression_check check_script_expression(script_record& record, int32_t start) {
  expression_check c;
  translated_expression e;
  std::vector<expression_step> scratch;
  if (start >= 0 && static_cast<size_t>(start) < record.tokens.size() && cache_fits(record)) {
    e = translation_at(record, start);
  } else {
    evaluator quiet(record, true);
    e = quiet.translate(start, scratch);
  }
  const std::vector<expression_step>& code = scratch.empty() ? record.expressions.code : scratch;
  c.end = e.end;
  if (e.fault != nullptr) {
    c.fault = e.fault, c.line = e.fault_line;
    return c;
  }
  for (int32_t k = e.first; k < e.first + e.count; ++k) {
    const expression_step& s = code[static_cast<size_t>(k)];
    if (s.op == step_bad_expression || s.op == step_bad_term) {
      c.fault = s.op == step_bad_term ? bad_term : bad_expression;
      c.line = s.line;
      return c;
    }
  }
  // Every value known before the run is held to its range as a literal is: the expression's
  // own (`2 * 5` is 10), and each function's arguments. A function the script's kind may not call
  // fails when it is reached.
  const expression_fold f =
      fold_steps(code, e.first, e.count, [&](const expression_step& s, const folded_value* folded, int table) {
        if (c.fault != nullptr) return;
        const char* refusal = function_kind_refusal(table, s.value, record.kind);
        argument_cell args[3] = {};
        uint8_t literal[3] = {};
        for (int a = 0; a < table; ++a) args[a] = folded[a].value, literal[a] = folded[a].known ? 1 : 0;
        if (refusal == nullptr) refusal = function_value_refusal(table, s.value, record.kind, args, literal);
        if (refusal != nullptr) c.fault = refusal, c.line = s.line;
      });
  if (c.fault != nullptr) return c;
  if (f.constant) c.is_number = 1, c.number = f.value;
  return c;
}

void reset_expression_cache(script_record& record) {
  expression_cache& cache = record.expressions;
  cache.at.assign(record.tokens.size(), 0);
  cache.expressions.clear();
  cache.code.clear();
  cache.statements.clear();
  cache.exits.clear();
  cache.plan_at.clear();
  ++cache.generation;
}

void translate_script_expressions(script_record& record) {
  if (record.kind == script_kind_data || record.kind == script_kind_text_library) return;
  if (!cache_fits(record)) reset_expression_cache(record);
  const std::vector<script_token>& t = record.tokens;
  const int32_t n = static_cast<int32_t>(t.size());
  auto kind = [&](int32_t i) { return i >= 0 && i < n ? t[static_cast<size_t>(i)].kind : uint8_t{tok_end}; };
  auto translate = [&](int32_t i) { return i < n ? translation_at(record, i).end : -1; };
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t k = t[static_cast<size_t>(i)].kind;
    const uint8_t before = kind(i - 1);
    const bool statement_start = before == tok_semicolon || before == tok_open_brace || before == tok_close_brace;
    if (k == tok_int_var && kind(i + 1) == tok_assign) {
      translate(i + 2);
    } else if (k == tok_control && t[static_cast<size_t>(i)].value != 2 && kind(i + 1) == tok_open_paren) {
      translate(i + 2);
    } else if (is_function(k) && statement_start) {
      translate(i);
    } else if (k == tok_location_var && kind(i + 1) == tok_assign && kind(i + 2) == tok_function0 &&
               kind(i + 3) == tok_open_paren) {
      translate(i + 4);
    } else if (k == tok_procedure && kind(i + 1) == tok_open_paren) {
      // The arguments, as the interpreter reads them: one expression after another, each ended
      // by a comma, until a closing parenthesis.
      int32_t p = i + 2;
      for (int a = 0; a < 5 && kind(p) != tok_close_paren && kind(p) != tok_end; ++a) {
        const uint8_t ak = kind(p);
        const int32_t next = ak == tok_string_var || ak == tok_literal || ak == tok_location_var ? p + 1 : translate(p);
        if (kind(next) != tok_comma) break;
        p = next + 1;
      }
    }
  }
}
