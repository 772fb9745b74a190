// Surface sampling: normals, texture coordinates and factors of each kind.
#include "tracer/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tracer/angles.h"
#include "tracer/scene_builder.h"

namespace tracer {
namespace {

using tracer_test::Opaque;

class SurfaceTest : public ::testing::Test {
 protected:
  // A texture whose red plane is 8 * u-index, so red is the u texel index,
  // and whose green plane is 4 * v-index, so green is the v texel index.
  int AddIndexTexture() {
    auto texels = std::make_unique<scene::TextureTexels>();
    for (int a = 0; a < 64; ++a) {
      for (int b = 0; b < 64; ++b) {
        (*texels)[b + 64 * a] = static_cast<std::int16_t>(8 * a);
        (*texels)[4096 + b + 64 * a] = static_cast<std::int16_t>(4 * b);
      }
    }
    return world_.builder.Texture(*texels);
  }
  scene::SurfaceProps Textured() {
    scene::SurfaceProps s = Opaque();
    s.textureSlot = static_cast<std::int16_t>(AddIndexTexture());
    return s;
  }
  SurfaceSample Sample(HitKind kind, int face, Vec3& point, Vec3 direction = {0, 0, 1}) {
    Hit hit;
    hit.kind = kind;
    hit.index = 1;
    hit.face = static_cast<std::int16_t>(face);
    SurfaceSample sample;
    SampleSurface(world_.Inputs(), hit, point, direction, sample);
    return sample;
  }

  tracer_test::TraceWorld world_;
};

TEST_F(SurfaceTest, SphereCoordinatesAreTheNormalsAngles) {
  world_.builder.Sphere({1, 2, 3}, 2, Textured());
  struct Case {
    Vec3 point;
    float u, v;
  };
  const Case cases[] = {{{1, 4, 3}, 191, 63}, {{1, 2, 5}, 0, 0}, {{1, 0, 3}, 191, 191}};
  for (const Case& c : cases) {
    Vec3 p = c.point;
    const SurfaceSample s = Sample(HitKind::kSphere, 0, p);
    EXPECT_EQ(s.u, c.u) << c.point.y << "," << c.point.z;
    EXPECT_EQ(s.v, c.v) << c.point.y << "," << c.point.z;
  }
  Vec3 p{1, 2, 5};
  EXPECT_EQ(Sample(HitKind::kSphere, 0, p).normal, (Vec3{0, 0, 1}));
}

TEST_F(SurfaceTest, FactorsComeFromTheObject) {
  scene::SurfaceProps s = Opaque(3, 4, 5);
  s.opacity = 0.25f;
  s.reflectivity = 0.5f;
  s.specularExponent = 8;
  s.specularStrength = 0.75f;
  world_.builder.Plane({0, 2, 0}, 0, s);
  Vec3 p{1, 0, 1};
  const SurfaceSample sample = Sample(HitKind::kPlane, 0, p);
  EXPECT_EQ(sample.normal, (Vec3{0, 2, 0}));  // as stored, not normalised
  EXPECT_EQ(sample.baseColor, (std::array<std::int16_t, 3>{3, 4, 5}));
  EXPECT_EQ(sample.transmission, 0.75f);
  EXPECT_EQ(sample.reflectivity, 0.5f);
  EXPECT_EQ(sample.specularExponent, 8);
  EXPECT_EQ(sample.specularStrength, 0.75f);
}

TEST_F(SurfaceTest, PlanesAndTrianglesAreTexturedInWorldXAndZ) {
  const scene::SurfaceProps s = Textured();
  world_.builder.Plane({0, 0, -1}, -5, s);  // a wall facing -z: striped in x
  world_.builder.Triangle({0, 0, 5}, {10, 0, 5}, {0, 10, 5}, s);
  for (const HitKind kind : {HitKind::kPlane, HitKind::kTriangle}) {
    Vec3 p{70, 3, 5};  // x 70 wraps to texel 6, z to texel 5
    const SurfaceSample sample = Sample(kind, 0, p);
    EXPECT_EQ(sample.u, 70);
    EXPECT_EQ(sample.v, 5);
    EXPECT_EQ(sample.baseColor[0], 6);
    EXPECT_EQ(sample.baseColor[1], 5);
  }
}

TEST_F(SurfaceTest, TrianglesAreBumpTiltedWithoutATexture) {
  scene::SurfaceProps s = Opaque();
  s.bumpity = 1;
  world_.builder.Triangle({0, 0, 0}, {4, 0, 0}, {0, 0, 4}, s);  // a floor facing up
  Vec3 p{1, 0, 1};
  const SurfaceSample sample = Sample(HitKind::kTriangle, 0, p, {0, -1, 0});
  // The flat bump map only snaps the normal to the angle grid.
  EXPECT_EQ(sample.normal, AnglesToDirection(world_.tables, 191, 63));
}

TEST_F(SurfaceTest, BoxNormalsFaceTheRayAndPointsMoveOntoTheFace) {
  world_.builder.Box({-1, -2, -3}, {1, 2, 3});
  struct Case {
    int face;
    Vec3 point, direction, normal, onFace;
  };
  const Case cases[] = {
      {1, {-0.999f, 0.5f, 0.5f}, {1, 0, 0}, {-1, 0, 0}, {-1, 0.5f, 0.5f}},
      {2, {1.001f, 0.5f, 0.5f}, {-1, 0, 0}, {1, 0, 0}, {1, 0.5f, 0.5f}},
      {4, {0.5f, 1.999f, 0.5f}, {0, -1, 0}, {0, 1, 0}, {0.5f, 2, 0.5f}},
      // From inside the box the normal points into it.
      {6, {0, 0, 2.999f}, {0, 0, 1}, {0, 0, -1}, {0, 0, 3}},
      {3, {0, -2.001f, 0}, {0, -1, 0}, {0, 1, 0}, {0, -2, 0}},
  };
  for (const Case& c : cases) {
    Vec3 p = c.point;
    const SurfaceSample s = Sample(HitKind::kBox, c.face, p, c.direction);
    EXPECT_EQ(s.normal, c.normal) << "face " << c.face;
    EXPECT_EQ(p, c.onFace) << "face " << c.face;
    // Neither a texture nor a bump: u and v are not worked out.
    EXPECT_EQ(s.u, 0) << "face " << c.face;
    EXPECT_EQ(s.v, 0) << "face " << c.face;
  }
}

TEST_F(SurfaceTest, BoxTexturesRunZeroTo252AcrossAFace) {
  world_.builder.Box({0, 0, 0}, {2, 4, 8}, Textured());
  struct Case {
    int face;
    Vec3 point;
    float u, v;
  };
  const Case cases[] = {
      {1, {0, 1, 2}, 63, 63},
      {2, {2, 2, 4}, 126, 126},
      {3, {0.5f, 0, 6}, 63, 189},
      {6, {1, 3, 8}, 126, 189},
  };
  for (const Case& c : cases) {
    Vec3 p = c.point;
    const SurfaceSample s = Sample(HitKind::kBox, c.face, p, {1, 1, 1});
    EXPECT_EQ(s.u, c.u) << "face " << c.face;
    EXPECT_EQ(s.v, c.v) << "face " << c.face;
    EXPECT_EQ(s.baseColor[0], static_cast<int>(c.u) & 63) << "face " << c.face;
  }
}

TEST_F(SurfaceTest, CylinderNormalsAndCoordinates) {
  world_.builder.Cylinder({1, 0, 1}, 2, 4, Textured());
  struct Case {
    int face;
    Vec3 point, normal;
    float u, v;
  };
  const Case cases[] = {
      {1, {1.5f, 0, 1}, {0, -1, 0}, 191, 0},
      {2, {1.5f, 4, 1}, {0, 1, 0}, 191, 64},  // v-index 0 again
      {3, {1, 1, 3}, {0, 0, 1}, 0, 16},       // the side facing +z
      {3, {-1, 2, 1}, {-1, 0, 0}, 63, 32},    // the side facing -x
  };
  for (const Case& c : cases) {
    Vec3 p = c.point;
    const SurfaceSample s = Sample(HitKind::kCylinder, c.face, p);
    EXPECT_EQ(s.normal, c.normal) << "face " << c.face << " u " << c.u;
    EXPECT_EQ(s.u, c.u) << "face " << c.face << " u " << c.u;
    EXPECT_EQ(s.v, c.v) << "face " << c.face << " u " << c.u;
  }
}

TEST_F(SurfaceTest, ConeNormals) {
  world_.builder.Cone({0, 0, 0}, 2, 2);
  Vec3 base{0.5f, 0, 0};
  EXPECT_EQ(Sample(HitKind::kCone, 1, base).normal, (Vec3{0, -1, 0}));
  // 45 degrees steep: the side normal at (1, 1, 0) is (1, 1, 0) / sqrt 2.
  Vec3 side{1, 1, 0};
  const Vec3 n = Sample(HitKind::kCone, 2, side).normal;
  EXPECT_FLOAT_EQ(n.x, std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(n.y, std::sqrt(0.5f));
  EXPECT_EQ(n.z, 0);
  // On the axis the slope has no horizontal part: the normal points up.
  Vec3 apex{0, 2, 0};
  EXPECT_EQ(Sample(HitKind::kCone, 2, apex).normal, (Vec3{0, 1, 0}));
}

TEST_F(SurfaceTest, DegenerateHeightsGiveFiniteCoordinates) {
  const scene::SurfaceProps s = Textured();
  world_.builder.Cylinder({0, 0, 0}, 2, 0, s);
  world_.builder.Cone({0, 0, 0}, 2, 0, s);
  for (const HitKind kind : {HitKind::kCylinder, HitKind::kCone}) {
    Vec3 p{0.5f, 0, 0};
    const SurfaceSample sample = Sample(kind, 1, p, {0, 1, 0});
    EXPECT_EQ(sample.u, 191);
    EXPECT_EQ(sample.v, 0);
  }
}

}  // namespace
}  // namespace tracer
