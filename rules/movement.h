#pragma once
// Movement orders and the stepwise walker. An order names a goal; far goals become a queue of
// destinations over the waypoint graph; each leg becomes a path from the pathfinder, and the
// creature walks the path one straight segment at a time, one speed step per 32-ms movement
// step. Also the small movement services of scripts and behaviour: wandering, keeping a
// distance, patrols, placing and swapping creatures.
#include <cstdint>

#include "world/geometry.h"

// Waits and tries of a blocked walker: a player-controlled walker waits this long in its
// waiting pose and retries while fewer than this many tries failed.
inline constexpr int32_t move_retry_wait_ms = 500;
inline constexpr int16_t move_retry_limit = 8;

// The refusal of a step for a combatant that has already struck, used an ability or been
// stopped this round: said when the player orders a walk and when a clicked foe is out of reach.
inline constexpr const char* move_after_attack_refusal =
    "Move: You can't move in a combat round after you've attacked, used an ability, or been stopped by an "
    "enemy. (Click the character or press the space bar to end your turn early.)";

// Starts a move of the creature to a world point. allow_nearby: a goal the creature cannot
// stand on may be replaced by a standable neighbour one creature width away. path_mode 0
// straight only, 1 a path may be searched, 2 always searches (combat always does). new_order 1
// rebuilds the destination queue, 0 continues with its head. arrival_facing 0-7 or -1.
bool start_move_to_loc(int16_t slot, int32_t x, int32_t y, uint8_t allow_nearby, int16_t path_mode, uint8_t new_order,
                       int16_t arrival_facing);
// One 32-ms step of a walking creature.
void step_char_move(int16_t slot);

void start_walk_anim(int16_t slot, int16_t kind);
int16_t get_char_walk_speed(int16_t slot);
void stop_char_moving(int16_t slot);
void settle_at_destination(int16_t slot);
void update_char_blockage(int16_t slot);
// Turns the creature toward (fx, fy) and puts it at (x, y); with fade it fades out and
// reappears there when the fade ends.
void place_char_at_loc(int16_t slot, int32_t x, int32_t y, int32_t fx, int32_t fy, bool fade);
bool step_to_adjacent(int16_t slot, int32_t x, int32_t y);
bool can_step_straight_to(int16_t slot, int32_t x, int32_t y, bool with_creatures);
bool sidestep_blocker(int16_t slot, int16_t axis);
void swap_places_with(int16_t slot, int16_t other);
bool start_pathing_move(int16_t slot, int32_t x, int32_t y, bool count_creatures);
bool start_combat_path_move(int16_t slot, int32_t x, int32_t y);
void advance_move_queue(int16_t slot);
bool char_is_walking(int16_t slot);
bool char_can_stand_at(int16_t slot, int32_t x, int32_t y);

// Script services.
// Patrol route 0-11 of the current layer; mode 0 walks to the end, above 0 loops. True when
// there is nothing (more) to walk.
bool follow_path(int16_t slot, int16_t route, int16_t mode);
void wander_randomly(int16_t slot);
bool maintain_dist_to_char(int16_t slot, int32_t x, int32_t y, int16_t tiles);

// A path index outside the path, or a destination off the world, as a save may bring them back:
// a walk that would read them is ended with a red line; an idle creature's index is reset.
void check_char_move_state(int16_t slot);
