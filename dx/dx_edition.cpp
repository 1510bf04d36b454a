#include "world/edition.h"

// This edition exists for machines whose OpenGL drivers fail, so it asks the kit for the
// renderer that never creates an OpenGL context.
int edition_renderer_kind() { return 0; }

const char* edition_name() { return "Druvel 2 DirectX"; }

// Sprites are never recoloured here: each sheet is loaded once, as it is in the file.
bool edition_sprite_colour_variants() { return false; }

// The 2D renderer's read-back is not to be trusted on every Direct3D driver, so this edition
// stores black thumbnails; its saves load in both editions all the same.
bool edition_save_thumbnails() { return false; }

// Its saves carry black thumbnails, so there is no preview worth drawing.
bool edition_shows_save_preview() { return false; }

const char* edition_title_notice() {
  return "This is the DirectX version of Druvel 2. Only use this if the regular (OpenGL) version "
         "doesn't work.";
}

bool edition_title_art_cut_to_4() { return true; }

// This edition's summoned spirits grow by the raw training only.
int edition_summon_training_factor() { return 1; }

int16_t edition_ending_slide_after_148(int16_t sdf_value) { return sdf_value == 1 ? 150 : 149; }
