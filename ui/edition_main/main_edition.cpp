#include "ui/edition.h"

int edition_renderer_kind() { return 2; }

const char* edition_name() { return "Druvel 2"; }

bool edition_sprite_colour_variants() { return true; }

bool edition_save_thumbnails() { return true; }
