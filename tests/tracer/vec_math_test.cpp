// Normalising, dot products and mirroring of vectors.
#include "tracer/vec_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tracer {
namespace {

// Checks NormalizeVec3, DotVec3 and ReflectVec3 against small hand-worked vectors. NormalizeVec3
// and ReflectVec3 change their argument in place, so the table tests copy each input first and can
// still print it on failure.
TEST(NormalizeVec3, DividesByTheLength) {
  struct Case {
    Vec3 in, out;
  };
  // The last input has a squared length of about 1e-20, still a normal float, so treating tiny
  // lengths as zero would fail here.
  const Case cases[] = {
      {{3, 4, 0}, {0.6f, 0.8f, 0}}, {{0, -2, 0}, {0, -1, 0}}, {{0, 0, 1e-10f}, {0, 0, 1}}};
  for (const Case& c : cases) {
    Vec3 v = c.in;
    NormalizeVec3(v);
    EXPECT_FLOAT_EQ(v.x, c.out.x) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_FLOAT_EQ(v.y, c.out.y) << c.in.x << "," << c.in.y << "," << c.in.z;
    EXPECT_FLOAT_EQ(v.z, c.out.z) << c.in.x << "," << c.in.y << "," << c.in.z;
  }
}

TEST(NormalizeVec3, LeavesAZeroVectorZero) {
  // Dividing by the zero length would give NaN, which equals nothing.
  Vec3 v{0, 0, 0};
  NormalizeVec3(v);
  EXPECT_EQ(v, (Vec3{0, 0, 0}));
}

TEST(DotVec3, SumsTheProducts) {
  // 4 - 10 + 18 = 12.
  EXPECT_EQ(DotVec3({1, 2, 3}, {4, -5, 6}), 12);
  EXPECT_EQ(DotVec3({1, 0, 0}, {0, 1, 0}), 0);
}

TEST(ReflectVec3, MirrorsAboutTheNormal) {
  struct Case {
    Vec3 v, n, out;
  };
  // Expected values follow v - 2(v·n)n: for (1, -1, 0) and n = (0, 1, 0) the dot product is -1,
  // giving (1, 1, 0).
  const Case cases[] = {
      {{0, -1, 0}, {0, 1, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}},    // lies in the surface: unchanged
      {{1, -1, 0}, {0, 1, 0}, {1, 1, 0}},   // not renormalised
      {{0, 0, 3}, {0, 0, -1}, {0, 0, -3}},  // the normal's sign does not matter
  };
  for (const Case& c : cases) {
    Vec3 v = c.v;
    ReflectVec3(v, c.n);
    EXPECT_EQ(v, c.out) << c.v.x << "," << c.v.y << "," << c.v.z;
  }
}

}  // namespace
}  // namespace tracer
