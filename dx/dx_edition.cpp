#include "ui/edition.h"

// This edition exists for machines whose OpenGL drivers fail, so it asks the kit for the
// renderer that never creates an OpenGL context.
int edition_renderer_kind() { return 0; }

const char* edition_name() { return "Druvel 2 DirectX"; }

// Sprites are never recoloured here: each sheet is loaded once, as it is in the file.
bool edition_sprite_colour_variants() { return false; }

// The 2D renderer's read-back is not to be trusted on every Direct3D driver, so this edition
// stores black thumbnails; its saves load in both editions all the same.
bool edition_save_thumbnails() { return false; }
