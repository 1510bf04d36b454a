#pragma once
// Kit-internal: starting SDL's video for the window and the display queries.
#include <string>

namespace kit::detail {

// Starts SDL's video subsystem (counted, as SDL_InitSubSystem counts it) and answers true when
// a display answered. When no real display answers, SDL falls back to its offscreen driver: a
// game window there would run unseen, with no way to close it. So the offscreen and dummy
// drivers count only when named in SDL_VIDEODRIVER, as the tests and the benchmarks name them.
// False with the reason in `error` and the subsystem left as it was.
bool init_video(std::string& error);

// SDL's drivers that show nothing: "offscreen" and "dummy" (any case).
bool is_headless_video_driver(const char* driver);

}  // namespace kit::detail
