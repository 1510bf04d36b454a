#pragma once
// Experience and levels: the experience each level needs, the party's share of experience
// from a fight or a deed, and the test of whether a creature may use one of its ability slots.
//
// Experience runs past 32767 (level 31 needs 50100): it is counted in 32 bits and kept in the
// creature record's 16-bit field as an unsigned value, held at 65535.
#include <cstdint>

inline constexpr int32_t max_xp_total = 50100;  // the total of level 31; nothing is added beyond
inline constexpr int16_t max_char_level = 30;

// Experience needed for level (1 needs 0). Levels below 1 need 0.
int32_t get_level_xp(int16_t level);
// The level an experience total reaches (1-31): the highest level whose need it meets.
int16_t get_xp_level(int32_t xp);
// Gives amount experience earned against a source of the level (0: as it is) to the main
// character, then levels up every party member whose experience has reached its next level.
void award_party_xp(int16_t amount, int16_t source_level, bool show);
// Whether creature c may use ability slot 0-39 now (with full, its cooldown and vitality are
// checked too). A refusal is printed in red with show and copied into text (size bytes) when
// text is given.
bool can_use_abil_slot(int16_t c, int16_t slot, bool full, bool show, char* text, int size);

struct creature_record;
// A party member gains a level: the statistic of the level, a point to spend, the grown maxima
// and, in the party, the sound, the log line and the training lesson.
void level_up_char(creature_record& c);
