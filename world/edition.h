#pragma once
#include <cstdint>
// The few behaviours in which the two programs differ. The main edition's answers live in
// ui/edition_main/, the DirectX edition's in dx/; each program links exactly one of them,
// so the shared game code never tests which program it is.

// Which drawing back end the kit window uses: 2 = OpenGL (main edition),
// 0 = the 2D renderer that never touches OpenGL (DirectX edition).
int edition_renderer_kind();

// A short name for messages and the window title line of the edition.
const char* edition_name();

// Whether sprites may be recoloured by their colour adjustment (main edition). Without colour
// variants every sprite is loaded and cached as its plain picture.
bool edition_sprite_colour_variants();

// Whether a save game's thumbnail is read back from the frame (main edition). Without it every
// thumbnail pixel is black and the load screen's preview is a plain black picture.
bool edition_save_thumbnails();

// Whether the save and load screen draws the chosen save's preview picture.
bool edition_shows_save_preview();

// A line the title menu shows above its lower-right corner; nullptr for none.
const char* edition_title_notice();

// Whether the title's scaled art has its width and height cut down to multiples of 4 before it
// is centred (the 2D renderer's texture sizes are happiest that way).
bool edition_title_art_cut_to_4();

// How many times a summoner's raw training in abilities 180-183 is added to the summoned
// creature's attack bonus.
int edition_summon_training_factor();

// The slide shown after slide 148 in the winning ending (state 320), given SDF(100,23); -1 for
// none.
int16_t edition_ending_slide_after_148(int16_t sdf_value);
