#pragma once
// Kit-internal: what the program does when its display goes away under it.

namespace kit::detail {

// Once SDL's X11 driver has opened the display: a connection to the X server that breaks (the
// server ended, as at a logout, a crash of the desktop or a dropped remote session) ends the
// program at once, with one line on standard error and exit status 1. Nothing else runs then: no
// shut-down, no settings file, no exit handler (the game window's destruction would wait for ever
// on the dead connection). A save in progress is left as a kill leaves it, for the next start to
// finish or clear. Elsewhere (Windows, a headless driver) it does nothing.
void end_program_when_display_lost();

}  // namespace kit::detail
