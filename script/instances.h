#pragma once
// Script instances: one tokenized script per owner (the current zone, its dialogue, each
// creature slot and each map object), created when the owner gets its script, run once in its
// init state, then periodically in its current state and on demand in a named state.
//
// Script file names: the zone script is the zone record's script name cut to 14 characters
// with ".txt"; a creature's or object's is its own script name cut to 14 with ".txt"; the zone
// dialogue is the zone script name with "dlg.txt", the name first cut to 12 characters so the
// file name keeps within the 19 characters a script name may have (a 14-character zone name
// would otherwise leave its zone without dialogue).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "rules/saved_scripts_seam.h"
#include "world/map_body.h"

struct script_record;
struct zone_record;

// One script per creature slot; empty when the creature has none.
extern std::array<std::unique_ptr<script_record>, creature_slot_count> creature_scripts;
extern std::array<std::unique_ptr<script_record>, map_object_slot_count> object_scripts;
extern std::unique_ptr<script_record> zone_script;
extern std::unique_ptr<script_record> zone_dialogue_script;

// A zone whose script name is this has neither zone script nor dialogue.
inline constexpr const char* null_zone_script_name = "NullZoneSc";
// The longest script name an owner keeps (the file name adds ".txt").
inline constexpr int owner_script_name_chars = 14;
// The zone script name as the dialogue file name uses it (with "dlg.txt", 19 characters).
inline constexpr int dialogue_base_name_chars = 12;
// Beyond this many world units from the nearest party member a creature's script rests (16
// tiles), an object's beyond 3072 (12 tiles), unless the owner acts at any distance.
inline constexpr int32_t creature_script_reach = 4096;
inline constexpr int32_t object_script_reach = 3072;

// Start of run: no instances, no text libraries, no dialogue nodes.
void clear_script_tables();
// Start of run: the rules and the screens (rules/object_script_seam.h) run, create and free the
// instances through the functions below.
void fill_object_script_seam();

// Deletes every creature and object script, the zone script, the zone dialogue script and
// every loaded text library (zone entry, new game, loading a game, leaving to the title).
void free_all_scripts();
// Destroys and frees one instance (the pointer is emptied). An instance whose run is in
// progress is stopped and kept until that run returns.
void delete_script(std::unique_ptr<script_record>& instance);
// delete_script of creature slot n's script.
void delete_char_script(int n);
// The scripts of two creature slots exchanged, each run from then on for its new slot (exchanging
// the slots themselves is rules/slot_swap.h).
void swap_char_scripts(int16_t a, int16_t b);

void create_zone_script();
void create_zone_dialogue_script();
void create_char_script(int n);
void create_object_script(int n);

// Periodic runs of the owner's current state (nothing when the owner's gates say so).
void run_zone_script();
void run_char_script(int n);
void run_object_script(int n);
// On-demand runs of state s: the owner's state is saved, set to s and, unless the state run
// changed it, put back. True when the state ran.
bool run_zone_script_state(int16_t s);
bool run_char_script_state(int n, int16_t s);
bool run_object_script_state(int n, int16_t s);

// File names of the current zone's scripts, or of the zone in `zone`; empty when the zone has
// none. The name is cut to what a file name can take in the record itself, as the game keeps it.
std::string zone_script_file_name();
std::string zone_dialogue_file_name();
std::string zone_script_file_name(zone_record& zone);
std::string zone_dialogue_file_name(zone_record& zone);

// After a load: tokenizes the file named in the record again with the record's kind, keeping
// its variable names and values. True when tokenizing succeeded.
bool retokenize_script(script_record& record);
// While one is alive, retokenize_script reads each script file once and tokenizes the kept text
// for every further instance of it: a load rebuilds hundreds of instances from a few files.
class script_text_cache {
 public:
  script_text_cache();
  ~script_text_cache();
  script_text_cache(const script_text_cache&) = delete;
  script_text_cache& operator=(const script_text_cache&) = delete;

 private:
  bool owner_ = false;  // an inner cache leaves the outer one's texts alone
};
// Rebuilds one instance from its 8836-byte save block. The kind and owner come from the slot
// the block was saved in, never from the block, and the saved name is cleaned like any name
// from data; a block marked absent (kind -1), or whose name is unusable, leaves no instance.
void restore_saved_script(std::unique_ptr<script_record>& instance, const uint8_t* block, int16_t kind, int16_t owner);
// The zone dialogue's block: the instance is rebuilt and read into dialogue nodes again.
void restore_zone_dialogue_script(const uint8_t* block);

// Start of run: saving and loading a game (rules/saved_scripts_seam.h) write and rebuild the
// instances through the four functions below, which that table describes.
void fill_saved_scripts_seam();
bool save_script_block(int n, uint8_t* out);
bool saved_script_kind_ok(const uint8_t* block);
bool saved_script_absent(const uint8_t* block);
void restore_saved_scripts(const uint8_t* const blocks[saved_script_count], int16_t zone);
