// The bucketed "anyone near?" search gives the answer of measuring every creature, wherever the
// creatures stand: spread over a zone, heaped in one bucket, off the map on either side, on the
// other layer or in empty slots.
#include "world/nearby_creatures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/geometry.h"
#include "world/party_record.h"

namespace {

bool measured_within(int32_t x, int32_t y, int32_t units) {
  for (const creature_record& c : creatures)
    if (char_on_current_layer(c) && dist_approx(x, y, c.body.position.x, c.body.position.y) <= units) return true;
  return false;
}

enum class spread { zone, one_bucket, far_off, bucket_edges };

int32_t place(std::mt19937& rng, spread s) {
  switch (s) {
    case spread::zone: return std::uniform_int_distribution<int32_t>(-600, 33400)(rng);
    case spread::one_bucket: return std::uniform_int_distribution<int32_t>(4100, 6100)(rng);
    case spread::far_off: {
      const int32_t pick[] = {INT32_MIN, -2000000000, -70000, 70000, 2000000000, INT32_MAX};
      return pick[rng() % 6];
    }
    case spread::bucket_edges: return static_cast<int32_t>(rng() % 17) * 2048 + static_cast<int32_t>(rng() % 5) - 2;
  }
  return 0;
}

TEST(NearbyCreatures, AnswersAsMeasuringEveryCreatureDoes) {
  const int counts[] = {0, 1, 12, 230};
  const spread spreads[] = {spread::zone, spread::one_bucket, spread::far_off, spread::bucket_edges};
  const int32_t radii[] = {0, 63, 256, 257, 1024, 3000, 8192, 40000};
  std::mt19937 rng(20261215);
  nearby_creatures n;
  for (int count : counts)
    for (spread s : spreads) {
      test_support::reset_world();
      party.current_layer = 0;
      for (int16_t i = 0; i < count; ++i) {
        creature_record& c = test_support::make_creature(i);
        c.body.position = {place(rng, s), place(rng, s)};
        if (rng() % 7 == 0) c.body.layer = 1;  // on the other layer: never counted
      }
      gather_nearby_creatures(n);
      int agreed_yes = 0;
      for (int q = 0; q < 400; ++q) {
        // Queries near the creatures themselves as well as anywhere, so both answers occur.
        int32_t x = place(rng, s == spread::far_off ? spread::zone : s);
        int32_t y = place(rng, s == spread::far_off ? spread::zone : s);
        if (count > 0 && q % 2 == 0) {
          const creature_record& c = creatures[rng() % count];
          // Off the map the creature's own spot: a step aside could pass the 32-bit range.
          const bool aside = s != spread::far_off;
          x = c.body.position.x + (aside ? static_cast<int32_t>(rng() % 2049) - 1024 : 0);
          y = c.body.position.y + (aside ? static_cast<int32_t>(rng() % 2049) - 1024 : 0);
        }
        for (int32_t r : radii) {
          const bool want = measured_within(x, y, r);
          ASSERT_EQ(any_nearby_creature_within(n, x, y, r), want)
              << count << " creatures, spread " << static_cast<int>(s) << ", query (" << x << ", " << y << ") within "
              << r;
          agreed_yes += want;
        }
      }
      if (count >= 12 && s != spread::far_off) {
        EXPECT_GT(agreed_yes, 0) << "the search was never asked a yes";
      }
    }
}

TEST(NearbyCreatures, ASnapshotKeepsThePositionsItWasTakenWith) {
  test_support::reset_world();
  creature_record& c = test_support::make_creature(3);
  c.body.position = {5000, 5000};
  nearby_creatures n;
  gather_nearby_creatures(n);
  c.body.position = {20000, 20000};
  EXPECT_TRUE(any_nearby_creature_within(n, 5000, 5100, 256));
  EXPECT_FALSE(any_nearby_creature_within(n, 20000, 20000, 256));
  gather_nearby_creatures(n);
  EXPECT_TRUE(any_nearby_creature_within(n, 20000, 20000, 256));
}

}  // namespace
