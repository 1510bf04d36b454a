#pragma once
// Kit-internal: starting SDL's video for the window and the display queries.
#include <string>

namespace kit::detail {

// Starts SDL's video subsystem once for the rest of the run and answers true when a display
// answered; later calls answer true at once. The display queries, the start-up dialog and the
// game window all share this one start, and nothing stops it before the program ends: an X
// server with no other client (a bare server, Xvfb) resets itself whenever its last client
// leaves, and drops a connection made while it resets, so a game that let go of its display
// between asking for the desktop's size and opening its window could find no display at all.
//
// When no real display answers, SDL falls back to its offscreen driver: a game window there
// would run unseen, with no way to close it. So the offscreen and dummy drivers count only when
// named in SDL_VIDEODRIVER, as the tests and the benchmarks name them. An X display that does
// not answer is asked again for a while (a server resetting for another program's last client
// answers once it is done). False with the reason in `error`: the display that did not answer
// and the driver SDL tried, in SDL's words, and the subsystem left stopped.
bool start_video(std::string& error);

// SDL's drivers that show nothing: "offscreen" and "dummy" (any case).
bool is_headless_video_driver(const char* driver);

// The video driver in use, for messages: "x11", or "none" before video has started.
std::string current_video_driver();

}  // namespace kit::detail
