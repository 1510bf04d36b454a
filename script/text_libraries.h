#pragma once
// Reading the text libraries' files: each is a script file, tokenized and then parsed entry by
// entry into its table (world/text_libraries.h holds the tables and answers the strings).
#include <cstdint>

struct script_record;

// Reads a tokenized text library (kind 5, owner = library number) into the library table
// already made for it; false, with the record flagged, on any error.
bool parse_text_library(script_record& record);

// True when library n is loaded, loading it on first use. A library that fails to load is
// reported once and not tried again during the run: text is drawn every frame, and re-reading
// and re-reporting a missing file each time would bury the log.
bool load_text_library(int n);

// Start of run: no library loaded, none failed yet.
void clear_text_library_tables();
// Start of run: the text libraries' tables (world/text_library_seam.h) read through
// load_text_library.
void fill_text_library_seam();
