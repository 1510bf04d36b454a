#pragma once
// The whole frame: the map (render/map_drawing.h) with the interface drawn over it, the title
// screen, the windows, the hints, the mouseover box and the mouse cursor.

// Draws and presents one whole frame into the current kit window.
void draw_screen();
