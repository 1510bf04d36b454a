#pragma once
// Kit-internal: how SDL's events become the game's event records. Only kit/ sources include
// this header; the game sees kit/events.h alone.
#include <SDL.h>

#include "kit/events.h"

namespace kit {

// Event record types, as the game's callback reads them.
constexpr int32_t event_mouse_move = 1;
constexpr int32_t event_button_up = 2;
constexpr int32_t event_button_down = 3;
constexpr int32_t event_character = 5;
constexpr int32_t event_key_down = 6;
constexpr int32_t event_key_up = 7;
constexpr int32_t event_wheel = 11;

// Fills `out` from one SDL event and answers true when the event is one the game hears of:
// mouse moves, left, right and middle button presses and releases, upright wheel turns of
// whole notches, key presses (auto-repeats included) and releases, and typed characters of
// the Latin-1 range. Window, quit and other events answer false and leave `out` cleared; the
// window handles those.
// `message` holds the SDL event type and `message_param` what the old window message's second
// parameter held: the packed client position (x low 16 bits, y high) for mouse events, and
// for keys the repeat count 1, the scancode byte in bits 16-23, the modifiers held at the event
// in bits 25-28 (kit/events.h), bit 30 set on a repeat or a release and bit 31 on a release.
bool translate_sdl_event(const SDL_Event& e, window_event& out);

}  // namespace kit
