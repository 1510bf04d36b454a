#pragma once
// Exits found: which of the current zone's four exits the party has discovered, kept as bits
// 1, 2, 4, 8 of the zone's byte in the party record; and the leader's exploring-turn check that
// records them and brings unconscious party members back when no foe is in view.
#include <cstdint>

inline constexpr int16_t exits_per_zone = 4;

// A fixed table with a row for each of the 100 zones keeps some exits from ever being recorded
// (all four of zones 0, 1 and 2; exit 1 of zones 5 and 10; exit 3 of zone 15); every other
// zone records all its exits. A zone or exit outside the map of zones answers true (nothing to
// record).
bool exit_not_recorded(int16_t zone, int16_t exit);

// The leader's exploring turn: the medals are checked; while exploring with no hostile creature
// in view an unconscious party member is revived at 10 percent; on layer 0 every entry point
// tile of the zone that has been explored records its exit, with "Exit Located." floating over
// the main character the first time.
void detect_exits();
