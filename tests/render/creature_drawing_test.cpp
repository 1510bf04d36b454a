// Creature drawing: the sheet, row and column picked from the animation, facing and statuses
// (mirrored facings, the back-and-forth idle, the stunned pose, sheets without frames), the
// health bar, scaling on the ground line, and one scene of every demo creature walking,
// attacking and dying with a missile, an effect, markers and particles, drawn on both back
// ends, which must agree.
#include "render/creature_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/effect_drawing.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/screen_pictures.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"
#include "support/world_fixtures.h"
#include "ui/program_entry.h"
#include "world/combat_turn.h"
#include "world/game_window.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

using test_support::map_canvas;
using test_support::pixel;

// ---- the cell a creature shows --------------------------------------------------------------

class CreatureCell : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    graphic_template_record& t = graphic_templates[60];
    t.icon_width = 48;
    t.icon_height = 64;
    t.num_icons[0] = 4;  // idle
    t.num_icons[1] = 8;  // walking, two-sided
    t.num_icons[2] = 8;
    t.num_icons[6] = 1;  // a one-frame stunned pose
    t.invertible_lr = 1;
    creature_types[50].graphic.template_num = 60;
    creature_types[50].multiple_facings = 1;
    creature_record& c = test_support::make_creature(12, 50);
    c.health = c.max_health = 10;
  }
  void TearDown() override { test_support::reset_world(); }
  static creature_record& c() { return creatures[12]; }
};

TEST_F(CreatureCell, AnInvertibleTemplateMirrorsTheRightHandFacings) {
  const struct {
    int16_t facing, row, mirror;
  } cases[] = {{0, 0, 0}, {2, 2, 0}, {4, 4, 0}, {5, 3, 1}, {6, 2, 1}, {7, 1, 1}};
  for (const auto& k : cases) {
    c().facing = k.facing;
    const creature_cell cell = choose_creature_cell(12);
    EXPECT_EQ(cell.row, k.row) << "facing " << k.facing;
    EXPECT_EQ(cell.mirror, k.mirror) << "facing " << k.facing;
  }
}

TEST_F(CreatureCell, MirroredFacingsOnATwoSidedSheetNeverReachANegativeRow) {
  start_anim(c().anim, loop_now, 1, 8, 1, 0, 100);
  const struct {
    int16_t facing, sheet, row, mirror;
  } cases[] = {{0, 1, 0, 0}, {3, 1, 6, 0}, {4, 2, 0, 0}, {5, 1, 6, 1}, {6, 1, 4, 1}, {7, 1, 2, 1}};
  for (const auto& k : cases) {
    c().facing = k.facing;
    c().anim.frame = 1;
    const creature_cell cell = choose_creature_cell(12);
    EXPECT_EQ(cell.sheet, k.sheet) << "facing " << k.facing;
    EXPECT_EQ(cell.row, k.row) << "facing " << k.facing;
    EXPECT_EQ(cell.mirror, k.mirror) << "facing " << k.facing;
    EXPECT_EQ(cell.column, 1);
    c().anim.frame = 5;  // the second half of the frames lies on the facing's second row
    const creature_cell later = choose_creature_cell(12);
    EXPECT_EQ(later.row, k.row + 1) << "facing " << k.facing;
    EXPECT_EQ(later.column, 1);
  }
}

TEST_F(CreatureCell, AnIdleCreaturePlaysItsFramesBackAndForth) {
  reset_anim_to_idle(c().anim);
  const int16_t want[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  for (int16_t f = 0; f < 8; ++f) {
    c().anim.frame = f;
    EXPECT_EQ(choose_creature_cell(12).column, want[f]) << "frame " << f;
  }
}

TEST_F(CreatureCell, AStunnedPoseNeedsMoreThanOneFrame) {
  reset_anim_to_idle(c().anim);
  c().statuses[14] = 3;
  EXPECT_EQ(choose_creature_cell(12).sheet, 0) << "one frame on sheet 6: the idle sheet";
  graphic_templates[60].num_icons[6] = 3;
  const creature_cell cell = choose_creature_cell(12);
  EXPECT_EQ(cell.sheet, 6);
  EXPECT_EQ(cell.column, 2);
}

TEST_F(CreatureCell, SheetsWithoutFramesFallBackWithoutDividingByZero) {
  // Dying without dying frames: the standing sheet, column 0, faded out.
  start_anim(c().anim, loop_now, 5, 6, 5, 0, 100);
  c().anim.frame = 3;
  creature_cell cell = choose_creature_cell(12);
  EXPECT_EQ(cell.sheet, 0);
  EXPECT_EQ(cell.column, 0);
  EXPECT_EQ(cell.dying_faded, 1);
  // A template with no frames anywhere: column 0, nothing divided by zero.
  for (int16_t& n : graphic_templates[60].num_icons) n = 0;
  c().anim.frame = 7;
  cell = choose_creature_cell(12);
  EXPECT_EQ(cell.column, 0);
  reset_anim_to_idle(c().anim);
  c().anim.frame = 9;
  EXPECT_EQ(choose_creature_cell(12).column, 0);
}

// ---- drawn on the demo data ---------------------------------------------------------------

constexpr int16_t demo_types[] = {1, 6, 11, 16, 22, 30, 31, 32, 33, 34, 40, 41};

// The creature at a spot of the scene: columns across the screen, rows down it.
point scene_spot(int column, int row) {
  const int32_t x = 64 * 256 + (column - 6) * 213 + (row - 1) * 576;
  const int32_t y = 64 * 256 - (column - 6) * 213 + (row - 1) * 576;
  return point{x, y};
}

creature_record& place_creature(int16_t slot, int16_t type, point at) {
  creature_record& c = test_support::make_creature(slot, type);
  c.health = c.max_health = 20;
  c.attitude = slot < party_slots ? 0 : 10;
  const graphic_template_record& t = graphic_templates[get_char_template(c)];
  place_map_body(c.body, static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), 64, 64, t.icon_width, t.icon_height);
  update_char_screen_rect(c);
  return c;
}

class CreaturePictures : public ::testing::TestWithParam<int> {
 protected:
  // A fight on the demo's ground, the view on tile (64, 64) with everything explored.
  static void start_fight_on(map_canvas& canvas) {
    ASSERT_TRUE(canvas.ready()) << canvas.error();
    ASSERT_TRUE(canvas.use_demo_data());
    canvas.centre_on_tile(64, 64);
    canvas.explore_all(true);
    game_mode = game_mode_combat;
  }
};

TEST_P(CreaturePictures, TheHealthBarAndScalingOnTheGroundLine) {
  map_canvas canvas(400, 300, GetParam());
  ASSERT_NO_FATAL_FAILURE(start_fight_on(canvas));
  creature_record& c = place_creature(9, 1, point{64 * 256 + 96, 64 * 256 + 96});
  const short_rect& box = c.body.screen_box;
  const int bar_y = box.bottom - 10, bar_left = (box.left + box.right) / 2 - 14;
  const struct {
    int16_t health, max;
    int filled;  // pixels of fill
  } cases[] = {{0, 100, 0}, {1, 100, 1}, {50, 100, 13}, {100, 100, 27}, {5, 0, 0}};
  for (const auto& k : cases) {
    canvas.clear();
    c.health = k.health;
    c.max_health = k.max;
    draw_creature(9, creature_draw_bar);
    int filled = 0;  // a foe's bar fills red
    for (int x = bar_left; x < bar_left + 29; ++x) filled += canvas.at(x, bar_y).r > 150;
    EXPECT_EQ(filled, k.filled) << k.health << " of " << k.max;
  }
  // Scaling 50: half the height, standing on the same ground line.
  game_mode = game_mode_exploring;
  c.health = c.max_health = 20;
  auto drawn_rows = [&] {
    int top = 10000, bottom = -1;
    for (int y = 0; y < 300; ++y)
      for (int x = box.left; x < box.right; x += 2) {
        const pixel p = canvas.at(x, y);
        if (p.r + p.g + p.b > 30) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    return std::pair{top, bottom};
  };
  canvas.clear();
  draw_creature(9, creature_draw_normal);
  const auto whole = drawn_rows();
  c.scaling = 50;
  canvas.clear();
  draw_creature(9, creature_draw_normal);
  const auto half = drawn_rows();
  ASSERT_GT(whole.second, whole.first);
  // Scaled about the bottom edge: the gap under the feet halves, the ground line stays.
  EXPECT_NEAR(half.second, whole.second, 4) << "the same ground line";
  EXPECT_NEAR(half.second - half.first, (whole.second - whole.first) / 2, 3) << "half the height";
  game_mode = game_mode_title;
}

// The pass that lays the health bars over everything in a fight leaves out a bar that would
// strike through a floating word rising past it (a status word over the hero crossed by the rat
// beside her); the bar at the creature's own depth is still drawn, under the words.
TEST_P(CreaturePictures, NoBarOnTopStrikesThroughAFloatingWord) {
  map_canvas canvas(400, 300, GetParam());
  ASSERT_NO_FATAL_FAILURE(start_fight_on(canvas));
  creature_record& c = place_creature(9, 1, point{64 * 256 + 96, 64 * 256 + 96});
  const short_rect& box = c.body.screen_box;
  short_rect bar;
  const int16_t bar_left = static_cast<int16_t>((box.left + box.right) / 2 - 14);
  set_rect(bar, bar_left, static_cast<int16_t>(box.bottom - 12), static_cast<int16_t>(bar_left + 29),
           static_cast<int16_t>(box.bottom - 8));
  auto red_in_bar = [&] {
    int red = 0;
    for (int x = bar.left; x < bar.right; ++x) red += canvas.at(x, bar.top + 2).r > 150;
    return red;
  };
  // A word owned by nobody at the foe's feet, raised until it stands across the bar.
  sfx_record& word = sfx_table[0];
  init_sfx(word);
  make_sfx(word, 1001, -1, 64 * 256 + 96, 64 * 256 + 96, 0, "Poisoned resisted.", 0, 1);
  word.body.layer = c.body.layer;
  bool across = false;
  for (int16_t rise = -40; rise <= 60 && !across; ++rise) {
    word.rise = rise;
    place_sfx(word);
    across = rects_overlap(floating_text_rect(word), bar);
  }
  ASSERT_TRUE(across) << "no rise puts the word across the bar; the word at " << floating_text_rect(word).top
                      << ", the bar at " << bar.top << ", layer " << word.body.layer;
  const struct {
    int16_t mode;
    bool word_shown, bar_drawn;
  } cases[] = {{creature_draw_bar_on_top, false, true},
               {creature_draw_bar_on_top, true, false},
               {creature_draw_bar, true, true}};
  for (const auto& k : cases) {
    word.type = k.word_shown ? 1001 : -1;
    canvas.clear();
    draw_creature(9, k.mode);
    EXPECT_EQ(red_in_bar() > 0, k.bar_drawn) << "mode " << k.mode << (k.word_shown ? " over a word" : "");
  }
  init_sfx(word);
  game_mode = game_mode_title;
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, CreaturePictures, ::testing::ValuesIn(test_support::both_renderers),
                         test_support::renderer_test_name);

// Builds the scene on the canvas's window and draws it: every demo creature walking, striking
// and dying, two missiles in flight, an effect, a destination ring, stains, attached glows, a
// floating number and a burst of particles.
void draw_scene(map_canvas& canvas) {
  test_support::roll_source_guard rolls;
  seed_rolls(11);
  canvas.centre_on_tile(64, 64);
  canvas.explore_all(true);
  game_mode = game_mode_combat;
  frames_last_second = 60;
  loop_now = 40000;
  int16_t slot = 0;
  for (int column = 0; column < 12; ++column)
    for (int row = 0; row < 3; ++row) {
      creature_record& c = place_creature(slot, demo_types[column], scene_spot(column, row));
      if (row == 0) {
        start_anim(c.anim, loop_now, 1, 8, 1, 0, 100);
        c.anim.frame = 3;
        c.facing = 2;
      } else if (row == 1) {
        // The striking pose: the two-sided casting sheets where the template has them.
        const int16_t sheet = get_template_frame_count(get_char_template(c), 3) > 0 ? 3 : 1;
        start_anim(c.anim, loop_now, 4, 6, sheet, 0, 100);
        c.anim.frame = 2;
        c.facing = 6;
        c.health = c.max_health / 3;
      } else {
        start_anim(c.anim, loop_now, 5, 7, 5, 0, 100);
        c.anim.frame = 4;
        c.facing = 4;
        c.health = 0;
      }
      slot = static_cast<int16_t>(slot == 7 ? 8 : slot + 1);
    }
  active_combatant = 3;
  // Glows circling the first attacker, one behind it and one in front.
  set_attached_effect(creatures[1].effects[0], 1003, 270, 30, 0, 0, 100, 10, 0, 0, 0, 0);
  set_attached_effect(creatures[1].effects[1], 1012, 90, 20, 0, 0, 100, 10, 0, 0, 0, 0);
  set_attached_effect(creatures[4].effects[0], 2001, 0, 0, 0, 0, 100, 10, 0, 0, 0, 0);
  // An arrow and a firebolt in flight across the middle row.
  launch_missile(missile_table[0], 0, scene_spot(9, 1).x, scene_spot(9, 1).y, &creatures[1].body, -1, 0, 0);
  launch_missile(missile_table[1], 1, scene_spot(8, 1).x, scene_spot(8, 1).y, &creatures[4].body, -1, 0, 0);
  for (int t = 0; t < 6; ++t) {
    move_missile(missile_table[0]);
    move_missile(missile_table[1]);
  }
  // A flame between the rows, a ring where a walker goes and a stain under a fallen one.
  const point flame_at = scene_spot(6, 1);
  make_sfx(sfx_table[0], 2, -1, flame_at.x + 200, flame_at.y - 200, 3, "", 0, 0);
  place_ground_marker(0, scene_spot(0, 0).x + 300, scene_spot(0, 0).y - 300, 2, 30);
  place_ground_marker(2, scene_spot(0, 2).x, scene_spot(0, 2).y, 13, 0);
  place_ground_marker(14, scene_spot(4, 2).x, scene_spot(4, 2).y, 10, 0);
  run_number_on_char(13, 12, 1);
  clear_particles();
  spawn_particles_at(1100, 120, 0, 1007, 25, 40, 60, 0, 16, 8);
  spawn_particles_at(180, 640, 0, 5, 15, 0, 60, 0, 16, 1);
  for (int n = 0; n < 6; ++n) update_particles();

  canvas.clear();
  short_rect all = game_area_rect;
  fill_rect(all, 6, 7, 5, 1.0f);
  build_draw_list();
  draw_sorted_list();
  draw_offscreen_arrows();
  draw_particles();
  game_mode = game_mode_title;
  active_combatant = -1;
}

TEST(CreatureScene, EveryDemoCreatureWalkingStrikingAndDyingLooksAlikeOnBothBackEnds) {
  constexpr int width = 1280, height = 720;
  std::vector<uint8_t> shots[2];
  short_rect nimbus_box{};
  for (int k = 0; k < 2; ++k) {
    const int kind = test_support::both_renderers[k];
    map_canvas canvas(width, height, kind);
    ASSERT_TRUE(canvas.ready()) << canvas.error();
    ASSERT_TRUE(canvas.use_demo_data());
    draw_scene(canvas);
    shots[k] = canvas.read_all();
    nimbus_box = missile_table[1].body.screen_box;
    const std::string name =
        std::string(DRUVEL_BINARY_DIR) + "/creature_scene_" + (kind == kit::renderer_opengl ? "opengl" : "2d") + ".png";
    EXPECT_TRUE(canvas.save_png(name));
    // Something of every creature was drawn around its spot.
    const std::vector<uint8_t>& shot = shots[k];
    for (int16_t n = 0; n < 36; ++n) {
      const point c = rect_center(creatures[n].body.screen_box);
      int inked = 0;
      for (int y = std::max(0, c.y - 20); y < std::min(height, c.y + 20); ++y)
        for (int x = std::max(0, c.x - 12); x < std::min(width, c.x + 12); ++x) {
          const size_t i = (static_cast<size_t>(y) * width + x) * 4;
          inked += shot[i] + shot[i + 1] + shot[i + 2] > 40;
        }
      EXPECT_GT(inked, 20) << "creature " << n << " on " << test_support::renderer_name(kind);
    }
    int drawn = 0;
    for (size_t i = 0; i < shots[k].size(); i += 4) drawn += shots[k][i] + shots[k][i + 1] + shots[k][i + 2] > 60;
    EXPECT_GT(drawn, width * height / 20) << test_support::renderer_name(kind);
  }
  ASSERT_EQ(shots[0].size(), shots[1].size());
  // The firebolt's glow is a light pool brightened to twice its colour at alpha 0.45: where a
  // brightened colour passes full intensity on a translucent blit the 2D back end's two passes
  // clamp differently from one multiplied pass (a difference the back ends are allowed), so
  // its square is left out of the comparison.
  short_rect glow;
  set_rect(glow, 0, 0, 159, 159);
  center_rect_in(glow, nimbus_box);
  const int mismatches = test_support::write_mismatch_picture(
      std::string(DRUVEL_BINARY_DIR) + "/creature_scene_diff.png", shots[0], shots[1], width, height, 8, &glow);
  EXPECT_LT(mismatches, width * height / 1000) << "pixels off by more than 8 with no close neighbour";
}

}  // namespace

namespace {

// The bursts that start a fight: two of ten glows (kind 1003) spinning out of the 60 x 60
// Combat/Peace button, as combat starts them, drawn over a flat button face after `steps`
// interface steps. Answers the share of the button's pixels the glows cover.
double covered_share_of_burst(map_canvas& canvas, int steps, const std::string& png) {
  const short_rect button = sized(200, 100, 60, 60);
  srand(7);
  clear_particles();
  for (int16_t spin : {int16_t{-60}, int16_t{60}}) spawn_particles_in_rect(button, 1003, 5, spin, 45, 0, 10, 9);
  for (int n = 0; n < steps; ++n) update_particles();
  canvas.clear();
  fill_rect(button, 12, 12, 12, 1.0f);
  const std::vector<uint8_t> face = canvas.read_all();
  draw_particles();
  clear_particles();
  if (!png.empty()) canvas.save_png(png);
  const std::vector<uint8_t> shot = canvas.read_all();
  int covered = 0;
  for (int y = button.top; y < button.bottom; ++y)
    for (int x = button.left; x < button.right; ++x) {
      const size_t i = (static_cast<size_t>(y) * 480 + x) * 4;
      covered +=
          std::abs(shot[i] - face[i]) + std::abs(shot[i + 1] - face[i + 1]) + std::abs(shot[i + 2] - face[i + 2]) > 40;
    }
  return static_cast<double>(covered) / (60 * 60);
}

}  // namespace

// The glows that burst over the Combat/Peace button (and Record, and the inventory's slots) are
// sparks with the key colour between their rays: the button shows through them all the way.
TEST(ParticleBursts, TheCombatButtonShowsThroughTheGlowsThatStartAFight) {
  for (const int kind : test_support::both_renderers) {
    map_canvas canvas(480, 320, kind);
    ASSERT_TRUE(canvas.ready()) << canvas.error();
    ASSERT_TRUE(canvas.use_demo_data());
    for (int steps : {1, 10, 30}) {
      const std::string png = std::string(DRUVEL_BINARY_DIR) + "/test_pictures/combat_button_burst_" +
                              test_support::renderer_name(kind) + "_" + std::to_string(steps) + ".png";
      EXPECT_LT(covered_share_of_burst(canvas, steps, png), 0.5)
          << steps << " steps, " << test_support::renderer_name(kind);
    }
  }
}

namespace {

// A worded button's face kept clear of sparks shows none, however a burst lands on it; the
// frame after the list is emptied shows them again.
TEST(ParticleBursts, AFaceKeptClearShowsNoSparkOfABurstOverIt) {
  map_canvas canvas(480, 320);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  const short_rect face = sized(200, 100, 60, 60);
  auto changed_pixels = [&] {
    canvas.clear();
    const std::vector<uint8_t> before = canvas.read_all();
    draw_particles();
    const std::vector<uint8_t> after = canvas.read_all();
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    return changed;
  };
  srand(7);
  clear_particles();
  spawn_particles_in_rect(face, 1003, 5, 60, 45, 0, 10, 9);
  update_particles();
  keep_particles_off(face);
  EXPECT_EQ(changed_pixels(), 0) << "a spark shows over the face";
  clear_particle_keep_offs();
  EXPECT_GT(changed_pixels(), 0) << "the burst is gone altogether";
  clear_particles();
}

// A spinning, fading spark kept off a face is not drawn, and leaves the draw state as it found
// it: its turn once reached the next frame's first pictures (the title's frame turned by a
// hovered button's burst, its kept picture drawn afresh at every step).
TEST(ParticleBursts, ASparkKeptOffAFaceLeavesNoTurnOrFadeBehind) {
  map_canvas canvas(480, 320);
  ASSERT_TRUE(canvas.ready()) << canvas.error();
  ASSERT_TRUE(canvas.use_demo_data());
  const short_rect face = sized(200, 100, 60, 60);
  srand(7);
  clear_particles();
  spawn_particles_in_rect(face, 1003, 0, 0, 32, 0, 5, 11);  // spin, grow and fade out
  for (int step = 0; step < 20; ++step) update_particles();
  keep_particles_off(face);
  reset_draw_state();
  draw_particles();
  EXPECT_EQ(draw_rotation, 0.0f);
  EXPECT_EQ(draw_alpha, 1.0f);
  clear_particles();
}

}  // namespace
