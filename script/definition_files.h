#pragma once
// The three definition files: every creature type, floor, terrain, item, map-object type,
// ability, special effect, graphic template and projectile of the game, written in the script
// language and read once per run into the definition tables (world/definitions.h).
//
// A file is a list of blocks (`begindefineitem 5;`) each followed by field assignments
// (`it_name = "Short Sword";`, `it_stats_to_affect 0 = 1;`). A block starts as a copy of the
// previous block of its kind in the same file (templates excepted; ability nodes always start
// empty), so a family of similar types only spells out what differs. Reading stops at the first
// error of a file and keeps what was stored before it; the next file is still read.
#include <cstdint>

struct script_record;

// Block definers 0-10 (`beginscenscript`, then one per kind of definition block: the kinds of
// world/definitions.h and `begindefinescendata`).
inline constexpr int definition_block_kinds = 11;

// The definition files, in reading order.
inline constexpr int definition_file_count = 3;
extern const char* const definition_file_names[definition_file_count];

// Reads the three definition files into the tables; does nothing after its first complete run.
void load_scen_data();
// Start of run: starting a game (ui/scenario_data_seam.h) reads the files through load_scen_data.
void fill_scenario_data_seam();
// Tokenizes and reads one definition file; true when the whole file was read.
bool load_definition_file(const char* name);
// Reads a tokenized data-file script into the tables; true when the whole token list was read,
// false at the first error (which is logged).
bool parse_scen_data(script_record& record);

// Start of run: the definition files have not been read yet.
void construct_definition_file_tables();
