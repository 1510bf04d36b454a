#pragma once
// Reading the text libraries' files: each is a script file, tokenized and then parsed entry by
// entry into its table (world/text_libraries.h holds the tables and answers the strings).
#include <cstdint>

struct script_record;

// Reads a tokenized text library (kind 5, owner = library number) into the library table
// already made for it; false, with the record flagged, on any error.
bool parse_text_library(script_record& record);

// Start of run: no library loaded, none failed yet.
void clear_text_library_tables();
