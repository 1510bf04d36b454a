#pragma once
// Text libraries: numbered string tables read from script files on first use (skill names and
// descriptions, medal texts, dialog questions, status names, instructions, special items, the
// codex, hints and loading tips, story slides and quests).
//
// A library file is `begintextlibrary;` followed by entries `12 = "Some text";`, each string
// 0-619 given at most once. One bad entry fails the whole library: a half-read library would
// show some texts and silently lose others.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

inline constexpr int text_library_count = 40;          // libraries 0-39
inline constexpr int text_library_string_count = 620;  // strings 0-619
inline constexpr int text_library_file_count = 12;     // libraries 1-11 have files

// Library numbers that the game reads.
enum : int16_t {
  text_library_skills = 1,
  text_library_full_skills = 2,
  text_library_medals = 3,
  text_library_dialogs = 4,
  text_library_statuses = 5,
  text_library_docs = 6,
  text_library_special_items = 7,
  text_library_codex = 8,
  text_library_hints = 9,
  text_library_plot = 10,
  text_library_quests = 11,
};

// One loaded library: an owned copy of each string; an entry without a value has no string.
struct text_library {
  std::array<std::optional<std::string>, text_library_string_count> strings;
};

extern std::array<std::unique_ptr<text_library>, text_library_count> text_libraries;

// The file of library n ("textskills.txt" ...), or "" for a number without a file.
const char* text_library_file_name(int n);

// String n of library lib, loading the library on first use (through world/text_library_seam.h);
// null when the number is out of range, the library cannot be loaded or the string is absent.
const std::string* find_text_library_string(int lib, int n);

// Copies string n of library lib into buf (at most size - 1 characters and a NUL), with every
// '_' turned into '"'. Empty when the string is missing; a string number outside 0-619 logs
// "Error: Text string out of range.", a string of 512 characters or more logs
// "Error: String too long" with the number lib * 1000 + n and is cut to 255 characters.
void get_text_library_string(char* buf, int size, int16_t lib, int16_t n);

// Frees every loaded library (with the script instances: zone entry, loading, new game).
void free_text_libraries();
