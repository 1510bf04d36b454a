// Script text and tokenizer (see script/tokenizer.h).
#include "script/tokenizer.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>
// The sixteen-byte paths where the processor has SSE2; the scalar paths beside them are the
// same work a byte at a time, and a test program built with DRUVEL_SCALAR_ONLY runs them too.
#if defined(DRUVEL_TOKENIZER_SSE2) && !defined(DRUVEL_SCALAR_ONLY)
#define DRUVEL_TOKENIZER_SSE2 1
#include <emmintrin.h>
#endif

#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/procedures.h"
#include "script/script_errors.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/message_log.h"

namespace {

// Keyword tables. A word matches an entry only with exactly its characters; null entries
// match nothing and their indices belong to nothing.
constexpr const char* block_definers[40] = {
    "beginscenscript",
    "begindefinecreature",
    "begindefinefloor",
    "begindefineterrain",
    "begindefineitem",
    "begindefineobject",
    "begindefineability",
    "begindefinesfx",
    "begindefinetemplate",
    "begindefinescendata",
    "begindefineprojectile",
    "variables",
    "body",
    nullptr,
    "begincreaturescript",
    "beginzonescript",
    "beginstate",
    "beginobjectscript",
    "break",
    "begintextlibrary",
    "begintalkscript",
    "begintalknode",
    "personality",
    "state",
    "nextstate",
    "condition",
    "text1",
    "text2",
    "text3",
    "text4",
    "text5",
    "text6",
    "text7",
    "text8",
    "text9",
    "text10",
    "code",
    "action",
    "question",
    "tag",
};

struct named_constant {
  const char* word;
  int16_t value;
};
constexpr named_constant named_constants[30] = {
    {"init_state", 0},
    {"dead_state", 1},
    {"start_state", 2},
    {"true", 1},
    {"false", 0},
    {"me", -1},
    {"exit_state", 1},
    {"use_state", 100},
    {"door_open_message", 100},
    {"talking_state", 110},
    {"dep_on_sdf", 1},
    {"set_sdf", 2},
    {"shop", 3},
    {"set_to_1", 4},
    {"pay", 5},
    {"end_talk", 6},
    {"intro", 7},
    {"unlock_state", 101},
    {"door_close_state", 102},
    {"tools_used_state", 103},
    {"base_speed", 24},
    {"mechanics", 21},
    {"leadership", 20},
    {"base_trap_xp", 20},
    {"base_range", 6},
    {"quest_xp", 200},
    {"target_range", 7},
    {nullptr, 0},
    {nullptr, 0},
    {nullptr, 0},
};

constexpr const char* type_keywords[10] = {"short", "int", "string", "location"};
constexpr const char* control_words[10] = {"if", "while", "else"};

enum : int { type_short = 0, type_int = 1, type_string = 2, type_location = 3 };

struct keyword_hit {
  uint8_t kind = tok_end;  // tok_end: the word is not in this group
  int16_t value = 0;
};

// A word's meaning in the two groups of tables the scanner consults, one on each side of the
// script's own variable names: one map holds both, so a word is hashed and looked up once.
struct keyword_entry {
  keyword_hit before_variables;
  keyword_hit after_variables;
};

// Words to their entries, by open addressing in a power-of-two table kept at most half full: a
// word is hashed once and found within a probe or two, and filling the table allocates nothing
// per word. The words are the tables' own texts, which live as long as the program.
class keyword_map {
 public:
  // The entry of `word`, made empty when the word is new. Never called with an empty word.
  keyword_entry& operator[](std::string_view word) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    slot& s = slots_[place_of(word)];
    if (s.word.empty()) {
      s.word = word;
      ++count_;
    }
    return s.entry;
  }

  // The entry of `word`, or null when the tables do not hold it.
  const keyword_entry* find(std::string_view word) const {
    if (word.empty() || slots_.empty()) return nullptr;
    const slot& s = slots_[place_of(word)];
    return s.word.empty() ? nullptr : &s.entry;
  }

 private:
  struct slot {
    std::string_view word;  // empty: a free slot
    keyword_entry entry;
  };

  // From the word's first and last bytes (up to eight each) and its length, in a few steps
  // whatever its length: two words alike there only share a probe sequence.
  static size_t hash(std::string_view word) {
    const size_t n = word.size();
    uint64_t a = 0, b = 0;
    if (n >= 8) {
      std::memcpy(&a, word.data(), 8);
      std::memcpy(&b, word.data() + n - 8, 8);
    } else if (n >= 4) {
      uint32_t x, y;
      std::memcpy(&x, word.data(), 4);
      std::memcpy(&y, word.data() + n - 4, 4);
      a = x, b = y;
    } else if (n > 0) {
      a = static_cast<unsigned char>(word[0]) | static_cast<unsigned char>(word[n / 2]) << 8 |
          static_cast<unsigned char>(word[n - 1]) << 16;
    }
    const uint64_t h = (a * 0x9E3779B97F4A7C15u) ^ (b * 0xC2B2AE3D27D4EB4Fu) ^ n;
    return static_cast<size_t>(h ^ h >> 29 ^ h >> 47);
  }

  // The slot holding `word`, or the free one where it would go.
  size_t place_of(std::string_view word) const {
    const size_t mask = slots_.size() - 1;
    size_t i = hash(word) & mask;
    while (!slots_[i].word.empty() && slots_[i].word != word) i = (i + 1) & mask;
    return i;
  }

  void grow() {
    std::vector<slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, slot{});
    for (const slot& s : old)
      if (!s.word.empty()) slots_[place_of(s.word)] = s;
  }

  std::vector<slot> slots_;
  size_t count_ = 0;
};
using keyword_group = keyword_hit keyword_entry::*;

// The first table in look-up order that holds a word decides its kind within its group, so
// each group is filled in that order and keeps the first entry for a word.
void add_word(keyword_map& map, keyword_group group, const char* word, keyword_hit hit) {
  keyword_hit& slot = map[word].*group;
  if (slot.kind == tok_end) slot = hit;
}

void add_table(keyword_map& map, keyword_group group, const char* const* words, int count, uint8_t kind) {
  for (int i = 0; i < count; ++i)
    if (words[i] != nullptr && words[i][0] != 0)
      add_word(map, group, words[i], keyword_hit{kind, static_cast<int16_t>(i)});
}

// The same for a table read through an accessor by index.
void add_named(keyword_map& map, keyword_group group, int count, const char* (*name_of)(int), uint8_t kind) {
  for (int i = 0; i < count; ++i) {
    const char* word = name_of(i);
    if (word != nullptr && word[0] != 0) add_word(map, group, word, keyword_hit{kind, static_cast<int16_t>(i)});
  }
}

// The names of a table of functions, each with its number.
void add_functions(keyword_map& map, keyword_group group, int table, uint8_t kind) {
  const function_rows rows = function_table_rows(table);
  for (int i = 0; i < rows.count; ++i) add_word(map, group, rows.rows[i].name, keyword_hit{kind, rows.rows[i].number});
}

struct keyword_maps {
  keyword_map words[2];  // [0] other scripts, [1] data files
};

keyword_maps build_keyword_maps() {
  keyword_maps k;
  for (int d = 0; d < 2; ++d) {
    const bool data_file = d == 1;
    keyword_map& map = k.words[d];
    constexpr keyword_group before = &keyword_entry::before_variables;
    add_table(map, before, block_definers, 40, tok_block);
    if (data_file) {
      add_named(map, before, numeric_definition_field_slots, numeric_definition_field_name, tok_numeric_field);
      add_named(map, before, array_definition_field_slots, array_definition_field_name, tok_array_field);
      add_named(map, before, string_definition_field_slots, string_definition_field_name, tok_string_field);
    }
    add_table(map, before, type_keywords, 10, tok_type);

    constexpr keyword_group after = &keyword_entry::after_variables;
    for (const named_constant& c : named_constants)
      if (c.word != nullptr) add_word(map, after, c.word, keyword_hit{tok_number, c.value});
    if (!data_file)
      for (int i = 0; i < procedure_count; ++i)
        add_word(map, after, procedure_row_of(i)->name, keyword_hit{tok_procedure, static_cast<int16_t>(i)});
    add_functions(map, after, function_table_0, tok_function0);
    if (!data_file) add_functions(map, after, function_table_1, tok_function1);
    add_table(map, after, control_words, 10, tok_control);
    if (!data_file) {
      add_functions(map, after, function_table_2, tok_function2);
      add_functions(map, after, function_table_3, tok_function3);
      add_functions(map, after, function_table_location, tok_function0);
    }
  }
  return k;
}

const keyword_maps& keywords() {
  static const keyword_maps maps = build_keyword_maps();
  return maps;
}

}  // namespace

int find_block_definer(std::string_view word) {
  const auto& map = keywords().words[0];
  const keyword_entry* entry = map.find(word);
  return entry != nullptr && entry->before_variables.kind == tok_block ? entry->before_variables.value : -1;
}

namespace {
std::string lower_case(const char* s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}
}  // namespace

int16_t convert_script_number(std::string_view digits, bool negative, bool* wrapped) {
  // A C strtol with base 0 over the run, as a 32-bit long: a leading 0 makes it octal (so an
  // 8 or 9 ends the value), and a value past 2147483647 saturates there. Working in 64 bits
  // and stopping at the saturation point keeps any length of run safe.
  int64_t value = 0;
  const bool octal = digits.size() > 1 && digits[0] == '0';
  const int base = octal ? 8 : 10;
  for (char c : digits) {
    const int d = c - '0';
    if (d < 0 || d >= base) break;
    value = value * base + d;
    if (value > INT32_MAX) {
      value = INT32_MAX;
      break;
    }
  }
  if (wrapped != nullptr) *wrapped = negative ? value > 32768 : value > 32767;
  int16_t cut = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
  if (negative) cut = static_cast<int16_t>(static_cast<uint16_t>(-static_cast<int32_t>(cut) & 0xFFFF));
  return cut;
}

script_text_status read_script_text(script_text& text, const char* name) {
  text.bytes.clear();
  text.cleaned = 0;
  // Script names become file names: they are cleaned to safe characters and looked up without
  // regard to case by the file wrappers; a name that cleaning would change is refused, so a
  // script never opens a file it does not name.
  const std::string file_name = name == nullptr ? std::string() : sanitize_data_name(name);
  if (file_name.empty() || file_name != lower_case(name)) return script_text_status::refused_name;
  const std::string path = std::string("Scripts") + path_separator + file_name;
  file_handle f = open_file(path, 1, true);
  if (f == nullptr) return script_text_status::unreadable;
  // Read whole in one piece below: no buffer needed.
  set_file_unbuffered(f);
  const long size = file_length(f);
  if (size < 0) {
    close_file(f);
    return script_text_status::unreadable;
  }
  if (size > max_script_file_bytes) {
    close_file(f);
    return script_text_status::too_large;
  }
  text.bytes.resize(static_cast<size_t>(size));
  const bool read = size == 0 || read_file_bytes(f, static_cast<size_t>(size), text.bytes.data()) == 0;
  const bool closed = close_file(f) == 0;
  if (!read || !closed) {
    text.bytes.clear();
    return script_text_status::unreadable;
  }
  return script_text_status::ok;
}

bool load_script_text(script_text& text, const char* name) {
  return read_script_text(text, name) == script_text_status::ok;
}

void clean_script_text(script_text& text) {
  if (text.cleaned != 0) return;
  text.cleaned = 1;
  // One pass does both. A comment is blanked whole up to its line's end, quotes in it included;
  // outside comments only the quotes that are left decide what is lower-cased. Most bytes are
  // none of '/', '"' or a capital, and a table tells them apart in one look.
  enum : uint8_t { plain, slash, quote, capital };
  static constexpr std::array<uint8_t, 256> kinds = [] {
    std::array<uint8_t, 256> table{};
    table['/'] = slash;
    table['"'] = quote;
    for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = capital;
    return table;
  }();
  char* s = text.bytes.data();
  const size_t n = text.bytes.size();
  bool quoted = false;
  for (size_t i = 0; i < n; ++i) {
#if defined(DRUVEL_TOKENIZER_SSE2)
    // Sixteen bytes without a '/' or a '"' are lowered together, or left whole inside quotes.
    while (i + 16 <= n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      const __m128i slash_or_quote =
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
      if (_mm_movemask_epi8(slash_or_quote) != 0) break;
      if (!quoted) {
        // 'A'..'Z' moved to the lowest signed bytes, so one signed compare finds them.
        const __m128i capital = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - 'A'))),
                                               _mm_set1_epi8(static_cast<char>(-128 + 26)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + i),
                         _mm_add_epi8(v, _mm_and_si128(capital, _mm_set1_epi8('a' - 'A'))));
      }
      i += 16;
    }
    if (i >= n) break;
#endif
    switch (kinds[static_cast<unsigned char>(s[i])]) {
      case plain: break;
      case slash:
        if (i + 1 < n && s[i + 1] == '/') {
          while (i < n && s[i] != '\r' && s[i] != '\n') s[i++] = ' ';
          --i;  // the line end itself is looked at next
        }
        break;
      case quote: quoted = !quoted; break;
      default:
        if (!quoted) s[i] = static_cast<char>(s[i] - 'A' + 'a');
    }
  }
}

namespace {

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
uint8_t bracket_kind(char c) {
  switch (c) {
    case '(': return tok_open_paren;
    case ')': return tok_close_paren;
    case '{': return tok_open_brace;
    default: return tok_close_brace;
  }
}

constexpr std::array<bool, 256> operator_chars = [] {
  std::array<bool, 256> table{};
  for (const char* c = "!%&*+-/<=>|"; *c != 0; ++c) table[static_cast<unsigned char>(*c)] = true;
  return table;
}();
bool is_operator_char(char c) { return operator_chars[static_cast<unsigned char>(c)]; }

// The bytes a word goes on with: letters, digits and '_'.
constexpr std::array<bool, 256> word_chars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char b = static_cast<char>(c);
    table[c] = is_ascii_letter(b) || is_digit(b) || b == '_';
  }
  return table;
}();

// Each one-byte operator's index in the operator table (the first that names it), -1 where none
// does: every assignment's '=' would otherwise be compared with the whole table first.
const std::array<int8_t, 256>& one_byte_operators() {
  static const std::array<int8_t, 256> table = [] {
    std::array<int8_t, 256> t;
    t.fill(-1);
    for (int k = operator_table_size - 1; k >= 0; --k) {
      const char* name = operator_names[k];
      if (name != nullptr && name[0] != 0 && name[1] == 0)
        t[static_cast<unsigned char>(name[0])] = static_cast<int8_t>(k);
    }
    return t;
  }();
  return table;
}

}  // namespace

namespace {

// The class of a byte for the token estimate, outside quotes (row 0) and inside them (row 1):
// 0 blank, 1 word, 2 digits, 3 anything else, each byte of which counts alone. Inside quotes a
// space, '.' and ',' belong to the word.
constexpr std::array<std::array<uint8_t, 256>, 2> estimate_classes = [] {
  std::array<std::array<uint8_t, 256>, 2> table{};
  for (int q = 0; q < 2; ++q)
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      uint8_t cls;
      if (q == 1 && (c == ' ' || c == '.' || c == ','))
        cls = 1;
      else if (c == ' ' || c == '\r' || c == '\t')
        cls = 0;
      else if (is_digit(c))
        cls = 2;
      else if (is_ascii_letter(c) || c == '_' || c == '"')
        cls = 1;
      else
        cls = 3;
      table[q][b] = cls;
    }
  return table;
}();

// estimate_classes folded into steps over a state of (quoted, class of the byte before): a run
// of word or digit bytes counts once, any other visible byte alone, a blank none. A text's
// start is as a blank before it. A NUL ends the text as the game's scan ends there.
constexpr uint8_t estimate_counts = 1, estimate_stop = 2;
constexpr int estimate_state_shift = 2;
constexpr std::array<std::array<uint8_t, 256>, 8> estimate_steps = [] {
  std::array<std::array<uint8_t, 256>, 8> table{};
  for (int quoted = 0; quoted < 2; ++quoted)
    for (int previous = 0; previous < 4; ++previous)
      for (int b = 0; b < 256; ++b) {
        if (b == 0) {
          table[quoted * 4 + previous][b] = estimate_stop;
          continue;
        }
        const int now_quoted = b == '"' ? quoted ^ 1 : quoted;
        const int cls = estimate_classes[now_quoted][b];
        const bool counts = cls != 0 && (cls != previous || cls == 3);
        table[quoted * 4 + previous][b] =
            static_cast<uint8_t>((now_quoted * 4 + cls) << estimate_state_shift | (counts ? estimate_counts : 0));
      }
  return table;
}();

}  // namespace

namespace {

// One table step a byte: the state is whether the byte stands in quotes and the class of the
// byte before it; each entry holds the next state, whether the byte starts a token, and whether
// it ends the text. Counts from `state` (a text's start is state 0).
int32_t estimate_bytewise(const char* bytes, size_t n, unsigned state) {
  int32_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t step = estimate_steps[state][static_cast<unsigned char>(bytes[i])];
    if (step & estimate_stop) break;
    count += step & estimate_counts;
    state = step >> estimate_state_shift;
  }
  return count;
}

#if defined(DRUVEL_TOKENIZER_SSE2)

// The bytes of 64 that equal `c`, one bit a byte.
inline uint64_t bytes_equal(const __m128i (&v)[4], char c) {
  const __m128i k = _mm_set1_epi8(c);
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[i], k)))) << (16 * i);
  return bits;
}

// The bytes of 64 that lie in `from` .. `from + count - 1`, one bit a byte.
inline uint64_t bytes_within(const __m128i (&v)[4], char from, int count) {
  // Shifted so the range starts at the lowest signed byte: one signed compare then tells it.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(-128 - from));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(-128 + count));
  uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i moved = _mm_add_epi8(v[i], shift);
    bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmplt_epi8(moved, limit)))) << (16 * i);
  }
  return bits;
}

// Each bit the parity of itself and every bit below it: which bytes stand after an odd count of
// quotes, their own included.
inline uint64_t running_parity(uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

inline int bit_count(uint64_t x) { return std::popcount(x); }

// The byte steps above, 64 bytes at a time: each byte's class as a bit mask, the quotes' parity
// by a running xor, and a word or digit byte counted where the byte before it is not of its
// class. A script's text is mostly words, blanks and punctuation, and one look at a byte at a
// time is most of what tokenizing costs.
int32_t estimate_in_blocks(const char* bytes, size_t n) {
  int32_t count = 0;
  uint64_t quoted = 0;                         // all ones while the text stands inside quotes
  uint64_t word_before = 0, digit_before = 0;  // the class of the byte before the block
  size_t at = 0;
  for (; at + 64 <= n; at += 64) {
    __m128i v[4];
    for (int i = 0; i < 4; ++i) v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16 * i));
    const uint64_t nul = bytes_equal(v, 0);
    // Bytes from a NUL on are not looked at; the rest is counted below, byte by byte.
    if (nul != 0) break;
    const uint64_t quote = bytes_equal(v, '"');
    const uint64_t space = bytes_equal(v, ' ');
    const uint64_t inside = running_parity(quote) ^ quoted;
    const uint64_t letter = bytes_within(v, 'a', 26) | bytes_within(v, 'A', 26) | bytes_equal(v, '_') | quote;
    const uint64_t word = letter | (inside & (space | bytes_equal(v, '.') | bytes_equal(v, ',')));
    const uint64_t digit = bytes_within(v, '0', 10);
    const uint64_t blank = (space & ~inside) | bytes_equal(v, '\r') | bytes_equal(v, '\t');
    const uint64_t other = ~(word | digit | blank);
    count += bit_count(other) + bit_count(word & ~(word << 1 | word_before)) +
             bit_count(digit & ~(digit << 1 | digit_before));
    quoted = inside >> 63 ? ~uint64_t{0} : 0;
    word_before = word >> 63;
    digit_before = digit >> 63;
  }
  if (at >= n) return count;
  // The rest, and any block with a NUL in it, a byte at a time from the state the blocks left.
  unsigned state = (quoted != 0 ? 4u : 0u) + (word_before ? 1u : digit_before ? 2u : 0u);
  if (at > 0 && state % 4 == 0) {
    // Blank or other before: the table tells them apart by the byte itself.
    const char last = bytes[at - 1];
    state += estimate_classes[state / 4][static_cast<unsigned char>(last)];
  }
  return count + estimate_bytewise(bytes + at, n - at, state);
}

#endif

}  // namespace

int32_t estimate_token_count(const script_text& text) {
#if defined(DRUVEL_TOKENIZER_SSE2)
  return estimate_in_blocks(text.bytes.data(), text.bytes.size()) + 20;
#else
  return estimate_bytewise(text.bytes.data(), text.bytes.size(), 0) + 20;
#endif
}

namespace {

// Frees what a record owns from an earlier tokenizing (names and values stay).
void clear_tokens_and_texts(script_record& record) {
  record.kind = script_kind_none;
  record.literals.clear();
  record.tokens.clear();
  record.token_capacity = 0;
  record.bracket_partners.clear();
  record.statement_stops.clear();
  record.wrapped_number_lines.clear();
  reset_expression_cache(record);
  for (auto& text : record.string_texts) text.reset();
}

void drop_tokens(script_record& record) {
  record.tokens.clear();
  record.tokens.shrink_to_fit();
  record.token_capacity = 0;
  record.bracket_partners = {};
  record.statement_stops = {};
  reset_expression_cache(record);
}

// One tokenizer failure line: "<name><message><line>.", normal colour.
void tokenizer_failure(const script_record& record, const char* message, int line) {
  add_log_line_parts(record.name, message, "", "", line, ".", 0);
}

class scanner {
 public:
  scanner(script_record& record, const std::string& text) : r_(record), s_(text.c_str()), n_(text.size()) {}

  bool run() {
    size_t i = 0;
    while (true) {
      const char c = i < n_ ? s_[i] : 0;
      if (c == 0) return true;
      if (c == '\r' || c == '\n') {
        // CR LF (Windows), a lone LF and a lone CR each end one line: counting both halves of
        // a CR LF would report every error of a file saved on Windows at twice its line.
        if (!(c == '\r' && i + 1 < n_ && s_[i + 1] == '\n')) ++line_;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t') {
        // Indentation comes in runs.
        do ++i;
        while (i < n_ && (s_[i] == ' ' || s_[i] == '\t'));
        continue;
      }
      bool ok;
      switch (c) {
        case '(':
        case ')':
        case '{':
        case '}':
          ok = store(bracket_kind(c), 0);
          ++i;
          break;
        case ';':
          declaring_ = false;
          ok = store(tok_semicolon, 0);
          ++i;
          break;
        case ',':
          if (declaring_) declared_ = -1;
          ok = store(tok_comma, 0);
          ++i;
          break;
        case '"': ok = literal(i); break;
        default:
          if (is_ascii_letter(c) || c == '_')
            ok = word(i);
          else if (is_digit(c) || (c == '-' && i + 1 < n_ && is_digit(s_[i + 1])))
            ok = number(i);
          else if (is_operator_char(c))
            ok = op(i);
          else {
            tokenizer_failure(r_, " script failure: Invalid symbol in line ", line_);
            ok = false;
          }
      }
      if (!ok) return false;
    }
  }

 private:
  bool store(uint8_t kind, int16_t value) {
    if (count_ >= r_.token_capacity) {
      tokenizer_failure(r_, " internal error: Token stack overflow in ", line_);
      return false;
    }
    r_.tokens[count_++] = script_token{kind, static_cast<int16_t>(line_), value};
    return true;
  }

  bool previous_is_number() const { return count_ > 0 && r_.tokens[count_ - 1].kind == tok_number; }

  bool number(size_t& i) {
    const bool negative = s_[i] == '-';
    if (negative) ++i;
    const size_t from = i;
    while (i < n_ && is_digit(s_[i])) ++i;
    bool wrapped = false;
    const int16_t value = convert_script_number(std::string_view(s_ + from, i - from), negative, &wrapped);
    if (wrapped) r_.wrapped_number_lines.push_back(static_cast<int16_t>(line_));
    return number_token(value);
  }

  // Stores a number token and applies it as a declared variable's initial value.
  bool number_token(int16_t value) {
    if (declaring_ && declared_ >= 0) {
      if (declared_type_ == type_short || declared_type_ == type_int) {
        r_.int_values[declared_] = value;
      } else if (declared_type_ == type_location) {
        if (previous_is_number())
          r_.location_values[declared_].y = value;
        else
          r_.location_values[declared_].x = value;
      } else {
        // Reported but not fatal: the scan goes on.
        tokenizer_failure(r_, " internal error: Bad initialization in ", line_);
      }
    }
    return store(tok_number, value);
  }

  bool op(size_t& i) {
    const size_t from = i;
    while (i < n_ && is_operator_char(s_[i])) ++i;
    const std::string_view run(s_ + from, i - from);
    if (run.size() > 2) {
      tokenizer_failure(r_, " script failure: Overlong operator in line ", line_);
      return false;
    }
    if (run.size() == 1) {
      if (const int k = one_byte_operators()[static_cast<unsigned char>(run[0])]; k >= 0)
        return store(tok_operator, static_cast<int16_t>(k));
    } else {
      for (int k = 0; k < operator_table_size; ++k) {
        const char* name = operator_names[k];
        // Compared a byte at a time: a name is one or two bytes and ends with its NUL.
        if (name != nullptr && name[0] == run[0] && name[1] == run[1] && name[2] == 0)
          return store(tok_operator, static_cast<int16_t>(k));
      }
    }
    if (run == "=") return store(tok_assign, 0);
    add_log_line_parts(r_.name, " script failure: Invalid operator ", " in line ", "", line_, ".", 0);
    return false;
  }

  bool literal(size_t& i) {
    const size_t from = i + 1;
    // The text ends with a NUL: the scan stops at the quote, a NUL or the end.
    const size_t j = from + std::strcspn(s_ + from, "\"");
    if (j >= n_ || s_[j] != '"' || j - from > static_cast<size_t>(max_literal_length)) {
      tokenizer_failure(r_, " script failure: Overlong or unending string in line ", line_);
      return false;
    }
    std::string text(s_ + from, j - from);
    i = j + 1;
    if (declaring_ && declared_ >= 0 && declared_type_ == type_string) {
      // The text becomes the variable's; the token refers to no literal slot.
      if (!r_.string_texts[declared_]) r_.string_texts[declared_] = std::move(text);
      return store(tok_literal, -1);
    }
    if (static_cast<int>(r_.literals.size()) >= max_literals) {
      tokenizer_failure(r_, " script failure: Too many strings in line ", line_);
      return false;
    }
    r_.literals.push_back(std::move(text));
    return store(tok_literal, static_cast<int16_t>(r_.literals.size() - 1));
  }

  bool word(size_t& i) {
    const size_t from = i;
    while (i < n_ && word_chars[static_cast<unsigned char>(s_[i])]) ++i;
    const std::string_view w(s_ + from, i - from);
    if (w.size() > static_cast<size_t>(max_word_length)) {
      tokenizer_failure(r_, " script failure: Token longer than max length in line ", line_);
      return false;
    }
    const keyword_map& map = keywords().words[r_.kind == script_kind_data];
    const keyword_entry* entry = map.find(w);
    if (entry != nullptr && entry->before_variables.kind != tok_end) {
      const keyword_hit& hit = entry->before_variables;
      if (hit.kind == tok_type) {
        declaring_ = true;
        declared_type_ = hit.value;
        declared_ = -1;
      }
      return store(hit.kind, hit.value);
    }
    if (int v = find_name(r_.int_names, int_variable_count, w); v >= 0)
      return store(tok_int_var, static_cast<int16_t>(v));
    if (int v = find_name(r_.location_names, location_variable_count, w); v >= 0)
      return store(tok_location_var, static_cast<int16_t>(v));
    if (int v = find_name(r_.string_names, string_variable_count, w); v >= 0)
      return store(tok_string_var, static_cast<int16_t>(v));
    if (entry != nullptr && entry->after_variables.kind != tok_end) {
      const keyword_hit& hit = entry->after_variables;
      if (hit.kind == tok_number) return number_token(hit.value);
      return store(hit.kind, hit.value);
    }
    if (declaring_) return declare(w);
    const std::string word_text(w);
    add_log_line_parts(r_.name, " script failure: Invalid identifier ", word_text.c_str(), " in line ", line_, ".", 0);
    return false;
  }

  // A name fills its slot up to a NUL; one the word's length matches only if its NUL stands
  // right after the word, so no name is measured first.
  static int find_name(const char (*names)[variable_name_size], int count, std::string_view w) {
    if (w.empty() || w.size() >= static_cast<size_t>(variable_name_size)) {
      for (int v = 0; v < count; ++v)
        if (names[v][0] != 0 && w == std::string_view(names[v], strnlen(names[v], variable_name_size))) return v;
      return -1;
    }
    for (int v = 0; v < count; ++v)
      if (names[v][0] == w[0] && names[v][w.size()] == 0 && std::memcmp(names[v], w.data(), w.size()) == 0) return v;
    return -1;
  }

  bool declare(std::string_view w) {
    if (w.size() > static_cast<size_t>(max_variable_name_length)) {
      tokenizer_failure(r_, " script failure: Variable name too long in line ", line_);
      return false;
    }
    char(*names)[variable_name_size];
    int count;
    uint8_t kind;
    if (declared_type_ == type_location) {
      names = r_.location_names, count = location_variable_count, kind = tok_location_var;
    } else if (declared_type_ == type_string) {
      names = r_.string_names, count = string_variable_count, kind = tok_string_var;
    } else {
      names = r_.int_names, count = int_variable_count, kind = tok_int_var;
    }
    for (int v = 0; v < count; ++v) {
      if (names[v][0] != 0) continue;
      std::memcpy(names[v], w.data(), w.size());
      names[v][w.size()] = 0;
      declared_ = v;
      return store(kind, static_cast<int16_t>(v));
    }
    tokenizer_failure(r_, " script failure: Too many variables defined in line ", line_);
    return false;
  }

  script_record& r_;
  const char* s_;
  size_t n_;
  int line_ = 1;
  int32_t count_ = 0;
  bool declaring_ = false;
  int declared_type_ = type_int;
  int declared_ = -1;
};

bool tokenize_loaded_text(script_record& record, int16_t kind, script_text& text) {
  clean_script_text(text);
  const int32_t capacity = estimate_token_count(text);
  if (capacity > max_script_tokens) {
    add_log_line("Failed to allocate memory for token list.", log_normal);
    return false;
  }
  record.tokens.assign(static_cast<size_t>(capacity) + 2, script_token{});
  record.token_capacity = capacity;
  record.kind = kind;
  scanner scan(record, text.bytes);
  if (!scan.run()) {
    drop_tokens(record);
    return false;
  }
  index_script_tokens(record);
  return true;
}

bool prepare_record(script_record& record, const char* name) {
  clear_tokens_and_texts(record);
  record.error_flag = 0;
  const size_t length = name == nullptr ? 0 : std::strlen(name);
  if (length == 0 || length >= static_cast<size_t>(script_name_size)) {
    add_log_line("Script name empty or too long.", log_normal);
    return false;
  }
  std::memset(record.name, 0, sizeof record.name);
  std::memcpy(record.name, name, length);
  return true;
}

}  // namespace

namespace {

// The text hold_script_text gave and the name it was read under; the name is empty when none is held.
std::string held_name;
script_text held_text;

}  // namespace

void hold_script_text(const char* name, script_text&& text) {
  held_name = name == nullptr ? std::string() : std::string(name);
  held_text = std::move(text);
}

bool tokenize_script(script_record& record, int16_t kind, const char* name) {
  // A held text is taken by the first reader of its name, whatever becomes of the reading.
  script_text text;
  const bool held = !held_name.empty() && name != nullptr && held_name == name;
  if (held) {
    text = std::move(held_text);
    held_text = script_text{};
    held_name.clear();
  }
  if (!prepare_record(record, name)) return false;
  if (!held && !load_script_text(text, name)) {
    add_log_line("Failed to load script text.", log_normal);
    return false;
  }
  return tokenize_loaded_text(record, kind, text);
}

bool tokenize_script_text(script_record& record, int16_t kind, const char* name, std::string_view text) {
  if (!prepare_record(record, name)) return false;
  script_text t;
  t.bytes.assign(text.data(), text.size());
  return tokenize_loaded_text(record, kind, t);
}

bool token_is_char(const script_record& record, int32_t i, uint8_t kind) {
  return i >= 0 && static_cast<size_t>(i) < record.tokens.size() && record.tokens[i].kind == kind;
}

bool token_matches(const script_record& record, int32_t i, uint8_t kind, int16_t value) {
  return token_is_char(record, i, kind) && record.tokens[i].value == value;
}

int32_t find_token_from(const script_record& record, int32_t start, uint8_t kind, int16_t value) {
  const int32_t n = static_cast<int32_t>(record.tokens.size());
  for (int32_t i = start < 0 ? 0 : start; i < n; ++i)
    if (record.tokens[i].kind == kind && (value < 0 || record.tokens[i].value == value)) return i;
  return -1;
}

int32_t find_token(const script_record& record, uint8_t kind, int16_t value) {
  return find_token_from(record, 0, kind, value);
}
