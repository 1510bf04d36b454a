/*
 * Supplies the main edition's answers to the edition queries: OpenGL drawing (kind 2), recoloured
 * sprite variants, save thumbnails and previews, and no title notice.
 */
#include "world/edition.h"

int edition_renderer_kind() { return 2; }

const char* edition_name() { return "Druvel 2"; }

bool edition_sprite_colour_variants() { return true; }

bool edition_save_thumbnails() { return true; }

bool edition_shows_save_preview() { return true; }

const char* edition_title_notice() { return nullptr; }

bool edition_title_art_cut_to_4() { return false; }

int edition_summon_training_factor() { return 3; }

int16_t edition_ending_slide_after_148(int16_t sdf_value) { return sdf_value == 1 ? 150 : sdf_value == 2 ? 149 : -1; }
