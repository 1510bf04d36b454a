#include "ui/edition.h"

// This edition exists for machines whose OpenGL drivers fail, so it asks the kit for the
// renderer that never creates an OpenGL context.
int edition_renderer_kind() { return 0; }

const char* edition_name() { return "Druvel 2 DirectX"; }

// Sprites are never recoloured here: each sheet is loaded once, as it is in the file.
bool edition_sprite_colour_variants() { return false; }
