#pragma once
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
