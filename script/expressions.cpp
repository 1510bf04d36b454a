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

int16_t eval_binary_operator(int op, int16_t a16, int16_t b16) {
  const int32_t a = a16, b = b16;
  int32_t r = 0;
  switch (op) {
    case op_add: r = a + b; break;
    case op_sub: r = a - b; break;
    case op_mul: r = a * b; break;
    case op_div: r = b == 0 ? 0 : a / b; break;
    case op_mod: r = b == 0 ? 0 : a % b; break;
    case op_and: r = (a != 0 && b != 0) ? 1 : 0; break;
    case op_or: r = (a != 0 || b != 0) ? 1 : 0; break;
    case op_eq: r = a == b; break;
    case op_gt: r = a > b; break;
    case op_lt: r = a < b; break;
    case op_ge: r = a >= b; break;
    case op_le: r = a <= b; break;
    case op_ne: r = a != b; break;
    default: r = 0;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(r) & 0xFFFF));
}

namespace {

// The postfix list and the operator stack hold at most this many tokens; the value stack
// never holds more than the postfix list.
inline constexpr int expression_area = 100;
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
    return t_separates ||
           (t.kind == tok_operator && operator_precedence(t.value) < operator_precedence(top.value));
  return false;
}

class evaluator {
 public:
  explicit evaluator(script_record& record) : r_(record) {}

  bool run(int32_t start, int16_t& value, int32_t& end) {
    if (!to_postfix(start, end)) return false;
    return evaluate(value);
  }

 private:
  bool fail(const char* message, int line) {
    script_error(r_, message, line, log_normal);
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
    if (postfix_count_ >= expression_area)
      return fail(" Major Error: Expression TOO LONG in line ", end_line);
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
          if (sp < 1) return fail(" Error: Bad expression in line ", t.line);
          stack[sp - 1] = call_script_function1(r_, t.value, stack[sp - 1], t.line);
          break;
        case tok_function2: {
          if (sp < 2) return fail(" Error: Bad expression in line ", t.line);
          const int16_t y = stack[--sp];
          const int16_t x = stack[--sp];
          stack[sp++] = call_script_function2(r_, t.value, x, y, t.line);
          break;
        }
        case tok_function3: {
          if (sp < 3) return fail(" Error: Bad expression in line ", t.line);
          const int16_t z = stack[--sp];
          const int16_t y = stack[--sp];
          const int16_t x = stack[--sp];
          stack[sp++] = call_script_function3(r_, t.value, x, y, z, t.line);
          break;
        }
        case tok_operator: {
          if (sp < 2) return fail(" Error: Bad expression in line ", t.line);
          const int16_t b = stack[--sp];
          const int16_t a = stack[--sp];
          stack[sp++] = eval_binary_operator(t.value, a, b);
          break;
        }
        default: return fail(" Error: Bad term in expression in line ", t.line);
      }
      // A function that raised an error has stopped the script: nothing more of it runs.
      if (r_.error_count != before) return false;
    }
    if (sp != 1) return fail(" Error: Bad expression in line ", postfix_[postfix_count_ - 1].line);
    value = stack[0];
    return true;
  }

  script_record& r_;
  // This evaluation's own working areas (see eval_script_expression).
  term postfix_[expression_area];
  term ops_[expression_area];
  int postfix_count_ = 0;
  int op_count_ = 0;
};

}  // namespace

bool eval_script_expression(script_record& record, int32_t start, int16_t& value, int32_t& end) {
  evaluator e(record);
  return e.run(start, value, end);
}
