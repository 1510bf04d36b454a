#include "script/tokenizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "script/interpreter.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "support/script_cases.h"
#include "world/message_log.h"
#include "world/definitions.h"
#include "world/files.h"

using test_support::int_variable;
using test_support::load_script;
using test_support::newest_log_kind;
using test_support::newest_log_line;

namespace {

// The kinds of the tokens up to the end of the list.
std::vector<int> token_kinds(const script_record& r) {
  std::vector<int> kinds;
  for (const script_token& t : r.tokens) {
    if (t.kind == tok_end) break;
    kinds.push_back(t.kind);
  }
  return kinds;
}

}  // namespace

TEST(ScriptNumbers, ConvertLikeA32BitStrtolCutTo16Bits) {
  struct row {
    const char* digits;
    bool negative;
    int16_t value;
  };
  const row rows[] = {
      {"010", false, 8},  // a leading 0 is octal
      {"09", false, 0},   // 9 ends an octal value
      {"0", false, 0},
      {"40000", false, -25536},  // cut to 16 bits
      {"32767", false, 32767},
      {"32768", false, -32768},
      {"65536", false, 0},
      {"5", true, -5},
      {"32768", true, -32768},     // negating -32768 stays -32768
      {"99999999999", false, -1},  // saturates at 2147483647 before the cut
      {"99999999999", true, 1},
      {"2147483648", false, -1},
      {"4294967296", false, -1},  // a 64-bit long would give 0 here
  };
  for (const row& r : rows)
    EXPECT_EQ(convert_script_number(r.digits, r.negative), r.value) << (r.negative ? "-" : "") << r.digits;
}

TEST(ScriptNumbers, DigitRunsLongerThanAnyBufferAreSafe) {
  EXPECT_EQ(convert_script_number(std::string(300, '0') + "17", false), 15);  // octal 17
  EXPECT_EQ(convert_script_number(std::string(5000, '9'), false), -1);
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "int a = " + std::string(400, '7') + ";"));
  EXPECT_EQ(int_variable(r, "a"), -1);
}

TEST(ScriptTokenizer, NumbersInTextAndTheMinusTouchingADigit) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "int x = 010; x-1 x - 1 09 40000"));
  EXPECT_EQ(int_variable(r, "x"), 8);
  // x-1 is the variable and the number -1; x - 1 is the variable, the operator and 1.
  const std::vector<int> want = {tok_type,   tok_int_var, tok_assign,   tok_number, tok_semicolon, tok_int_var,
                                 tok_number, tok_int_var, tok_operator, tok_number, tok_number,    tok_number};
  EXPECT_EQ(token_kinds(r), want);
  EXPECT_EQ(r.tokens[6].value, -1);
  EXPECT_EQ(r.tokens[8].value, 1);  // operator -
  EXPECT_EQ(r.tokens[10].value, 0);
  EXPECT_EQ(r.tokens[11].value, -25536);
}

// Files written on Windows end their lines with CR LF: the pair is one line end, as a lone CR
// or a lone LF is, so an error is reported at the line an editor shows.
TEST(ScriptTokenizer, LineNumbersCountEachLineEndOnce) {
  struct row {
    const char* name;
    std::string newline;
    int line;  // the line the third text line is reported as
  };
  const row rows[] = {{"CRLF", "\r\n", 3}, {"CR", "\r", 3}, {"LF", "\n", 3}, {"LF CR", "\n\r", 5}};
  for (const row& c : rows) {
    script_record r;
    const std::string text = "int a;" + c.newline + "int b;" + c.newline + "zzz";
    EXPECT_FALSE(load_script(r, script_kind_zone, text)) << c.name;
    EXPECT_EQ(newest_log_line(),
              "test.txt script failure: Invalid identifier zzz in line " + std::to_string(c.line) + ".")
        << c.name;
    EXPECT_EQ(newest_log_kind(), 0);
    EXPECT_TRUE(r.tokens.empty()) << "a failed scan leaves no tokens";
  }
}

TEST(ScriptTokenizer, WordAndStringLengthLimits) {
  script_record r;
  // 29 characters is a word (here an unknown one); 30 is refused as too long.
  EXPECT_FALSE(load_script(r, script_kind_zone, std::string(29, 'q')));
  // The line is cut to the log's 79 characters.
  EXPECT_EQ(newest_log_line(),
            ("test.txt script failure: Invalid identifier " + std::string(29, 'q') + " in line 1.").substr(0, 79));
  EXPECT_FALSE(load_script(r, script_kind_zone, std::string(30, 'q')));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Token longer than max length in line 1.");

  ASSERT_TRUE(load_script(r, script_kind_zone, "\"" + std::string(510, 'a') + "\""));
  ASSERT_EQ(r.literals.size(), 1u);
  EXPECT_EQ(r.literals[0].size(), 510u);
  EXPECT_FALSE(load_script(r, script_kind_zone, "\"" + std::string(511, 'a') + "\""));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Overlong or unending string in line 1.");
  EXPECT_FALSE(load_script(r, script_kind_zone, "\n\"never closed"));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Overlong or unending string in line 2.");
}

TEST(ScriptTokenizer, CommentsBlankEvenInsideQuotesAndCaseFoldsOutsideThem) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "INT Big = 3; // Ignored \"words\n\"Keep Case\""));
  EXPECT_EQ(int_variable(r, "big"), 3);
  ASSERT_EQ(r.literals.size(), 1u);
  EXPECT_EQ(r.literals[0], "Keep Case");
  // The // inside the literal blanks its closing quote: the string never ends.
  EXPECT_FALSE(load_script(r, script_kind_zone, "\"http://x\";\nint a;"));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Overlong or unending string in line 1.");
}

TEST(ScriptTokenizer, UpperAndLowerCaseScriptsRunAlike) {
  // Keywords, variables, functions and constants all fold to lower case outside quotes.
  for (const char* statements : {"if (x == me) { y = get_ran(1, 4, 4); } else { y = 3; }",
                                 "IF (X == ME) { Y = GET_RAN(1, 4, 4); } ELSE { Y = 3; }",
                                 "If (x == Me) { Y = Get_Ran(1, 4, 4); } eLsE { y = 3; }"}) {
    script_record r;
    ASSERT_TRUE(test_support::run_zone_statements(r, "INT X = -1, y;", statements))
        << statements << ": " << newest_log_line();
    EXPECT_EQ(int_variable(r, "x"), -1) << statements;
    EXPECT_EQ(int_variable(r, "y"), 4) << statements;
  }
}

TEST(ScriptTokenizer, Declarations) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          "int a, b = 4; short c = 4, d; int e = 2 + 3; location spot = 10 20; location l2 = 7;\n"
                          "string s = \"Hello\"; string t;"));
  EXPECT_EQ(int_variable(r, "a"), 0);
  EXPECT_EQ(int_variable(r, "b"), 4);
  EXPECT_EQ(int_variable(r, "c"), 4);
  EXPECT_EQ(int_variable(r, "d"), 0);
  EXPECT_EQ(int_variable(r, "e"), 3);  // only literal numbers initialise: the last one wins
  EXPECT_STREQ(r.location_names[0], "spot");
  EXPECT_EQ(r.location_values[0].x, 10);
  EXPECT_EQ(r.location_values[0].y, 20);
  EXPECT_EQ(r.location_values[1].x, 7);
  EXPECT_EQ(r.location_values[1].y, 0);
  EXPECT_STREQ(r.string_names[0], "s");
  ASSERT_TRUE(r.string_texts[0].has_value());
  EXPECT_EQ(*r.string_texts[0], "Hello");
  EXPECT_FALSE(r.string_texts[1].has_value());
  EXPECT_TRUE(r.literals.empty()) << "a string variable's text takes no literal slot";
}

TEST(ScriptTokenizer, RedeclarationFindsTheVariableAndKeepsItsValue) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "int a = 4; int a = 9;"));
  EXPECT_EQ(int_variable(r, "a"), 4);
  EXPECT_EQ(r.int_names[1][0], 0) << "no second variable";

  // Tokenizing again (as after a load) keeps names and values and applies no initial values.
  r.int_values[0] = 77;
  ASSERT_TRUE(tokenize_script_text(r, script_kind_zone, "test.txt", "int a = 4;"));
  EXPECT_EQ(int_variable(r, "a"), 77);
}

// A word names a variable only when the whole name matches: names that begin alike, or that are
// the start of a longer word, stay apart, and each operator is found by its own bytes.
TEST(ScriptTokenizer, NamesAndOperatorsMatchWhole) {
  script_record r;
  const std::string longest(18, 'v');
  ASSERT_TRUE(load_script(r, script_kind_zone,
                          "int ab, abc, b, " + longest +
                              "; location abcd; string a;\n"
                              "abc ab b abcd a " +
                              longest + " < <= = == != % >"));
  struct expected {
    uint8_t kind;
    int16_t value;
  } const want[] = {{tok_int_var, 1},    {tok_int_var, 0},  {tok_int_var, 2},   {tok_location_var, 0},
                    {tok_string_var, 0}, {tok_int_var, 3},  {tok_operator, 8},  {tok_operator, 10},
                    {tok_assign, 0},     {tok_operator, 6}, {tok_operator, 11}, {tok_operator, 12},
                    {tok_operator, 7}};
  const std::vector<int> kinds = token_kinds(r);
  ASSERT_GE(kinds.size(), std::size(want));
  const size_t first = kinds.size() - std::size(want);
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(r.tokens[first + i].kind, want[i].kind) << i;
    EXPECT_EQ(r.tokens[first + i].value, want[i].value) << i;
  }
  // Longer or shorter than every name: no variable, so an identifier the game refuses.
  for (const std::string& word : {longest + "v", std::string(24, 'v'), std::string("abcde")}) {
    EXPECT_FALSE(load_script(r, script_kind_zone, "int " + longest + ", abcd;\n" + word)) << word;
    EXPECT_EQ(newest_log_line(), "test.txt script failure: Invalid identifier " + word + " in line 2.") << word;
  }
}

TEST(ScriptTokenizer, VariableLimits) {
  script_record r;
  EXPECT_FALSE(load_script(r, script_kind_zone, "int " + std::string(19, 'v') + ";"));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Variable name too long in line 1.");
  ASSERT_TRUE(load_script(r, script_kind_zone, "int " + std::string(18, 'v') + ";"));

  std::string many = "location";
  for (int i = 0; i < 11; ++i) many += (i ? ", l" : " l") + std::to_string(i);
  EXPECT_FALSE(load_script(r, script_kind_zone, many + ";"));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Too many variables defined in line 1.");
}

TEST(ScriptTokenizer, NumberIntoAStringVariableIsReportedButNotFatal) {
  script_record r;
  EXPECT_TRUE(load_script(r, script_kind_zone, "string s = 5; int a = 1;"));
  EXPECT_EQ(newest_log_line(), "test.txt internal error: Bad initialization in 1.");
  EXPECT_EQ(int_variable(r, "a"), 1);
}

TEST(ScriptTokenizer, OperatorsAndSymbols) {
  struct row {
    const char* text;
    const char* message;  // nullptr: accepted
  };
  const row rows[] = {
      {"a == b && c >= d || e != f % g <= h", nullptr},
      {"x =- 1", "test.txt script failure: Invalid operator  in line 2."},
      {"x =!y", "test.txt script failure: Invalid operator  in line 2."},
      {"!", "test.txt script failure: Invalid operator  in line 2."},
      {"a <<= b", "test.txt script failure: Overlong operator in line 2."},
      {"a # b", "test.txt script failure: Invalid symbol in line 2."},
  };
  for (const row& c : rows) {
    script_record r;
    const bool ok = load_script(r, script_kind_zone, std::string("int a, b, c, d, e, f, g, h, x, y;\n") + c.text);
    if (c.message == nullptr) {
      EXPECT_TRUE(ok) << c.text;
    } else {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_EQ(newest_log_line(), c.message) << c.text;
    }
  }
}

TEST(ScriptTokenizer, KeywordLookupOrderAndScriptKinds) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_creature, "beginstate me print_num get_ran if char_ok my_loc difficulty"));
  const std::vector<int> want = {tok_block,   tok_number,    tok_procedure, tok_function3,
                                 tok_control, tok_function1, tok_function0, tok_function0};
  EXPECT_EQ(token_kinds(r), want);
  EXPECT_EQ(r.tokens[1].value, -1);  // me
  EXPECT_EQ(r.tokens[6].value, 1);   // my_loc: location function 1
  EXPECT_EQ(r.tokens[7].value, 0);   // difficulty: no-parameter function 0

  // Data files know no procedures and no functions with parameters.
  EXPECT_FALSE(load_script(r, script_kind_data, "print_num"));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Invalid identifier print_num in line 1.");
  EXPECT_TRUE(load_script(r, script_kind_data, "beginscenscript; if difficulty"));

  // Definition fields exist only in data files.
  ASSERT_TRUE(
      load_script(r, script_kind_data,
                  "begindefinecreature 3; cr_name = \"Rat\"; cr_statistic 2 = 5; import = 1; ab_node_sound 0 = 4;"));
  const std::vector<int> fields = {tok_block,     tok_number,      tok_semicolon,     tok_string_field, tok_assign,
                                   tok_literal,   tok_semicolon,   tok_array_field,   tok_number,       tok_assign,
                                   tok_number,    tok_semicolon,   tok_numeric_field, tok_assign,       tok_number,
                                   tok_semicolon, tok_array_field, tok_number,        tok_assign,       tok_number,
                                   tok_semicolon};
  EXPECT_EQ(token_kinds(r), fields);
  EXPECT_EQ(r.tokens[12].value, definition_field_import);
  EXPECT_FALSE(load_script(r, script_kind_creature, "cr_name"));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Invalid identifier cr_name in line 1.");
}

TEST(ScriptTokenizer, EmptyTextAndBadNames) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, ""));
  EXPECT_EQ(r.tokens.at(0).kind, tok_end);

  EXPECT_FALSE(tokenize_script_text(r, script_kind_zone, "", "int a;"));
  EXPECT_EQ(newest_log_line(), "Script name empty or too long.");
  EXPECT_FALSE(tokenize_script_text(r, script_kind_zone, "abcdefghijklmnopqrst", "int a;"));
  EXPECT_EQ(newest_log_line(), "Script name empty or too long.");
  EXPECT_EQ(r.kind, script_kind_none);
  EXPECT_TRUE(tokenize_script_text(r, script_kind_zone, "abcdefghijklmnopqrs", "int a;"));
}

// A data folder of the test's own with one script written with CR LF lines.
class ScriptFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kit::make_directories(scripts()));
    init_file_paths_from(root_.path(), std::nullopt, std::nullopt);
    write("Scripts/Guard.TXT", "beginCreatureScript;\r\nint X = 5;\r\n\"Hi There\"\r\nbogus");
    write("Scripts/empty.txt", "");
  }
  void write(const std::string& name, const std::string& text) {
    ASSERT_TRUE(kit::write_whole_file(root_.file("Druvel 2 Files/" + name), text.data(), text.size()));
  }
  std::string scripts() const { return root_.file("Druvel 2 Files/Scripts"); }
  test_support::scratch_folder root_;
};

TEST_F(ScriptFiles, LoadsByNameWithoutRegardToCase) {
  script_text text;
  ASSERT_TRUE(load_script_text(text, "guard.txt"));
  EXPECT_EQ(text.bytes.size(), 51u);
  ASSERT_TRUE(load_script_text(text, "empty.txt"));
  EXPECT_TRUE(text.bytes.empty());

  script_record r;
  init_script(r);
  EXPECT_FALSE(tokenize_script(r, script_kind_creature, "guard.txt"));
  EXPECT_EQ(newest_log_line(), "guard.txt script failure: Invalid identifier bogus in line 4.");
  ASSERT_TRUE(tokenize_script(r, script_kind_creature, "empty.txt"));
  EXPECT_EQ(r.tokens.at(0).kind, tok_end);
  EXPECT_STREQ(r.name, "empty.txt");
  EXPECT_EQ(r.kind, script_kind_creature);
}

// Only a plain file is a script's text: a folder under a script's name is unreadable, and
// reading one never takes the folder's size for a text's. (A pipe, which only POSIX lets a name
// stand for, is in tokenizer_posix_test.cpp.)
TEST_F(ScriptFiles, OnlyAPlainFileIsReadAsAScript) {
  ASSERT_TRUE(kit::make_directory(scripts() + "/folder.txt"));
  script_text text;
  EXPECT_EQ(read_script_text(text, "folder.txt"), script_text_status::unreadable);
  EXPECT_TRUE(text.bytes.empty());
  EXPECT_EQ(read_script_text(text, "guard.txt"), script_text_status::ok);
  EXPECT_EQ(text.bytes, "beginCreatureScript;\r\nint X = 5;\r\n\"Hi There\"\r\nbogus");
}

TEST_F(ScriptFiles, ScriptFileNamesAreNeverPaths) {
  write("secret.txt", "beginzonescript;");
  script_record r;
  init_script(r);
  for (const char* name : {"../secret.txt", "..", "a/b.txt", "a\\b.txt", "nosuchscript.txt"}) {
    clear_message_log();
    EXPECT_FALSE(tokenize_script(r, script_kind_zone, name)) << name;
    EXPECT_EQ(newest_log_line(), "Failed to load script text.") << name;
  }
}

// A text handed over for a name is what the next reading of that name tokenizes, once; the file
// is read again after, and a reading of another name leaves it held.
TEST_F(ScriptFiles, AHeldTextIsTokenizedInPlaceOfItsFileOnce) {
  script_record r;
  init_script(r);
  script_text text;
  text.bytes = "begincreaturescript;\nint y = 2;\n";
  hold_script_text("guard.txt", std::move(text));
  ASSERT_TRUE(tokenize_script(r, script_kind_creature, "empty.txt"));
  EXPECT_EQ(r.tokens.at(0).kind, tok_end);
  ASSERT_TRUE(tokenize_script(r, script_kind_creature, "guard.txt")) << newest_log_line();
  EXPECT_STREQ(r.int_names[0], "y");
  EXPECT_EQ(r.int_values[0], 2);
  EXPECT_FALSE(tokenize_script(r, script_kind_creature, "guard.txt"));
  EXPECT_EQ(newest_log_line(), "guard.txt script failure: Invalid identifier bogus in line 4.");

  // A held text that cannot be tokenized fails as its file would, with its own line.
  ASSERT_TRUE(load_script_text(text, "guard.txt"));
  clean_script_text(text);
  hold_script_text("guard.txt", std::move(text));
  clear_message_log();
  EXPECT_FALSE(tokenize_script(r, script_kind_creature, "guard.txt"));
  EXPECT_EQ(newest_log_line(), "guard.txt script failure: Invalid identifier bogus in line 4.");
}

// Comments are blanked to the end of their line whatever quotes they hold, and only what lies
// outside the quotes left after that is lower-cased; cleaning a clean text changes nothing.
TEST(ScriptText, CleaningBlanksCommentsThenLowerCasesOutsideQuotes) {
  const struct {
    std::string text, cleaned;
  } cases[] = {
      {"Ab // \"Q\nCd \"Ef\" Gh", "ab      \ncd \"Ef\" gh"},
      {"\"A // B\" C\nD", "\"A        \nD"},
      {"X//y\rZ", "x   \rz"},
      {"A/B/ /C", "a/b/ /c"},
      {"\"Q\"//\"\nR \"S\" T", "\"Q\"   \nr \"S\" t"},
      {"END //", "end   "},
  };
  for (const auto& c : cases) {
    script_text text;
    text.bytes = c.text;
    clean_script_text(text);
    EXPECT_EQ(text.bytes, c.cleaned) << c.text;
    text.cleaned = 0;
    clean_script_text(text);
    EXPECT_EQ(text.bytes, c.cleaned) << c.text;
  }
}

// The token estimate counts runs of word and digit bytes, and every other visible byte alone;
// inside quotes a space, '.' and ',' belong to the word, and a NUL ends the text.
TEST(ScriptText, TheTokenEstimateCountsRunsAndSymbols) {
  const struct {
    std::string text;
    int32_t estimate;
  } cases[] = {
      {"", 20},         {"abc", 21}, {"a b\tc\rd", 24}, {"\"a b, c.\"", 21}, {"a. b", 23},
      {"x=12;", 24},    {"((", 22},  {"a\nb", 23},      {"12ab_9", 23},      {std::string("a\0b c", 5), 21},
      {"\x80\xff", 22},
  };
  for (const auto& c : cases) {
    script_text text;
    text.bytes = c.text;
    EXPECT_EQ(estimate_token_count(text), c.estimate) << c.text;
  }
}

namespace {

// The estimate as its rule reads, one byte at a time: a long text must count the same, where
// quotes, runs and a NUL fall across any boundary.
int32_t estimate_by_the_rule(const std::string& text) {
  auto class_of = [](char c, bool quoted) {
    if (quoted && (c == ' ' || c == '.' || c == ',')) return 1;
    if (c == ' ' || c == '\r' || c == '\t') return 0;
    if (c >= '0' && c <= '9') return 2;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '"') return 1;
    return 3;
  };
  int32_t count = 20;
  bool quoted = false;
  int before = 0;
  for (const char c : text) {
    if (c == 0) break;
    if (c == '"') quoted = !quoted;
    const int now = class_of(c, quoted);
    if (now != 0 && (now != before || now == 3)) ++count;
    before = now;
  }
  return count;
}

// Cleaning as its rule reads: a "//" blanks to its line's end, and a capital outside quotes
// is lowered.
std::string cleaned_by_the_rule(std::string text) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') text[i++] = ' ';
      if (i == text.size()) break;
    }
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  return text;
}

}  // namespace

TEST(ScriptText, ALongTextIsCleanedAsByteByByte) {
  // Capitals everywhere; quotes and slashes sparse enough that whole 16-byte stretches, inside
  // quotes and out, hold none of them.
  const std::string alphabet = "abcXYZ@[`{ ;(){}=19\n\r\t.,\x80\xc1\"/";
  uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 400; ++round) {
    std::string text(static_cast<size_t>(next() % 400), ' ');
    const size_t plain = alphabet.size() - 2;
    for (char& c : text) c = alphabet[next() % 24 == 0 ? plain + next() % 2 : next() % plain];
    script_text t;
    t.bytes = text;
    clean_script_text(t);
    ASSERT_EQ(t.bytes, cleaned_by_the_rule(text)) << "round " << round << ": " << text;
  }
}

TEST(ScriptText, TheTokenEstimateOfALongTextCountsAsByteByByte) {
  // Bytes of every class, quotes and capitals often, so that runs and quoted stretches cross
  // every 16- and 64-byte boundary.
  const std::string alphabet = std::string("aZ_9\"\" .,;(\r\n\t=-x7\x80\xff") + std::string(1, '\0');
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 400; ++round) {
    std::string text(static_cast<size_t>(next() % 300), ' ');
    // A NUL in a fifth of the texts; none in the rest.
    const size_t letters = alphabet.size() - (round % 5 == 0 ? 0 : 1);
    for (char& c : text) c = alphabet[next() % letters];
    script_text t;
    t.bytes = text;
    ASSERT_EQ(estimate_token_count(t), estimate_by_the_rule(text)) << "round " << round;
  }
  // Long runs: a word, a quoted stretch and digits each longer than a block.
  for (const std::string& text : {std::string(200, 'a') + "1" + std::string(130, '2'),
                                  "\"" + std::string(150, ' ') + "\" x" + std::string(70, ' ') + "(",
                                  std::string(64, 'b') + std::string(64, ' ') + std::string(64, '.')}) {
    script_text t;
    t.bytes = text;
    EXPECT_EQ(estimate_token_count(t), estimate_by_the_rule(text)) << text;
  }
}

TEST(ScriptTokenizer, LiteralsFillTheTableInOrderUpTo1900) {
  std::string text;
  for (int i = 0; i < 1900; ++i) text += "\"" + std::to_string(i) + "\"\n";
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, text));
  EXPECT_EQ(r.literals.size(), 1900u);
  EXPECT_EQ(r.literals[1899], "1899");
  EXPECT_EQ(r.tokens[1899].value, 1899);
  EXPECT_FALSE(load_script(r, script_kind_zone, text + "\"one more\""));
  EXPECT_EQ(newest_log_line(), "test.txt script failure: Too many strings in line 1901.");
}

TEST(ScriptTokenizer, CapacityEstimateLeavesClearedSlotsAfterTheLastToken) {
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, "int a; a = a+1;"));
  EXPECT_EQ(r.tokens.size(), static_cast<size_t>(r.token_capacity) + 2);
  for (size_t i = token_kinds(r).size(); i < r.tokens.size(); ++i) EXPECT_EQ(r.tokens[i].kind, tok_end);
  EXPECT_EQ(find_token(r, tok_int_var, -1), 1);
  EXPECT_EQ(find_token_from(r, 2, tok_int_var, 0), 3);
  EXPECT_EQ(find_token(r, tok_procedure, -1), -1);
  EXPECT_TRUE(token_matches(r, 0, tok_type, 1));
  EXPECT_FALSE(token_is_char(r, -1, tok_end));
  EXPECT_FALSE(token_is_char(r, 100000, tok_end));
}

TEST(ScriptTokenizer, MoreTokensThanTheEstimateIsAnOverflowNotAWriteOutOfBounds) {
  // A word and a literal written together are one class run for the estimate but two tokens, so
  // such a text outgrows the array; the scan stops at the full array and frees it.
  std::string text;
  for (int i = 0; i < 30; ++i) text += "if\"x\"";
  script_record r;
  EXPECT_FALSE(load_script(r, script_kind_zone, "\n" + text));
  EXPECT_EQ(newest_log_line(), "test.txt internal error: Token stack overflow in 2.");
  EXPECT_EQ(newest_log_kind(), 0);
  EXPECT_TRUE(r.tokens.empty());
  EXPECT_EQ(r.token_capacity, 0);
}

TEST(ScriptTokenizer, AnAbsurdlyLargeTextIsRefusedNotAllocated) {
  script_record r;
  EXPECT_FALSE(load_script(r, script_kind_zone, std::string(5 << 20, ';')));
  EXPECT_EQ(newest_log_line(), "Failed to allocate memory for token list.");
  EXPECT_TRUE(r.tokens.empty());
}
