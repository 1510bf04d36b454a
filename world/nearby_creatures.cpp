#include "world/nearby_creatures.h"

#include <algorithm>
#include <iterator>

#include "world/creatures.h"
#include "world/geometry.h"

namespace {

// Positions off the zone (a creature parked far away) fall in the edge buckets, so a query box
// clamped the same way still reaches them.
int bucket_of(int32_t v) {
  return std::clamp(v / nearby_creatures::bucket_units, int32_t{0}, int32_t{nearby_creatures::side - 1});
}

}  // namespace

void gather_nearby_creatures(nearby_creatures& n) {
  std::fill(std::begin(n.head), std::end(n.head), int16_t{-1});
  n.count = 0;
  // Linked from the last slot down, so each bucket lists its creatures in slot order.
  for (int16_t i = creature_slots - 1; i >= 0; --i) {
    const creature_record& c = creatures[i];
    if (!char_on_current_layer(c)) continue;
    const int b = bucket_of(c.body.position.y) * nearby_creatures::side + bucket_of(c.body.position.x);
    n.x[i] = c.body.position.x;
    n.y[i] = c.body.position.y;
    n.next[i] = n.head[b];
    n.head[b] = i;
    ++n.count;
  }
}

bool any_nearby_creature_within(const nearby_creatures& n, int32_t x, int32_t y, int32_t units) {
  if (n.count == 0 || units < 0) return false;
  // `dist_approx` never falls below 64/65 of the larger axis distance (its table is the floor
  // of the true length, and a shifted lookup keeps at least 64 of its steps), so every creature
  // within `units` lies inside this square; the exact test below then decides.
  const int64_t reach = int64_t{units} + units / 32 + 2;
  const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const int bx0 = bucket_of(clamp32(x - reach)), bx1 = bucket_of(clamp32(x + reach));
  const int by0 = bucket_of(clamp32(y - reach)), by1 = bucket_of(clamp32(y + reach));
  for (int by = by0; by <= by1; ++by)
    for (int bx = bx0; bx <= bx1; ++bx)
      for (int16_t k = n.head[by * nearby_creatures::side + bx]; k >= 0; k = n.next[k])
        if (dist_approx(x, y, n.x[k], n.y[k]) <= units) return true;
  return false;
}
