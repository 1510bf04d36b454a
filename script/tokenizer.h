#pragma once
// The script language's text handling: loading a script file, blanking comments, lower-casing
// outside quotes, and turning the text into the fixed token array every reader walks (the
// interpreter, the definition reader, the dialogue reader and the text-library reader).
// Declarations act here, while scanning: variables are named and given their literal initial
// values, and string literals are collected into the record's literal table.
#include <cstdint>
#include <string>
#include <string_view>

struct script_record;  // script/interpreter.h

// Token kinds; every reader of the token array tests these numbers.
enum : uint8_t {
  tok_end = 0,         // no token: the end of the list
  tok_block = 1,       // block definer (value: table index)
  tok_control = 2,     // if 0, while 1, else 2
  tok_function1 = 10,  // one-parameter function
  tok_function2 = 11,  // two-parameter function
  tok_function3 = 12,  // three-parameter function
  tok_function0 = 13,  // no-parameter function, or location function
  tok_number = 17,     // 16-bit value
  tok_open_paren = 18,
  tok_close_paren = 19,
  tok_comma = 20,
  tok_int_var = 22,       // variable index 0-19
  tok_location_var = 23,  // variable index 0-9
  tok_string_var = 24,    // variable index 0-19
  tok_procedure = 30,     // procedure index 0-169
  tok_operator = 32,      // operator index 0-12
  tok_assign = 40,
  tok_semicolon = 41,
  tok_open_brace = 42,
  tok_close_brace = 43,
  tok_numeric_field = 44,  // definition field tables (data-file scripts only)
  tok_array_field = 45,
  tok_string_field = 46,
  tok_literal = 47,  // index into the literal table
  tok_type = 48,     // short 0, int 1, string 2, location 3
};

// Block definers that the interpreter and the readers look for.
enum : int16_t {
  block_scen_script = 0,
  block_define_scen_data = 9,
  block_variables = 11,
  block_body = 12,
  block_creature_script = 14,
  block_zone_script = 15,
  block_begin_state = 16,
  block_object_script = 17,
  block_break = 18,
  block_text_library = 19,
  block_talk_script = 20,
  block_talk_node = 21,
};

// Script kinds (the record's kind field).
enum : int16_t {
  script_kind_none = -1,
  script_kind_data = 0,
  script_kind_dialogue = 1,
  script_kind_creature = 2,
  script_kind_object = 3,
  script_kind_zone = 4,
  script_kind_text_library = 5,
};

// Limits of the language.
inline constexpr int max_word_length = 29;
inline constexpr int max_variable_name_length = 18;
inline constexpr int max_literal_length = 510;
inline constexpr int max_literals = 1900;
inline constexpr int script_name_size = 20;  // file name 1 to 19 characters and the NUL
inline constexpr int int_variable_count = 20;
inline constexpr int location_variable_count = 10;
inline constexpr int string_variable_count = 20;
inline constexpr int variable_name_size = 20;

// One token. Tokens never reach a file: the array is rebuilt from the script text.
struct script_token {
  uint8_t kind = tok_end;
  int16_t line = 0;
  int16_t value = 0;
};

// The whole text of one script file, NUL-terminated, with 25 spare bytes after it.
struct script_text {
  std::string bytes;
  // Set by clean_script_text: cleaning twice changes nothing, so a text cleaned once (by the data
  // checker, to look at it) is not cleaned again when it is tokenized.
  uint8_t cleaned = 0;
};

// No script comes near these sizes; a file beyond them is refused as unreadable rather than
// allowed to exhaust memory.
inline constexpr long max_script_file_bytes = 16L << 20;
inline constexpr int32_t max_script_tokens = 4 << 20;

// Why a script's text could not be read (the data checker names the cause; the game only says
// that it failed).
enum class script_text_status { ok, refused_name, unreadable, too_large };

// Reads "Scripts/<name>" from the data folder. A name that cleaning to safe file-name characters
// would change is refused; so is a file over max_script_file_bytes. Unreadable when the file
// cannot be opened, measured, read or closed; an empty file is a success with an empty text.
script_text_status read_script_text(script_text& text, const char* name);
// read_script_text, true when it is ok.
bool load_script_text(script_text& text, const char* name);

// Blanks `//` comments to the end of their line (quotes do not protect them) and lower-cases
// A-Z outside double quotes.
void clean_script_text(script_text& text);

// Upper bound on the number of tokens the text can produce (the count of class changes plus 20).
int32_t estimate_token_count(const script_text& text);

// Tokenizes the named file into the record as a script of the given kind (0 data file ...
// 5 text library). Variable names and int and location values already in the record are kept,
// so a record tokenized again after a load keeps its memory. True on success; on failure one
// log line names the script and the fault, and the record is left without tokens.
bool tokenize_script(script_record& record, int16_t kind, const char* name);

// Hands a text already read for `name` to the next tokenize_script of that name, which takes it
// in place of reading the file again (the data checker reads each file once, to name what keeps
// it from being read, then lets the game's own reader tokenize the same text). A later hold
// replaces an earlier one; a tokenize_script of another name leaves it held.
void hold_script_text(const char* name, script_text&& text);

// The same scan over text already in memory (tests and tools); `name` is the name the record
// takes and that error lines carry.
bool tokenize_script_text(script_record& record, int16_t kind, const char* name, std::string_view text);

// Token queries shared by every reader of the token array. Indices outside the array are
// simply "no token".
bool token_is_char(const script_record& record, int32_t i, uint8_t kind);
bool token_matches(const script_record& record, int32_t i, uint8_t kind, int16_t value);
// First index at or after `start` with that kind and value (any value when `value` < 0); -1 when none.
int32_t find_token(const script_record& record, uint8_t kind, int16_t value);
int32_t find_token_from(const script_record& record, int32_t start, uint8_t kind, int16_t value);

// The 16-bit value a number token gets from its digit run: C base-0 conversion as a 32-bit
// strtol would do it (leading 0 = octal, saturating at 2147483647), cut to 16 bits, then negated
// when the run had a sign. Digit runs of any length are accepted.
// `wrapped`, when given, tells whether the value lay outside the 16 bits a number keeps.
int16_t convert_script_number(std::string_view digits, bool negative, bool* wrapped = nullptr);

// Keyword look-up shared with the definition reader: the table index of a word in one of the
// keyword tables, or -1.
int find_block_definer(std::string_view word);
