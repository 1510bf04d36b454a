#pragma once
// Graphic files, the sprite cache and the recolouring done while loading.
//
// All art lives in numbered graphic files G<n> (".bmp", ".png" or ".jpg", the first that
// exists) in three folders of the data folder: "Graphics Core" below 1000, "Graphics A" for
// 1000-2499 and "Graphics B" from 2500. Interface art is loaded once into fixed picture slots;
// the sprites of creatures, objects, floors, terrain, items, effects and missiles are sheets
// (file 1000 + template * 10 + sheet) loaded on demand into a 220-entry cache keyed by their
// graphic_spec, recoloured by its colour adjustment, and dropped again by a periodic purge
// when nothing used them since the previous one.
//
// A sheet is a grid of cells of the template's icon size with a one-pixel border: cell
// (column c, row r) starts at (1 + c * (width + 1), 1 + r * (height + 1)).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "world/definitions.h"
#include "world/geometry.h"

namespace kit {
class picture;
}

// A place that owns at most one kit picture; empty = not loaded.
using picture_slot = std::unique_ptr<kit::picture>;

constexpr int sprite_cache_size = 220;
// Entries 0-5: templates 50-55, sheet 0, coloradj 0, cells 36 x 36; never purged or reset.
constexpr int fixed_sprite_count = 6;
constexpr int16_t first_fixed_sprite_template = 50;
constexpr int16_t fixed_sprite_cell = 36;
// get_sprite purges first when more entries than this are in use.
constexpr int sprite_purge_threshold = 214;

struct sprite_entry {
  picture_slot picture;  // the loaded sheet; empty = unused entry
  graphic_spec key;      // as loaded (coloradj already cleared at minimum quality)
  int16_t cell_width = 0;
  int16_t cell_height = 0;
  uint8_t used = 0;  // set by every lookup that finds it, cleared by the purge
};

extern sprite_entry sprite_cache[sprite_cache_size];
// Entries 0 .. sprite_count - 1 are in use, packed from the start.
extern int16_t sprite_count;
// Net count of failed load_pict calls; above 9 the next load stops the program.
extern int16_t graphics_failure_count;

// 1 when sprites are recoloured by their colour adjustment (the main edition). It starts as
// the edition says (edition_sprite_colour_variants), and the program entry sets it so again
// at start-up; at 0 every sprite is loaded and cached as its plain picture.
extern uint8_t sprite_colour_variants;

// ---- graphic files ----------------------------------------------------------------------------

// The folder of graphic n inside the data folder: "Graphics Core", "Graphics A" or
// "Graphics B".
const char* graphic_folder_name(int16_t n);
// The file of graphic n: the first of G<n>.bmp, .png, .jpg that exists in its folder (names
// matched without regard to case); empty when none does or n is negative.
std::string graphic_file_path(int16_t n);
// The colour key of graphic n: black (true) for the font sheets 135 and 290, else white.
bool graphic_keyed_on_black(int16_t n);

// ---- recolouring ------------------------------------------------------------------------------
// coloradj bits, applied in this order to every pixel that is not pure white:
constexpr int16_t coloradj_darken = 0x10;
constexpr int16_t coloradj_brighten = 0x20;
constexpr int16_t coloradj_invert = 0x40;
constexpr int16_t coloradj_grey = 0x80;
constexpr int16_t coloradj_grey_too = 0x08;  // the same grey
constexpr int16_t coloradj_brighten_red = 0x100;
constexpr int16_t coloradj_brighten_green = 0x200;
constexpr int16_t coloradj_brighten_blue = 0x400;
constexpr int16_t coloradj_swap_red_blue = 0x01;
constexpr int16_t coloradj_swap_green_blue = 0x02;
constexpr int16_t coloradj_swap_red_green = 0x04;

// Recolours RGBA pixels (alpha untouched). No pixel becomes pure white, so the colour key
// still removes exactly the white of the file itself.
void recolour_pixels(uint8_t* rgba, std::size_t pixel_count, int16_t coloradj);

// ---- pictures -----------------------------------------------------------------------------------

// A new picture from graphic n into an empty slot: colour key on (see above), linear
// filtering, recoloured by coloradj. False (slot left empty) when the slot is taken, no file
// exists or it cannot be decoded.
bool load_pict_file(picture_slot& slot, int16_t n, int16_t coloradj);
// load_pict_file with coloradj 0, refusing duplicates, with one retry after freeing the
// sprites and the failure accounting that stops the program after ten net failures.
bool load_pict(picture_slot& slot, int16_t n);
// load_pict_file without the checks: the cache's loader.
bool load_pict_coloradj(picture_slot& slot, int16_t n, int16_t coloradj);
void free_pict(picture_slot& slot);
// (0, 0, height, width) of a loaded picture; all zero for none.
short_rect get_pict_rect(const kit::picture* pict);

// The interface pictures, loaded at start-up: graphics 132, 136, 133 (the framed box and
// border art), 134, 300, 301, 128, 135 and 137. The slot of graphic n, or null when n is not
// one of them.
picture_slot* interface_picture_slot(int16_t n);
// The loaded interface picture n, or null.
kit::picture* interface_picture(int16_t n);
// False when any of the first seven fails; 135 and 137 are loaded only when still empty and
// their failures ignored.
bool load_interface_graphics();

// ---- the sprite cache ---------------------------------------------------------------------------

// Start-up only: every picture freed, used flags cleared, sprite_count 0.
void clear_sprite_cache();
// Frees every entry from 6 up (loading the fixed sprites first when the cache is empty);
// with reload_party, in a zone, fetches the party members' sheets again. Always true.
bool reset_sprite_cache(bool reload_party);
// In a zone: drops the entries not used since the last purge, moving the last entry into
// each hole, then marks what must survive the next purge.
void purge_sprite_cache();
void mark_sprite_used(const graphic_spec& graphic);
// The entry with the graphic's template, sheet and coloradj (appearadj not compared), marked
// used; -1 when absent.
int16_t find_sprite(const graphic_spec& graphic);
// Loads the graphic into the next entry with the given cell size; true when loaded or already
// cached.
bool load_sprite(const graphic_spec& graphic, int16_t cell_width, int16_t cell_height);
// Find or load; the cache index, or -1. The caller's graphic is never changed. A sheet that could
// not be had even after freeing the cache is remembered, so asking for it again every frame
// answers -1 at once instead of emptying the cache each time.
int16_t get_sprite(const graphic_spec& graphic);
// Sheets get_sprite had to load because they were not cached: inside a frame each one is a
// stall of a file read and a texture upload. Zone entry preloads to keep this still while
// the zone is drawn. Counted since the start of the run.
extern int32_t sprite_load_misses;
// Loads the sheets the current layer of the zone draws with, so that its frames find them
// cached: its terrain and floors (sheet 0 of a template drawn from one sheet), the ground,
// wall and blend styles, the map objects on the layer and the first three sheets with frames
// of the creatures standing there. Zone entry calls it (its loading screen can show the wait).
// Answers the number of sheets loaded now.
int16_t preload_zone_sheets();
// The cell size get_sprite gives the sheets of a template (its icon size), told without a
// look-up; false for the templates of the fixed sprites, whose sheet 0 has cells of its own.
bool template_cell_size(int16_t template_num, int16_t& width, int16_t& height);
// The source rectangle of cell (column, row) of a cached sheet: w x h pixels at
// (1 + column * (w + 1), 1 + row * (h + 1)), w and h the entry's cell size.
short_rect sprite_cell_rect(const sprite_entry& entry, int16_t column, int16_t row);
// "Error 5: A Graphic (Template %d, Sheet %d) Couldn't Be Loaded." in red.
void report_graphic_error(int16_t template_num, int16_t sheet);

// Start-of-run state: every sprite and interface picture freed, sprite_count 0, the failure
// count and the remembered missing sheets cleared.
void construct_sprite_cache_tables();
