#include <gtest/gtest.h>

#include "ui/edition.h"

// The shared tests link the main edition: its window draws through OpenGL and its sprites
// may carry colour variants.
TEST(MainEdition, DrawsThroughOpenGLWithColourVariants) {
  EXPECT_EQ(edition_renderer_kind(), 2);
  EXPECT_TRUE(edition_sprite_colour_variants());
}

TEST(MainEdition, ReadsSaveThumbnailsFromTheFrame) { EXPECT_TRUE(edition_save_thumbnails()); }
