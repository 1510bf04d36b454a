/*
 * Checks that edition_renderer_kind returns 2 for the main edition.
 */
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "ui/edition.h"

TEST(Edition, MainEditionDrawsThroughOpenGL) {
  EXPECT_EQ(edition_renderer_kind(), 2);
}
