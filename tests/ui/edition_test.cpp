#include <gtest/gtest.h>

#include "world/edition.h"

// The shared tests link the main edition: its window draws through OpenGL and its sprites
// may carry colour variants.
TEST(MainEdition, DrawsThroughOpenGLWithColourVariants) {
  EXPECT_EQ(edition_renderer_kind(), 2);
  EXPECT_TRUE(edition_sprite_colour_variants());
}

TEST(MainEdition, ReadsSaveThumbnailsFromTheFrame) { EXPECT_TRUE(edition_save_thumbnails()); }

// The main edition shows no notice on the title, draws its art at any size, and in the winning
// ending follows 148 with 150 when SDF(100,23) is 1, 149 when it is 2, and nothing otherwise.
TEST(MainEdition, TitleAndEndingKeepTheirOwnRules) {
  EXPECT_EQ(edition_title_notice(), nullptr);
  EXPECT_FALSE(edition_title_art_cut_to_4());
  EXPECT_TRUE(edition_shows_save_preview());
  EXPECT_EQ(edition_ending_slide_after_148(0), -1);
  EXPECT_EQ(edition_ending_slide_after_148(1), 150);
  EXPECT_EQ(edition_ending_slide_after_148(2), 149);
}
