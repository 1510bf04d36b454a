/*
 * Runs the pool of missiles. Launchers fill a free record of missile_table, move_missile advances
 * each record in use by one tick, and draw_missile draws it with its shadow. launch_missile is the
 * common filler: spray_missiles, rain_missiles and launch_spiral_missile take records from
 * first_free_missile and call it, while spawn_missile_trail copies position and height from
 * another record of the pool. The projectile's flight_type picks the path in move_missile: 2 or
 * below steer at a target box and strike it, 3 falls, 4 rises while its frames play, 5 plays its
 * frames, and 6 and 7 spiral out from the start. A record is freed by setting type to -1, which
 * both move_missile and draw_missile do when it is off the current layer.
 */
#include "render/missiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "world/game_window.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

// Zero-initialised, so every record has type 0 and counts as in use until construct_missile_tables
// frees them.
missile_record missile_table[missile_slots]{};

namespace {

// Every missile is launched on a 64 x 64 footprint.
constexpr int16_t missile_footprint = 64;
// A missile that has not struck after this long is dropped.
constexpr uint32_t missile_lifetime_ms = 5000;

int16_t rnd(int16_t low, int16_t high) { return get_ran(1, low, high); }
int16_t to16(int64_t v) { return static_cast<int16_t>(v); }

bool valid_type(int16_t type) { return type >= 0 && type < num_projectile_types; }

// Null when the template number is outside the template table; callers then place the body with a
// 0 x 0 icon.
const graphic_template_record* template_of(const projectile_type_record& p) {
  const int16_t t = p.graphic.template_num;
  return t >= 0 && t < num_graphic_templates ? &graphic_templates[t] : nullptr;
}

// Frames of the projectile's picture; a count below 1 counts as 1.
int32_t frames_of(const projectile_type_record& p) {
  return std::max<int32_t>(1, get_template_frame_count(p.graphic.template_num, p.graphic.sheet));
}

// The point n world units from (x, y) in an eight-way direction (0 up, counter-clockwise).
point step_by_eight(int32_t x, int32_t y, int16_t dir, int32_t n) {
  // Diagonals move n on both axes, not n divided by the square root of 2: direction 1 from (100,
  // 100) with n 48 gives (52, 52).
  point p{x, y};
  if (dir == 0 || dir == 1 || dir == 7) p.y -= n;
  if (dir == 1 || dir == 2 || dir == 3) p.x -= n;
  if (dir == 3 || dir == 4 || dir == 5) p.y += n;
  if (dir == 5 || dir == 6 || dir == 7) p.x += n;
  return p;
}

// Missiles go faster when few frames are drawn, so that flights take the same time.
int16_t paced_speed(int16_t speed) {
  // Example: speed 10 becomes 20 below 20 frames a second and 15 from 20 to 39. Only
  // launch_missile calls this, so a missile keeps the pace of the frame it was launched on.
  if (frames_last_second < 20) return to16(int32_t{speed} * 2);
  if (frames_last_second < 40) return to16(int32_t{speed} * 3 / 2);
  return speed;
}

// The box a missile flies at: a homing target's world box while it stands on this layer,
// else 64 units around the target point. The point it steers toward goes to `aim`.
int_rect target_box(missile_record& m) {
  // The target point is rewritten on every call while the target stands on this layer, so a homing
  // missile follows a moving target; off the layer it keeps the last point seen.
  if (m.homing_target >= 0 && who_on_current_layer(m.homing_target)) {
    const int_rect box = get_who_box(m.homing_target);
    // Steer the missile's box onto the middle of the target's.
    const point c = int_rect_center(box);
    m.target_x = c.x - missile_footprint / 2;
    m.target_y = c.y - missile_footprint / 2;
    return box;
  }
  // A 128 x 128 box centred on the fixed point; move_missile insets it by 32 for the hit test,
  // leaving 64 x 64.
  return make_int_rect(m.target_y - 64, m.target_x - 64, m.target_y + 64, m.target_x + 64);
}

// Turns the facing one step of 64 toward the target point, the shorter way round.
void turn_toward_target(missile_record& m) {
  const int16_t want = get_direction_to_point(m.body.position.x, m.body.position.y, m.target_x, m.target_y);
  // Example: facing 60, wanted 2: (2 - 60) mod 64 is 6, under 32, so the facing becomes 61. A
  // difference of exactly 32 turns down by one.
  const int diff = ((want - m.body.direction) % 64 + 64) % 64;
  if (diff == 0) return;
  set_map_body_facing(m.body, static_cast<int16_t>(m.body.direction + (diff < 32 ? 1 : -1)));
}

// The arc's extra height at a point of the flight: arc at the middle, nothing at the ends.
int16_t arc_height(const missile_record& m, int32_t d, int32_t arc) {
  // t is how far the missile has come. mid is half the flight less 128, never under 64, so the
  // peak comes a little before the halfway point.
  const int64_t t = dist_approx(m.start_x, m.start_y, m.body.position.x, m.body.position.y);
  const int64_t mid = std::max<int32_t>(d - 128, 128) / 2;
  // (t - M)^2 x arc passes 32 bits on long flights: compute wide.
  const int64_t drop = (t - mid) * (t - mid) * arc / (mid * mid);
  // Example: d 1128 gives mid 500; with arc 25 at t 250 the drop is 62500 x 25 / 250000 = 6, so 19
  // is added. Past 2 x mid the result turns negative and pulls the missile down.
  return to16(std::clamp<int64_t>(arc - drop, -32768, 32767));
}

// Only a homing missile plays the impact sound and sprays its nimbus missiles; a fixed-point
// missile just vanishes. The spray runs before remove_missile, so this record is still in use and
// first_free_missile cannot hand it to the spray.
void strike(missile_record& m) {
  const projectile_type_record& p = projectile_types[m.type];
  if (m.homing_target >= 0) {
    if (p.impact_sound >= 0) play_sound(p.impact_sound);
    if (p.missile_nimbus >= 0)
      spray_missiles(point{m.target_x, m.target_y}, p.missile_nimbus, p.missile_nimbus_num, p.missile_nimbus_range,
                     nullptr);
  }
  remove_missile(m);
}

}  // namespace

void init_missile(missile_record& m) {
  // Clears the padding and unused bytes as well, so the record saved raw holds no leftovers.
  std::memset(static_cast<void*>(&m), 0, sizeof m);
  m.type = -1;
  m.homing_target = -1;
  m.unused_8 = -1;
}

void construct_missile_tables() {
  for (missile_record& m : missile_table) init_missile(m);
}

missile_record* first_free_missile() {
  for (missile_record& m : missile_table)
    if (!record_in_use(m)) return &m;
  return nullptr;
}

int16_t direction_to_eight(int16_t d) {
  // Buckets alternate nine and seven indices wide, with 0 centred on index 0: 60-4 give 0, 5-11
  // give 1, 12-20 give 2, and so on. An input of -3 is first wrapped to 61, which gives 0.
  d = static_cast<int16_t>(((d % 64) + 64) % 64);
  if (d <= 4 || d >= 60) return 0;
  if (d <= 11) return 1;
  if (d <= 20) return 2;
  if (d <= 27) return 3;
  if (d <= 36) return 4;
  if (d <= 43) return 5;
  if (d <= 52) return 6;
  return 7;
}

void remove_missile(missile_record& m) {
  // Only the type is reset; the other fields keep their values until init_missile fills the record
  // again.
  if (record_in_use(m)) m.type = -1;
}

void place_missile(missile_record& m) {
  move_map_body_by(m.body, 0, 0);
  // draw_missile moves the box back down by the same height + height_change + 4 to find the ground
  // for the shadow.
  offset_rect(m.body.screen_box, 0, -(int32_t{m.height} + m.height_change + 4));
}

void launch_missile(missile_record& m, int16_t type, int32_t tx, int32_t ty, const map_body* source, int16_t homing,
                    int16_t extra_height, int16_t delay) {
  // A record in use or an unknown type leaves everything unchanged, so callers may pass the first
  // free record without checking the type.
  if (record_in_use(m) || !valid_type(type)) return;
  const projectile_type_record& p = projectile_types[type];
  init_missile(m);
  m.type = type;
  // Creature slot 0 is a target like any other.
  m.homing_target = homing >= 0 ? homing : -1;
  // A delay of 3 stores frame -3. move_missile counts it up by one per tick, and draw_missile
  // skips the record until it reaches 0.
  m.frame = delay > 0 ? to16(-int32_t{delay}) : 0;
  m.tick = 0;
  m.target_x = tx;
  m.target_y = ty;
  // facing is on the 64-direction scale and stays in body.direction. m.direction keeps only its
  // eight-way bucket, which picks the launch side and, for graphic type 1, the picture row.
  const int16_t facing = source ? get_direction_to_point(source->position.x, source->position.y, tx, ty) : 0;
  m.direction = direction_to_eight(facing);

  // Without a source, the missile starts 64 units right of and below the target point.
  int32_t x = tx + 64, y = ty + 64;
  if (source) {
    const int32_t w = int_rect_width(source->box);
    // Example: a 64-wide source facing eight-way 2 (left) steps 48 to (sx - 48, sy), then adds 32
    // on both axes to reach (sx - 16, sy + 32).
    const point p0 = step_by_eight(source->position.x, source->position.y, m.direction, w * 3 / 4);
    x = p0.x + w / 2;
    y = p0.y + w / 2;
  }
  const graphic_template_record* t = template_of(p);
  place_map_body(m.body, to16(x), to16(y), missile_footprint, missile_footprint, t ? t->icon_width : 0,
                 t ? t->icon_height : 0);
  // Launches always take the current layer; move_missile and draw_missile drop any missile whose
  // layer differs.
  m.body.layer = static_cast<int16_t>(current_zone_layer());
  m.body.direction = facing;
  set_map_body_speed(m.body, paced_speed(p.speed));
  // Starts the 5000 ms lifetime that move_missile checks for flights of 2 and below.
  m.launch_time = loop_now;
  m.start_x = m.body.position.x;
  m.start_y = m.body.position.y;
  // Example: a source screen box 80 pixels tall starts the missile 56 pixels up, before
  // extra_height and the type's start height are added.
  const int32_t rise = source ? rect_height(source->screen_box) * 7 / 10 : 0;
  m.height = to16(rise + extra_height + p.start_height);
  m.height_change = 0;
  place_missile(m);
}

void spawn_missile_trail(missile_record& m, int16_t source_slot, int16_t trail_type) {
  // The target record must be free, and the source must be a valid slot in use. Trail types flying
  // 2 or below are refused.
  if (record_in_use(m) || source_slot < 0 || source_slot >= missile_slots || !valid_type(trail_type)) return;
  const missile_record& s = missile_table[source_slot];
  if (!record_in_use(s)) return;
  const projectile_type_record& p = projectile_types[trail_type];
  if (p.flight_type <= 2) return;
  init_missile(m);
  m.type = trail_type;
  // A random delay of 0 to 6 ticks passes before the trail shows and its frames start.
  m.frame = to16(-rnd(0, 6));
  m.target_x = s.body.position.x;
  m.target_y = s.body.position.y;
  const graphic_template_record* t = template_of(p);
  // Placed at the source box's top-left corner, on the source's layer and at its height and arc.
  place_map_body(m.body, to16(s.body.box.left), to16(s.body.box.top), missile_footprint, missile_footprint,
                 t ? t->icon_width : 0, t ? t->icon_height : 0);
  m.body.layer = s.body.layer;
  m.body.direction = 0;
  m.direction = 0;
  m.launch_time = loop_now;
  m.start_x = s.body.position.x;
  m.start_y = s.body.position.y;
  m.height = s.height;
  m.height_change = s.height_change;
  place_missile(m);
}

void move_missile(missile_record& m) {
  if (!record_in_use(m)) return;
  // Once the layer changes, every missile left on the old layer is freed the next time it is
  // stepped.
  if (m.body.layer != current_zone_layer() || !valid_type(m.type)) {
    remove_missile(m);
    return;
  }
  if (m.frame < 0) {
    ++m.frame;
    return;
  }
  const projectile_type_record& p = projectile_types[m.type];
  const int32_t frames = frames_of(p);
  int32_t d = dist_exact(m.start_x, m.start_y, m.target_x, m.target_y);
  // A zero-length flight counts as 128 units, so the divisions by d below never divide by zero.
  if (d == 0) d = 128;
  m.tick = to16(m.tick + 1);
  const int16_t flight = p.flight_type;

  // Frames change only on odd ticks, which is every other call.
  if (m.tick % 2 == 1) {
    if (p.graphic_type == 1) {
      m.frame = to16(m.frame + 1);
    } else if (flight == 3) {
      // A falling missile with no height shows its first frame.
      const int32_t total = int32_t{m.height} + m.height_change;
      // Example: 5 frames, height 100 and 50 left (height_change -50) give 4 - 50 x 4 / 100 = 2.
      // The top shows frame 0, and the last frame shows near the ground.
      m.frame =
          m.height == 0 ? 0 : to16(std::clamp<int32_t>(frames - 1 - total * (frames - 1) / m.height, 0, frames - 1));
    } else if (flight == 4 || flight == 5) {
      // Flight 4 steps its frame on ticks 15, 31, and so on, and flight 5 on ticks 7, 15, and so
      // on. Both are odd ticks, so this branch sees them. Once the frame passes the last one, the
      // missile ends.
      if ((flight == 4 && m.tick % 16 == 15) || (flight == 5 && m.tick % 8 == 7)) m.frame = to16(m.frame + 1);
      if (m.frame >= frames) {
        remove_missile(m);
        return;
      }
    } else if (flight <= 2) {
      const int64_t gone = dist_exact(m.start_x, m.start_y, m.body.position.x, m.body.position.y);
      // Example: 4 frames with 300 of 1200 units flown give frame 1; the clamp holds an overshoot
      // on the last frame.
      m.frame = to16(std::clamp<int64_t>(frames * gone / d, 0, frames - 1));
    }
  }
  if (flight == 3) {
    // A falling missile loses its speed in height each tick and ends on reaching the ground,
    // without a strike.
    m.height_change = to16(int32_t{m.height_change} - m.body.speed);
    if (int32_t{m.height} + m.height_change <= 0) {
      remove_missile(m);
      return;
    }
  } else if (flight == 4) {
    // Flight 4 climbs by its speed each tick with no ground check; only running out of frames ends
    // it.
    m.height_change = to16(int32_t{m.height_change} + m.body.speed);
  }
  // Spirals ignore steering and blockage: each tick, the position is recomputed from the start,
  // the angle and a growing radius.
  if (flight == 6 || flight == 7) {
    // For launch_spiral_missile, this reach is radius x 256, the distance from the centre to the
    // target that function sets.
    const int32_t reach = dist_exact(m.start_x, m.start_y, m.target_x, m.target_y);
    const int32_t out = dist_exact(m.start_x, m.start_y, m.body.position.x, m.body.position.y);
    if (out >= reach) {
      remove_missile(m);
      return;
    }
    m.frame = to16(frames * out / std::max(reach, 1));
    // The angle keeps its sign: the sign is the turning sense.
    const int sense = m.direction < 0 ? -1 : 1;
    int32_t a = std::abs(int32_t{m.direction}) + m.body.speed;
    a %= 360;
    // Example: angle -350 with speed 10 gives 360 % 360 = 0. Negating 0 would lose the sense, so
    // it is stored as -360.
    m.direction = to16(sense * (a == 0 && sense < 0 ? 360 : a));
    // The radius grows by 20 units a tick for flight 6 and by 30 for flight 7, so flight 7 reaches
    // its end sooner.
    const int32_t r = m.tick * (flight == 6 ? 20 : 30);
    const int32_t x = m.start_x + static_cast<int32_t>(r * cos_degree(m.direction));
    const int32_t y = m.start_y + static_cast<int32_t>(r * sin_degree(m.direction));
    move_map_body_to(m.body, x, y);
  }
  // Flights 3 and up stop here, with no homing, hit test, blockage or lifetime check.
  if (flight >= 3) {
    if (record_in_use(m)) place_missile(m);
    return;
  }

  const int_rect aim_box = target_box(m);
  turn_toward_target(m);
  int32_t change = 0;
  // The height moves with the flight toward the target's screen height. With d 1000, 400 units
  // covered and a span of 50, the change is 20.
  if (m.homing_target >= 0 && who_ok(m.homing_target)) {
    const int32_t left = d - dist_approx(m.body.position.x, m.body.position.y, m.target_x, m.target_y);
    const int32_t span = get_who_screen_height(m.homing_target) - rect_height(m.body.screen_box) - 10 - m.height;
    change = static_cast<int32_t>(int64_t{left} * span / d);
  }
  if (flight == 1 || flight == 2) {
    int32_t arc = flight == 1 ? 25 : 60;
    // Flights shorter than 768 units get half the arc, so flight 2 peaks at 30 instead of 60.
    if (dist_approx(m.start_x, m.start_y, m.target_x, m.target_y) < 768) arc /= 2;
    change += arc_height(m, d, arc);
  }
  m.height_change = to16(std::clamp<int32_t>(change, -32768, 32767));

  int_rect shrunk = aim_box;
  // The hit box is the aim box less 32 on each side; for a fixed point, that is 64 x 64 around it.
  inset_int_rect(shrunk, 32, 32);
  const int32_t x0 = m.body.position.x, y0 = m.body.position.y;
  const int32_t x1 = x0 + m.body.step_x, y1 = y0 + m.body.step_y;
  // The whole step's segment is tested, so a fast missile cannot jump over the box between two
  // ticks.
  if (segment_hits_int_rect(x0, y0, x1, y1, shrunk)) {
    strike(m);
    return;
  }
  const int_rect next = get_map_body_next_box(m.body);
  // Within 256 units of the start on either axis, the way counts as free whatever blocks it, so a
  // missile launched beside a wall is not dropped on its first steps.
  const bool free_way = rect_is_passable(next, nullptr, false) || dist_max_axis(x0, y0, m.start_x, m.start_y) < 256;
  // Only fixed-point missiles are stopped by blockage, and they vanish without striking; homing
  // missiles fly through.
  if (m.homing_target < 0 && !free_way) {
    remove_missile(m);
    return;
  }
  const int32_t gap_before = int_rect_gap(m.body.box, aim_box);
  move_map_body_by(m.body, m.body.step_x, m.body.step_y);
  // A missile whose gap to the aim box grew has passed it, so it strikes instead of flying on.
  if (int_rect_gap(m.body.box, aim_box) > gap_before) {
    strike(m);
    return;
  }
  if (time_reached(loop_now, m.launch_time + missile_lifetime_ms) ||
      !loc_in_map_bounds(m.body.position.x, m.body.position.y)) {
    remove_missile(m);
    return;
  }
  place_missile(m);
}

void draw_missile(missile_record& m) {
  if (!record_in_use(m)) return;
  if (m.body.layer != current_zone_layer() || !valid_type(m.type)) {
    remove_missile(m);
    return;
  }
  // A missile still waiting out its launch delay has nothing to draw yet.
  if (m.frame < 0) return;
  const projectile_type_record& p = projectile_types[m.type];
  const int16_t index = get_sprite(p.graphic);
  if (index < 0) return;
  const sprite_entry& e = sprite_cache[index];
  const int16_t cw = e.cell_width;
  short_rect dest = m.body.screen_box;

  if (p.flight_type != 4 && p.flight_type != 5) {
    // The shadow lies on the ground under the missile.
    short_rect ground = dest;
    // Undoes place_missile's raise, so the shadow stays on the ground point however high the arc
    // climbs.
    offset_rect(ground, 0, int32_t{m.height} + m.height_change + 4);
    short_rect spot;
    const point c = rect_center(ground);
    // A zero-size rect at the bottom centre of the ground box marks where the shade pool goes.
    set_rect(spot, to16(c.x), ground.bottom, to16(c.x), ground.bottom);
    // The pool's arguments depend on the picture's cell width: below 14, 14 to 30, and wider.
    if (cw < 14)
      draw_light_pool(spot, 9, 0.2f, -31, -31, -31);
    else if (cw <= 30)
      draw_light_pool(spot, 6, 0.2f, -31, -31, -31);
    else
      draw_light_pool(spot, 5, 0.3f, -31, -31, -31);
  }
  int16_t column = 0, row = 0;
  // With graphic type 1, the eight-way direction picks the row shifted by one: direction 0 uses
  // row 7 and direction 1 uses row 0.
  if (p.graphic_type == 1) row = to16((m.direction + 7) % 8);
  const int32_t f = m.frame % frames_of(p);
  // Grids hold eight frames to a row, so frame 11 is column 3, one row further down.
  if (template_has_frame_grid(p.graphic.template_num)) {
    column = to16(f % 8);
    row = to16(row + f / 8);
  } else {
    column = to16(f);
  }
  short_rect src = sprite_cell_rect(e, column, row);
  // The glow is drawn before the picture, at half the picture's opacity.
  if (p.glowing_nimbus >= 0) draw_light_pool(dest, p.glowing_nimbus, p.translucence / 200.0f, 31, 31, 31);
  int32_t rotation = int32_t{m.tick} * p.rotation_speed;
  // Flights 3 to 5 add m.direction, which rain_missiles sets to a random 0-359, so their pictures
  // start at different angles.
  if (p.flight_type >= 3 && p.flight_type <= 5) rotation += m.direction;
  rotation %= 360;
  if (rotation != 0) {
    set_draw_rotation(static_cast<float>(rotation));
    inset_rect(src, 1, 1);
    inset_rect(dest, 1, 1);
  }
  if (p.translucence != 100) set_draw_alpha(p.translucence / 100.0f);
  // For draw_type 1, this overrides the alpha above with half the translucence.
  if (p.draw_type == 1) set_draw_alpha(p.translucence / 200.0f);
  draw_graphic_clipped(e.picture.get(), src, dest, window_rect, 1, p.draw_type == 2 ? 1 : 0, 0);
  // Clears the rotation and alpha set above, so they do not carry into the next draw.
  reset_draw_state();
}

void spray_missiles(point centre, int16_t type, int16_t count, int16_t radius, const point* aim) {
  // The radius is in tiles of 256 units: radius 3 gives a reach of 768.
  int32_t reach = int32_t{radius} * 256;
  int32_t launched = 0;
  map_body source{};
  // A 64 x 64 body centred on the centre acts as the source, so launch_missile starts each missile
  // three quarters of that width out toward its target rather than on the centre.
  source.box = make_int_rect(centre.y - 32, centre.x - 32, centre.y + 32, centre.x + 32);
  source.position = point{centre.x - 32, centre.y - 32};
  source.screen_box = get_sprite_screen_rect(source.box, 60, 60);
  source.layer = static_cast<int16_t>(current_zone_layer());
  // Up to ten rounds of count attempts; rounds 6 to 9 each cut the reach by a quarter, pulling
  // later targets in.
  for (int ring = 0; ring < 10; ++ring) {
    if (ring >= 6) reach = reach * 3 / 4;
    // launched counts attempts that pass both filters even when the pool is full, so the spray
    // stops after count such attempts across all rounds.
    for (int attempt = 0; attempt < count && launched < count; ++attempt) {
      const int16_t ny = to16(rnd(0, 100) - 50);
      const int16_t nx = to16(rnd(0, 100) - 50);
      if (nx == 0 && ny == 0) continue;
      const int32_t nudge = dist_exact(0, 0, nx, ny);
      // The random offset only picks a direction. The target lies reach minus the offset's own
      // length (up to about 70) along it, which scatters the distances slightly.
      const point target =
          offset_point_along_line(centre.x, centre.y, centre.x + nx, centre.y + ny, to16(reach - nudge), 0);
      // A target more than a quarter of pi from the aim direction, seen from the centre, is
      // skipped.
      if (aim && get_angle_at_vertex(target, centre, *aim) > geometry_pi() / 4) continue;
      if (missile_record* m = first_free_missile())
        launch_missile(*m, type, target.x, target.y, &source, -1, 0, attempt == 0 ? 0 : rnd(0, 30));
      ++launched;
    }
  }
}

void launch_spiral_missile(int32_t cx, int32_t cy, int16_t type, int16_t homing, int16_t radius, int16_t turning) {
  missile_record* m = first_free_missile();
  if (!m || !valid_type(type)) return;
  // Launched without a source, at a target radius x 256 units right of the centre. The start is
  // then reset to the centre, so the flight's reach is exactly that radius.
  launch_missile(*m, type, cx + int32_t{radius} * 256, cy, nullptr, homing, 0, 0);
  m->start_x = cx;
  m->start_y = cy;
  int16_t angle = rnd(0, 359);
  // The angle's sign is the turning sense in move_missile: turning 1 always negates it, and 2
  // negates it on a coin flip.
  if (turning == 1 || (turning == 2 && rnd(0, 1) == 0)) angle = to16(-angle);
  m->direction = angle;
  // Moves the body from launch_missile's default start, beside the target, back onto the centre.
  move_map_body_to(m->body, cx, cy);
  place_missile(*m);
}

void rain_missiles(int32_t cx, int32_t cy, int16_t count, int16_t type, int16_t homing, int16_t radius) {
  // g is the side of the square the spots are rolled in, and o is half of it: radius 2 gives spots
  // from centre - 512 to centre + 512.
  const int32_t g = int32_t{radius} * 512, o = int32_t{radius} * 256;
  auto roll_spot = [&] {
    const int32_t y = cy + get_ran(1, 0, to16(g)) - o;
    const int32_t x = cx + get_ran(1, 0, to16(g)) - o;
    return point{x, y};
  };
  for (int n = 0; n < count; ++n) {
    point spot = roll_spot();
    // A spot outside the circle or failing this line test gets one reroll. Whichever spot remains
    // must then pass the second test, which passes 0 to the line test where the first passed 1.
    if (dist_approx(cx, cy, spot.x, spot.y) > o || line_is_blocked(cx, cy, spot.x, spot.y, 1, false, 0, 0))
      spot = roll_spot();
    if (dist_approx(cx, cy, spot.x, spot.y) > o || line_is_blocked(cx, cy, spot.x, spot.y, 0, false, 0, 0)) continue;
    missile_record* m = first_free_missile();
    // A full pool ends the rain early, and the rest of the count is dropped.
    if (!m) return;
    // Each drop starts 270 to 330 pixels up after a random 0 to 60 tick delay. Launched without a
    // source, it starts 64 units right of and below its spot.
    launch_missile(*m, type, spot.x, spot.y, nullptr, homing, to16(270 + rnd(0, 60)), rnd(0, 60));
    // Replaces the eight-way launch direction with a random angle, which draw_missile uses as the
    // starting rotation for flights 3 to 5.
    m->direction = rnd(0, 359);
  }
}
