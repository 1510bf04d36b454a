// Special effects and floating texts on the fake clock: numbers staggered and rising over their
// life, the length limit and the cut of long texts, effects running their frames and their area
// action once, the type check of run_sfx_on_who and effects left behind on another layer.
#include "render/sfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/main_loop.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/settings.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {
// Type 5 is set up below as a six-icon 96 x 96 animation stepping every 50 ms. It acts at step 3
// with effect 1, amount 10.
constexpr int16_t flame = 5;

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    current_zone_map().bounds = make_int_rect(0, 0, 127, 127);
    party.console_shown = 1;
    loop_now = clock_.now();
    creature_record& c = test_support::make_creature(2);
    c.health = c.max_health = 10;
    // Creature 2 stands at (2000, 2000). It owns the floating texts, and the flame made there
    // burns it.
    place_map_body(c.body, 2000, 2000, 64, 64, 64, 96);
    graphic_templates[7].icon_width = graphic_templates[7].icon_height = 96;
    graphic_templates[7].num_icons[0] = 6;
    sfx_type_record& t = sfx_types[flame];
    t.graphic.template_num = 7;
    t.graphic.sheet = 0;
    t.ms_per_step = 50;
    t.step_special_thing_on = 3;
    t.sfx_effect = 1;
    t.amount_of_effect = 10;
  }
  void TearDown() override { test_support::reset_world(); }

  // One record is ticked at a time on the fake clock, so nothing changes unless a test asks.
  void step(sfx_record& s, uint32_t ms) {
    clock_.advance(ms);
    loop_now = clock_.now();
    tick_sfx(s, loop_now);
  }
  // Types 1001 .. 1005 are the floating texts: colour 1 gives 1002. Returns the first text that
  // matches exactly, or null.
  static sfx_record* text_saying(const char* text) {
    for (sfx_record& s : sfx_table)
      if (s.type >= 1001 && s.type <= 1005 && std::strcmp(s.text, text) == 0) return &s;
    return nullptr;
  }
  test_support::fake_clock clock_;
};

TEST_F(SfxTest, AFloatingNumberRisesAPixelAStepAndEndsAfterTwentySteps) {
  // Number 17 in colour 1 over creature 2.
  run_number_on_char(2, 17, 1);
  sfx_record* s = text_saying("17");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, 1002) << "colour 1";
  EXPECT_EQ(s->rise, 15);
  EXPECT_EQ(s->owner, 2);
  EXPECT_EQ(creatures[2].has_sfx, 1) << "the owner is marked";
  // 31 ms is one short of the 32 ms step.
  step(*s, 31);
  EXPECT_EQ(s->count, 0) << "not yet due";
  // Each 32 ms step raises rise by one, so after n steps it is 15 + n.
  for (int n = 1; n < 20; ++n) {
    step(*s, 32);
    EXPECT_EQ(s->rise, 15 + n);
  }
  EXPECT_TRUE(record_in_use(*s));
  // The twentieth step, at 20 x 32 = 640 ms, frees the record.
  step(*s, 32);
  EXPECT_FALSE(record_in_use(*s)) << "20 steps, 640 ms";
}

TEST_F(SfxTest, ASecondNumberWaitsUntilTheFirstHasRisenALineClearOfIt) {
  // The captions' line is 14 pixels in the usual text size and 19 in the large one: the second
  // text shows once the first has risen a line and a pixel.
  for (const int16_t text_size : {int16_t{0}, int16_t{1}}) {
    clear_sfx();
    settings.words[sw_text_size] = text_size;
    // A line plus a pixel: 14 + 1 = 15 in the usual size and 19 + 1 = 20 in the large one.
    const int16_t wait = text_size ? 20 : 15;
    run_number_on_char(2, 5, 0);
    run_number_on_char(2, 6, 0);
    EXPECT_EQ(text_saying("5")->count, 0);
    EXPECT_EQ(text_saying("6")->count, -wait);
    sfx_record& second = *text_saying("6");
    // wait - 1 steps bring count from -wait to -1 with no rise. The next step reaches 0 and the
    // first rise.
    for (int n = 0; n < wait - 1; ++n) step(second, 32);
    EXPECT_EQ(second.count, -1);
    EXPECT_EQ(second.rise, 15) << "no rise while waiting";
    step(second, 32);
    EXPECT_EQ(second.count, 0);
    EXPECT_EQ(second.rise, 16) << "shown and rising";
  }
  // The setting is put back for later tests.
  settings.words[sw_text_size] = 0;
}

TEST_F(SfxTest, FloatingTextsOfFortyCharactersAreRefusedAndLongerTextsAreCut) {
  // 39 characters fit; at 40 the text is refused and logged with kind 1.
  const std::string ok(39, 'a'), too_long(40, 'b');
  run_text_on_char(2, ok.c_str(), 0);
  EXPECT_NE(text_saying(ok.c_str()), nullptr);
  run_text_on_char(2, too_long.c_str(), 0);
  EXPECT_EQ(text_saying(too_long.c_str()), nullptr);
  EXPECT_EQ(test_support::newest_log_line(), "Floating text too long.");
  EXPECT_EQ(test_support::newest_log_kind(), 1);
  // make_sfx itself takes script text of any length: it is cut to the field.
  const std::string script_text(300, 'c');
  // Record 100, type 1000 and owner 2 at the creature's place, with a 300-character script text
  // cut to 39.
  make_sfx(sfx_table[100], 1000, 2, 2000, 2000, 0, script_text.c_str(), 0, 0);
  EXPECT_EQ(std::strlen(sfx_table[100].text), 39u);
  // Not present: nothing.
  run_text_on_char(9, "Hello", 0);
  EXPECT_EQ(text_saying("Hello"), nullptr);
}

TEST_F(SfxTest, AnEffectActsOnceAtItsSpecialStepAndEndsAtItsLastFrame) {
  // A flame on the creature burns it once, at the third step, and never again.
  creatures[2].health = creatures[2].max_health = 1000;
  // Health 1000 leaves room for a burn of up to the amount of 10 without going below zero.
  sfx_record& s = sfx_table[0];
  // The flame has no owner (-1) and stands on the creature's place.
  make_sfx(s, flame, -1, 2000, 2000, 0, "", 0, 0);
  ASSERT_TRUE(sfx_is_animation(s));
  EXPECT_TRUE(sfx_actions_pending());
  int16_t burnt = 1000;
  for (int n = 1; n <= 5; ++n) {
    step(s, 50);
    if (n < 3) {
      EXPECT_EQ(creatures[2].health, 1000) << "step " << n;
    } else if (n == 3) {
      burnt = creatures[2].health;
      EXPECT_LT(burnt, 1000) << "burnt at its special step";
      EXPECT_GE(burnt, 1000 - 10);
    } else {
      EXPECT_EQ(creatures[2].health, burnt) << "only once, step " << n;
    }
    EXPECT_TRUE(record_in_use(s));
  }
  // The sixth 50 ms step runs past the six icons and frees the record; health stays where the
  // single burn left it.
  step(s, 50);
  EXPECT_FALSE(record_in_use(s)) << "freed at its sixth step";
  EXPECT_EQ(creatures[2].health, burnt);
  EXPECT_FALSE(sfx_actions_pending());
}

TEST_F(SfxTest, RunSfxOnWhoChecksTheTypeAndSpreadsItsEffects) {
  // Type 300 is refused with a kind 1 log line and no record is taken.
  run_sfx_on_who(2, 300, 1, 0);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Tried to make sfx out of range.");
  EXPECT_EQ(test_support::newest_log_kind(), 1);
  for (const sfx_record& s : sfx_table) EXPECT_FALSE(record_in_use(s));

  run_sfx_on_who(2, flame, 3, 0);
  int made = 0;
  for (const sfx_record& s : sfx_table)
    if (s.type == flame) {
      EXPECT_EQ(s.owner, 2);
      // The k-th flame starts with count -k, one step later than the one before.
      EXPECT_EQ(s.count, -made) << "each waits one step more";
      ++made;
    }
  EXPECT_EQ(made, 3);
  // All of creature 2's flames go.
  remove_who_sfx(2, flame);
  for (const sfx_record& s : sfx_table) EXPECT_FALSE(record_in_use(s));
  run_sfx_on_who(9, flame, 1, 0);  // nobody in slot 9
  for (const sfx_record& s : sfx_table) EXPECT_FALSE(record_in_use(s));
}

TEST_F(SfxTest, AnEffectMadeOnAnotherLayerIsFreedWhenDrawn) {
  sfx_record& s = sfx_table[0];
  // Made while the current layer is still 0.
  make_sfx(s, flame, -1, 3000, 3000, 0, "", 0, 0);
  party.current_layer = 1;
  draw_sfx(s);
  EXPECT_FALSE(record_in_use(s));
  // The layer is put back for later tests.
  party.current_layer = 0;
}

TEST_F(SfxTest, DisowningKeepsTheEffectsAndAFullPoolDropsNewOnes) {
  run_sfx_on_who(2, flame, 1, 0);
  // The flame survives and is no longer tied to creature 2.
  disown_sfx(2);
  EXPECT_EQ(sfx_table[0].owner, -1);
  EXPECT_TRUE(record_in_use(sfx_table[0]));
  for (sfx_record& s : sfx_table) make_sfx(s, flame, -1, 3000, 3000, 0, "", 0, 0);
  EXPECT_EQ(first_free_sfx(), nullptr);
  // With the pool full, the number is dropped without a record.
  run_number_on_char(2, 4, 0);
  EXPECT_EQ(text_saying("4"), nullptr);
  clear_sfx();
  EXPECT_NE(first_free_sfx(), nullptr);
}

}  // namespace
