#pragma once
// The message log's panel: its visible lines and scroll bar drawn. The lines themselves and
// their bookkeeping are world/message_log.h.
#include <cstdint>

// The visible lines in the panel whose window corner is (x, y), each in its kind's colour with
// a black outline, then the scroll bar.
void draw_message_log(int16_t x, int16_t y);
