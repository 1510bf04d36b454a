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

// Kinds of definition block, numbered as their block definers (`begindefinecreature` is 1 ...).
enum definition_block : int16_t {
  def_block_none = -1,
  def_block_creature = 1,
  def_block_floor = 2,
  def_block_terrain = 3,
  def_block_item = 4,
  def_block_object = 5,
  def_block_ability = 6,
  def_block_sfx = 7,
  def_block_template = 8,
  def_block_scen_data = 9,
  def_block_projectile = 10,
};
inline constexpr int definition_block_kinds = 11;  // block definers 0-10

// The definition files, in reading order.
inline constexpr int definition_file_count = 3;
extern const char* const definition_file_names[definition_file_count];

// Reads the three definition files into the tables; does nothing after its first complete run.
void load_scen_data();
// Tokenizes and reads one definition file; true when the whole file was read.
bool load_definition_file(const char* name);
// Reads a tokenized data-file script into the tables; true when the whole token list was read,
// false at the first error (which is logged).
bool parse_scen_data(script_record& record);

// Start of run: the definition files have not been read yet.
void construct_definition_file_tables();
