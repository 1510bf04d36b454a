#pragma once
// Drawing the small sprites attached to creatures and objects, and the particles: sprites in
// screen pixels flying out from a point or a rectangle, never saved.
#include <cstdint>

#include "world/attached_effects.h"
#include "world/geometry.h"

// Draws one record around its owner in one of two passes: pass 1 before the owner's sprite
// (the effects behind it), pass 0 after it. Boxes in world units and screen pixels.
void draw_attached_effects(const attached_effect_record& e, int16_t pass, const int_rect& owner_box,
                           const short_rect& owner_screen_box);

// ---- particles: sprites in screen pixels flying out from a point or a rectangle; never saved.
struct particle_record {
  int16_t kind = -1;          // -1 free; class and sprite as for attached effects
  int16_t persistent = 0;     // 0 expires after its lifetime
  int16_t display_flags = 0;  // as for attached effects
  int32_t x = 0;              // origin, screen pixels
  int32_t y = 0;
  int16_t distance = 0;  // tenths of a pixel from the origin
  int16_t growth = 0;    // distance change per step
  int16_t angle = 0;     // tenths of a degree
  int16_t spin = 0;      // angle change per step
  int16_t lifetime = 0;  // steps
  int16_t count = 0;     // steps so far; negative = steps to wait
};

inline constexpr int particle_slots = 500;
extern particle_record particle_table[particle_slots];

inline bool record_in_use(const particle_record& p) { return p.kind >= 0; }
void set_effect_flags(particle_record& p, int16_t flags);
void remove_visual_effect(particle_record& p);
// Fills a particle; a shrinking one ends when it reaches its origin.
void set_particle(particle_record& p, int16_t kind, int32_t x, int32_t y, int16_t distance, int16_t growth,
                  int16_t angle, int16_t spin, int16_t lifetime, int16_t count);
// Count particles at (x, y) in random directions, each waiting up to max_delay steps.
void spawn_particles_at(int32_t x, int32_t y, int16_t distance, int16_t kind, int16_t growth, int16_t spin,
                        int16_t lifetime, int16_t max_delay, int16_t count, int16_t flags);
// The point relative to the window's top-left corner.
void spawn_particles_at_in_window(const short_rect& window, int32_t x, int32_t y, int16_t distance, int16_t kind,
                                  int16_t growth, int16_t spin, int16_t lifetime, int16_t max_delay, int16_t count,
                                  int16_t flags);
// Count particles at random points of the rectangle.
void spawn_particles_in_rect(const short_rect& r, int16_t kind, int16_t growth, int16_t spin, int16_t lifetime,
                             int16_t max_delay, int16_t count, int16_t flags);
void spawn_particles_in_rect_in_window(const short_rect& window, const short_rect& r, int16_t kind, int16_t growth,
                                       int16_t spin, int16_t lifetime, int16_t max_delay, int16_t count, int16_t flags);
// One step of every particle (the 32-ms interface step).
void update_particles();
// Every particle in use, above everything else in the frame, but none over a face the frame
// keeps clear.
void draw_particles();
void clear_particles();
// The faces of worded buttons (the button bar's, the title's, the roster box's Info and Pack)
// are kept clear of sparks: a spark is not drawn over their words. The frame drawer empties the
// list as each frame begins; each button's drawing adds its face.
void keep_particles_off(const short_rect& face);
void clear_particle_keep_offs();
