/*
 * Keeps a fixed table of particles and draws them together with effects attached to a creature or
 * object. Spawners take the first free slot, the update step moves each live particle and retires
 * it, and draw_particles puts the table on screen, skipping sparks that touch the faces registered
 * this frame. Kind / 1000 picks the class and kind % 1000 picks the cell: class 0 uses 12-pixel
 * cells on picture 134, class 1 uses 40-pixel cells on picture 301, and class 2 (attached effects
 * only) draws ground rings from picture 300. Every draw resets the draw state afterwards, so
 * rotation and alpha never leak into later pictures.
 */
#include "render/effect_drawing.h"

#include <algorithm>

#include "render/draw.h"
#include "render/sprite_cache.h"
#include "world/coordinates.h"
#include "world/utilities.h"

particle_record particle_table[particle_slots];

namespace {

// Interface pictures of the three classes: small sparkles, large glows, ground rings.
constexpr int16_t small_effect_picture = 134, large_effect_picture = 301, ring_picture = 300;
constexpr int16_t small_cell = 12, large_cell = 40;
constexpr int16_t class0_kinds = 30;

using namespace effect_steps;

// Only class 1 cells take this test; for them it sets draw_graphic's fifth argument to 1.
bool additive_large_kind(int16_t k) { return (k >= 12 && k <= 15) || (k >= 26 && k <= 29); }

short_rect cell_rect(int32_t left, int32_t top, int32_t w, int32_t h) {
  short_rect r;
  set_rect(r, to16(left), to16(top), to16(left + w), to16(top + h));
  return r;
}

// The picture and source cell of a class 0 or 1 sprite; false when the kind has none.
bool sprite_source(int16_t kind, int16_t count, const kit::picture*& pict, short_rect& src, int16_t& size) {
  // Kind 1023 gives class 1, cell 23.
  const int16_t cls = to16(kind / 1000), k = to16(kind % 1000);
  if (cls == 0) {
    if (k < 0 || k >= class0_kinds) return false;
    pict = interface_picture(small_effect_picture);
    size = small_cell;
    // Cells sit 13 pixels apart behind a 1-pixel border, with the row chosen by the kind and the
    // column by the frame; a negative count counts as frame 0.
    src = cell_rect(1 + (std::max<int16_t>(count, 0) % small_effect_frame_count(k)) * 13, 1 + k * 13, small_cell,
                    small_cell);
    return true;
  }
  if (cls == 1) {
    pict = interface_picture(large_effect_picture);
    size = large_cell;
    // Ten 40-pixel cells per row, 41 apart: cell 23 is column 3, row 2, so its source starts at
    // (124, 83).
    src = cell_rect(1 + (k % 10) * 41, 1 + (k / 10) * 41, large_cell, large_cell);
    return true;
  }
  return false;
}

// The display flags: spin (the rectangles shrink by 2 to keep the edges clean), growth, shrink
// and the two fades.
void apply_display_flags(int16_t flags, int16_t count, int16_t lifetime, int16_t spin_rate, short_rect& src,
                         short_rect& dest) {
  // done runs from 0 to 1 across the lifetime; a lifetime of 0 or less counts as 1, so there is no
  // division by zero.
  const float span = static_cast<float>(std::max<int16_t>(lifetime, 1));
  const float done = std::clamp(static_cast<float>(count) / span, 0.0f, 1.0f);
  if (flags & 1) {
    // Turns count x rate degrees, modulo 360: count 100 at rate 4 is 40 degrees.
    set_draw_rotation(static_cast<float>((int32_t{count} * spin_rate) % 360));
    inset_rect(src, 2, 2);
    inset_rect(dest, 2, 2);
  }
  if (flags & 2) scale_rect(dest, done, done, 0);
  if (flags & 4) scale_rect(dest, 1.0f - done, 1.0f - done, 0);
  // Fades out over the last 20 counts: at lifetime 100 and count 90, alpha is 0.5. When flag 16 is
  // also set, it is applied after this one, so its alpha is what is drawn.
  if (flags & 8) set_draw_alpha(std::min(1.0f, (lifetime - count) / 20.0f));
  if (flags & 16) set_draw_alpha(std::min(1.0f, count / 20.0f));
}

}  // namespace

void draw_attached_effects(const attached_effect_record& e, int16_t pass, const int_rect& owner_box,
                           const short_rect& owner_screen_box) {
  // A negative count is a start delay that has not yet run out; nothing is drawn during it.
  if (!record_in_use(e) || e.count < 0 || e.height < 0) return;
  const int16_t cls = to16(e.kind / 1000), k = to16(e.kind % 1000);
  const int32_t remaining = int32_t{e.lifetime} - e.count;
  if (cls == 2) {
    // A ring on the ground: its far half behind the owner, its near half in front.
    const kit::picture* pict = interface_picture(ring_picture);
    const int32_t col = k % 5, row = k / 5;
    const int32_t cx = (owner_screen_box.left + owner_screen_box.right) / 2;
    // The height is in tenths of a pixel and lifts the ring. Pass 1 draws the upper half of the
    // 100x100 cell 50 pixels higher than pass 0 draws the lower half, so the two halves join into
    // one ring around the owner.
    const int32_t bottom = owner_screen_box.bottom + 28 - e.height / 10 - (pass == 1 ? 50 : 0);
    const short_rect src = cell_rect(1 + col * 101, row * 101 + (pass == 0 ? 51 : 1), 100, 50);
    const short_rect dest = cell_rect(cx - 50, bottom - 50, 100, 50);
    // The ring fades over its last 20 counts.
    set_draw_alpha(std::min(1.0f, remaining / 20.0f));
    draw_graphic(pict, src, dest, 1, 1, 0);
    reset_draw_state();
    return;
  }
  // Angles are in tenths of a degree: 0 to 1799 draw only in pass 0, and 1800 and above only in
  // pass 1.
  if ((e.angle < 1800) != (pass == 0)) return;
  const kit::picture* pict = nullptr;
  short_rect src;
  int16_t size = 0;
  if (!sprite_source(e.kind, e.count, pict, src, size)) return;
  const point c = int_rect_center(owner_box);
  // The effect circles 32 pixels beyond the owner's half-width: an owner 64 wide at angle 900 (90
  // degrees) puts it at the centre's x and 64 below it.
  const int32_t r = int_rect_width(owner_box) / 2 + 32;
  const int32_t degrees = e.angle / 10;
  const int32_t x = c.x + static_cast<int32_t>(r * cos_degree(degrees));
  const int32_t y = c.y + static_cast<int32_t>(r * sin_degree(degrees));
  // An 8x8 world box around the orbit point becomes a screen rectangle of the sprite's cell size.
  short_rect dest = get_sprite_screen_rect(make_int_rect(y - 4, x - 4, y + 4, x + 4), size, size);
  // Height lifts the sprite by a tenth of its value; large class-1 cells sit 22 pixels lower.
  offset_rect(dest, 0, -(e.height / 10) + (cls == 1 ? 22 : 0));
  apply_display_flags(e.display_flags, e.count, e.lifetime, 5, src, dest);
  draw_graphic(pict, src, dest, 1, cls == 1 && additive_large_kind(k) ? 1 : 0, 0);
  reset_draw_state();
}

// ---- particles ------------------------------------------------------------------------------

void set_effect_flags(particle_record& p, int16_t flags) { p.display_flags = flags; }
void remove_visual_effect(particle_record& p) { p.kind = -1; }

void set_particle(particle_record& p, int16_t kind, int32_t x, int32_t y, int16_t distance, int16_t growth,
                  int16_t angle, int16_t spin, int16_t lifetime, int16_t count) {
  p = particle_record{};
  p.kind = kind;
  p.x = x;
  p.y = y;
  p.distance = distance;
  p.growth = growth;
  p.angle = angle;
  p.spin = spin;
  p.lifetime = lifetime;
  p.count = count;
  // A particle falling inward lives until it reaches the centre: distance 300 at growth -6 gives
  // lifetime 50.
  if (growth < 0 && distance >= 0) p.lifetime = to16(distance / -growth);
}

namespace {

// A linear scan; it returns null when every slot is in use.
particle_record* first_free_particle() {
  for (particle_record& p : particle_table)
    if (!record_in_use(p)) return &p;
  return nullptr;
}

void spawn_one(int32_t x, int32_t y, int16_t distance, int16_t kind, int16_t growth, int16_t spin, int16_t lifetime,
               int16_t max_delay, int16_t flags) {
  particle_record* p = first_free_particle();
  // With the table full, the particle is dropped without notice.
  if (!p) return;
  const int16_t angle = rnd(0, 3599);
  // The start count is minus a random value up to max_delay, so a burst comes out staggered
  // instead of all at once.
  const int16_t wait = max_delay != 0 ? to16(-rnd(0, max_delay)) : 0;
  set_particle(*p, kind, x, y, distance, growth, angle, spin, lifetime, wait);
  set_effect_flags(*p, flags);
}

}  // namespace

void spawn_particles_at(int32_t x, int32_t y, int16_t distance, int16_t kind, int16_t growth, int16_t spin,
                        int16_t lifetime, int16_t max_delay, int16_t count, int16_t flags) {
  // A count of 0 or less spawns nothing.
  for (int16_t n = 0; n < count; ++n) spawn_one(x, y, distance, kind, growth, spin, lifetime, max_delay, flags);
}

void spawn_particles_at_in_window(const short_rect& window, int32_t x, int32_t y, int16_t distance, int16_t kind,
                                  int16_t growth, int16_t spin, int16_t lifetime, int16_t max_delay, int16_t count,
                                  int16_t flags) {
  // Turns window-relative coordinates into the coordinates that draw_particles uses.
  spawn_particles_at(x + window.left, y + window.top, distance, kind, growth, spin, lifetime, max_delay, count, flags);
}

void spawn_particles_in_rect(const short_rect& r, int16_t kind, int16_t growth, int16_t spin, int16_t lifetime,
                             int16_t max_delay, int16_t count, int16_t flags) {
  for (int16_t n = 0; n < count; ++n) {
    const int16_t x = rnd(r.left, r.right);
    const int16_t y = rnd(r.top, r.bottom);
    // Particles spread over the rectangle start at distance 0 from their random point.
    spawn_one(x, y, 0, kind, growth, spin, lifetime, max_delay, flags);
  }
}

void spawn_particles_in_rect_in_window(const short_rect& window, const short_rect& r, int16_t kind, int16_t growth,
                                       int16_t spin, int16_t lifetime, int16_t max_delay, int16_t count,
                                       int16_t flags) {
  short_rect moved = r;
  offset_rect(moved, window.left, window.top);
  spawn_particles_in_rect(moved, kind, growth, spin, lifetime, max_delay, count, flags);
}

void update_particles() {
  for (particle_record& p : particle_table) {
    if (!record_in_use(p)) continue;
    p.count = next_count(p.count);
    // Persistent particles skip this expiry check; the others are removed once count passes the
    // lifetime.
    if (!p.persistent && p.count > p.lifetime) {
      remove_visual_effect(p);
      continue;
    }
    // Delayed particles neither move nor turn until their count reaches 0.
    if (p.count < 0) continue;
    p.distance = to16(p.distance + p.growth);
    p.angle = wrap_angle(int32_t{p.angle} + p.spin);
    // An inward particle is removed as soon as it reaches its centre, even if lifetime remains.
    if (p.growth < 0 && p.distance <= 0) remove_visual_effect(p);
  }
}

namespace {

// The faces kept clear of sparks in this frame (a frame has a few dozen at most).
constexpr int keep_off_capacity = 64;
// Filled by keep_particles_off during a frame and emptied by clear_particle_keep_offs, which the
// caller must run once per frame or old faces keep blocking sparks.
short_rect keep_offs[keep_off_capacity];
int keep_off_count = 0;

bool kept_clear(const short_rect& r) {
  for (int i = 0; i < keep_off_count; ++i)
    if (rects_overlap(r, keep_offs[i])) return true;
  return false;
}

}  // namespace

void keep_particles_off(const short_rect& face) {
  // Faces past the 64th are dropped, and sparks over them are drawn.
  if (keep_off_count < keep_off_capacity) keep_offs[keep_off_count++] = face;
}

void clear_particle_keep_offs() { keep_off_count = 0; }

void draw_particles() {
  for (const particle_record& p : particle_table) {
    if (!record_in_use(p) || p.count < 0 || p.distance < 0) continue;
    const kit::picture* pict = nullptr;
    short_rect src;
    int16_t size = 0;
    if (!sprite_source(p.kind, p.count, pict, src, size)) continue;
    const int32_t degrees = p.angle / 10;
    // Distance is in tenths of a pixel: 200 at angle 0 puts the spark 20 pixels right of its
    // origin.
    const int32_t x = p.x + static_cast<int32_t>(p.distance * cos_degree(degrees) / 10);
    const int32_t y = p.y + static_cast<int32_t>(p.distance * sin_degree(degrees) / 10);
    // The cell is centred on the particle's position.
    short_rect dest = cell_rect(x - size / 2, y - size / 2, size, size);
    apply_display_flags(p.display_flags, p.count, p.lifetime, 4, src, dest);
    if (!kept_clear(dest)) draw_graphic(pict, src, dest, 1, 0, 0);
    // A spark kept off a face has set the draw state all the same: its turn and fade must not
    // reach what is drawn next, the first pictures of the next frame among them (the title's
    // frame turned with a button's burst, and its kept picture drawn again at every step).
    reset_draw_state();
  }
}

void clear_particles() {
  // Also empties the keep-off faces, so the next frame starts with no blocked areas.
  for (particle_record& p : particle_table) p = particle_record{};
  clear_particle_keep_offs();
}
