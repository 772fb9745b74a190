// NearestHit and LightTransmission on small scenes built record by record.
#include "tracer/intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tracer/scene_builder.h"

namespace tracer {
namespace {

using tracer_test::Opaque;
using tracer_test::SceneBuilder;
using tracer_test::Unit;
using tracer_test::WithOpacity;

constexpr Vec3 kOrigin{0, 0, 0};
constexpr Vec3 kAlongZ{0, 0, 1};

TEST(NearestHit, EmptySceneHitsNothing) {
  SceneBuilder b;
  const Hit hit = NearestHit(b.scene(), kOrigin, kAlongZ);
  EXPECT_EQ(hit.kind, HitKind::kNone);
  EXPECT_EQ(hit.distance, 0);
  EXPECT_EQ(hit.face, 0);
}

TEST(NearestHit, CountsDecideWhatIsSearched) {
  // A table left from an earlier build with its count now 0 is not searched,
  // and a count beyond its table reads no record outside it.
  SceneBuilder b;
  b.Sphere({0, 0, 10}, 5);
  b.scene().counts.sphereCount = 0;
  EXPECT_EQ(NearestHit(b.scene(), kOrigin, kAlongZ).kind, HitKind::kNone);
  b.scene().counts.sphereCount = 7;
  const Hit hit = NearestHit(b.scene(), kOrigin, kAlongZ);
  EXPECT_EQ(hit.kind, HitKind::kSphere);
  EXPECT_EQ(hit.index, 1);
}

TEST(NearestHit, Spheres) {
  struct Case {
    std::string name;
    Vec3 origin, direction;
    HitKind kind;
    float distance;
  };
  const Case cases[] = {
      {"head on", kOrigin, kAlongZ, HitKind::kSphere, 5},
      {"from inside: far root", {0, 0, 10}, kAlongZ, HitKind::kSphere, 5},
      {"grazing (disc = 0) misses", {5, 0, 0}, kAlongZ, HitKind::kNone, 0},
      {"leaving the surface finds nothing", {0, 0, 15}, kAlongZ, HitKind::kNone, 0},
      // The near root 1/256 lies within the bound: the far root is taken.
      {"starting 1/256 outside: far root",
       {0, 0, 5 - 1 / 256.0f},
       kAlongZ,
       HitKind::kSphere,
       10 + 1 / 256.0f},
      {"behind the ray", {0, 0, 20}, kAlongZ, HitKind::kNone, 0},
  };
  SceneBuilder b;
  b.Sphere({0, 0, 10}, 5);
  for (const Case& c : cases) {
    const Hit hit = NearestHit(b.scene(), c.origin, c.direction);
    EXPECT_EQ(hit.kind, c.kind) << c.name;
    EXPECT_EQ(hit.distance, c.distance) << c.name;
  }
}

TEST(NearestHit, PlanesAreOneSided) {
  SceneBuilder b;
  b.Plane({0, 0, -2}, -20);  // z = 10, facing -z; the normal is not unit length
  EXPECT_EQ(NearestHit(b.scene(), kOrigin, kAlongZ).distance, 10);
  EXPECT_EQ(NearestHit(b.scene(), {0, 0, 20}, {0, 0, -1}).kind, HitKind::kNone);
  EXPECT_EQ(NearestHit(b.scene(), kOrigin, {1, 0, 0}).kind, HitKind::kNone);  // parallel
}

// A triangle for each way the inside test decides: the x-y solve with its
// pivot on e1 and on e2, floors (y constant), which the x-y solve cannot
// decide with either pivot, and a wall x = 3, narrower than 0.1 in x. Each
// has its corner p1 at the local origin and edges of length 4 along its two
// local axes a (along e1) and b (along e2), and faces the ray.
struct TriangleCase {
  std::string name;
  Vec3 p1, p2, p3;
  std::function<Vec3(float, float)> start;  // ray start for local (a, b)
  Vec3 direction;
};

std::vector<TriangleCase> TriangleCases() {
  return {
      {"x-y solve, pivot e1",
       {0, 0, 5},
       {4, 0, 5},
       {0, 4, 5},
       [](float a, float b) {
         return Vec3{a, b, 0};
       },
       {0, 0, 1}},
      {"x-y solve, pivot e2",
       {0, 0, 5},
       {0, 4, 5},
       {4, 0, 5},
       [](float a, float b) {
         return Vec3{b, a, 10};
       },
       {0, 0, -1}},
      {"floor from above",
       {0, -1, 0},
       {4, -1, 0},
       {0, -1, 4},
       [](float a, float b) {
         return Vec3{a, 5, b};
       },
       {0, -1, 0}},
      {"ceiling from below",
       {0, 1, 0},
       {0, 1, 4},
       {4, 1, 0},
       [](float a, float b) {
         return Vec3{b, -5, a};
       },
       {0, 1, 0}},
      {"narrow wall",
       {3, 0, 0},
       {3, 0, 4},
       {3, 4, 0},
       [](float a, float b) {
         return Vec3{10, b, a};
       },
       {-1, 0, 0}},
  };
}

TEST(NearestHit, TriangleInsideTestAndItsEdges) {
  struct Point {
    float a, b;
    bool inside;
  };
  const Point points[] = {
      {1, 1, true},       {2, 0, true},       // on the edge p1-p2
      {0, 2, true},       {0, 0, true},       // on the edge p1-p3, on p1
      {2, 2, false},      {3, 1, false},      // on the edge p2-p3
      {1.5f, 2, true},    {-0.5f, 1, false},  // inside, outside
      {1, -0.25f, false}, {3, 3, false},
  };
  for (const TriangleCase& t : TriangleCases()) {
    SceneBuilder b;
    b.Triangle(t.p1, t.p2, t.p3);
    for (const Point& p : points) {
      const Hit hit = NearestHit(b.scene(), t.start(p.a, p.b), t.direction);
      EXPECT_EQ(hit.kind, p.inside ? HitKind::kTriangle : HitKind::kNone)
          << t.name << " a=" << p.a << " b=" << p.b;
    }
  }
}

TEST(NearestHit, TrianglesAreOneSided) {
  for (const TriangleCase& t : TriangleCases()) {
    SceneBuilder b;
    b.Triangle(t.p1, t.p3, t.p2);  // corners the other way round: facing away
    const Hit hit = NearestHit(b.scene(), t.start(1, 1), t.direction);
    EXPECT_EQ(hit.kind, HitKind::kNone) << t.name;
  }
}

TEST(NearestHit, TiesGoToTheKindSearchedFirst) {
  // Every object below is met at t = 5 by a ray from the origin along +z or,
  // for cylinders and cones (whose discs face y), along +y.
  using Add = std::function<void(SceneBuilder&)>;
  const Add sphere = [](SceneBuilder& b) { b.Sphere({0, 0, 10}, 5); };
  const Add plane = [](SceneBuilder& b) { b.Plane({0, 0, -1}, -5); };
  const Add triangle = [](SceneBuilder& b) { b.Triangle({-1, -1, 5}, {2, -1, 5}, {-1, 2, 5}); };
  const Add box = [](SceneBuilder& b) { b.Box({-1, -1, 5}, {1, 1, 6}); };
  const Add boxAbove = [](SceneBuilder& b) { b.Box({-1, 5, -1}, {1, 6, 1}); };
  const Add cylinder = [](SceneBuilder& b) { b.Cylinder({0, 5, 0}, 1, 2); };
  const Add cone = [](SceneBuilder& b) { b.Cone({0, 5, 0}, 1, 2); };
  struct Case {
    std::string name;
    std::vector<Add> objects;  // added in this order
    Vec3 direction;
    HitKind kind;
    int index;
  };
  const Case cases[] = {
      {"sphere before plane", {plane, sphere}, kAlongZ, HitKind::kSphere, 1},
      {"plane before triangle", {triangle, plane}, kAlongZ, HitKind::kPlane, 1},
      {"triangle before box", {box, triangle}, kAlongZ, HitKind::kTriangle, 1},
      {"box before cylinder", {cylinder, boxAbove}, {0, 1, 0}, HitKind::kBox, 1},
      {"cylinder before cone", {cone, cylinder}, {0, 1, 0}, HitKind::kCylinder, 1},
      {"lower index first", {sphere, sphere}, kAlongZ, HitKind::kSphere, 1},
      {"lower index first (cones)", {cone, cone}, {0, 1, 0}, HitKind::kCone, 1},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    for (const Add& add : c.objects) add(b);
    const Hit hit = NearestHit(b.scene(), kOrigin, c.direction);
    EXPECT_EQ(hit.kind, c.kind) << c.name;
    EXPECT_EQ(hit.index, c.index) << c.name;
    EXPECT_EQ(hit.distance, 5) << c.name;
  }
}

TEST(NearestHit, BoxFacesAndCornerOrder) {
  struct Case {
    std::string name;
    Vec3 p1, p2, origin, direction;
    int face;  // 0: miss
    float distance;
  };
  const Case cases[] = {
      {"front face z = p1.z", {-1, -1, 5}, {1, 1, 6}, kOrigin, kAlongZ, 5, 5},
      {"corners exchanged: z = p2.z", {1, 1, 6}, {-1, -1, 5}, kOrigin, kAlongZ, 6, 5},
      {"mixed corners", {1, -1, 6}, {-1, 1, 5}, kOrigin, kAlongZ, 6, 5},
      {"x face p2 from the far side", {-6, -1, -1}, {-5, 1, 1}, kOrigin, {-1, 0, 0}, 2, 5},
      {"y face p1 from below", {-1, 3, -1}, {1, 4, 1}, kOrigin, {0, 1, 0}, 3, 3},
      {"from inside: the far face", {-1, -1, -1}, {1, 1, 1}, kOrigin, kAlongZ, 6, 1},
      {"lower edge x = min counts", {-1, -1, 5}, {1, 1, 6}, {-1, 0, 0}, kAlongZ, 5, 5},
      {"upper edge x = max does not", {-1, -1, 5}, {1, 1, 6}, {1, 0, 0}, kAlongZ, 0, 0},
      {"upper edge y = max does not", {-1, -1, 5}, {1, 1, 6}, {0, 1, 0}, kAlongZ, 0, 0},
      {"flat box (no z extent) is hit on its z face",
       {-1, -1, 5},
       {1, 1, 5},
       kOrigin,
       kAlongZ,
       5,
       5},
      {"flat box seen edge on is missed", {-1, -1, 5}, {1, 1, 5}, {-3, 0, 5}, {1, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    b.Box(c.p1, c.p2);
    const Hit hit = NearestHit(b.scene(), c.origin, c.direction);
    EXPECT_EQ(hit.kind, c.face ? HitKind::kBox : HitKind::kNone) << c.name;
    EXPECT_EQ(hit.face, c.face) << c.name;
    EXPECT_EQ(hit.distance, c.distance) << c.name;
  }
}

TEST(NearestHit, CylinderDiscsAndSide) {
  struct Case {
    std::string name;
    Vec3 origin, direction;
    int face;
    float distance;
  };
  // Base at (0, 0, 10), radius 2, height 4.
  const Case cases[] = {
      {"top disc from above", {0, 10, 10}, {0, -1, 0}, 2, 6},
      {"bottom disc from below", {1, -3, 10}, {0, 1, 0}, 1, 3},
      {"rim of the top disc belongs to it", {2, 10, 10}, {0, -1, 0}, 2, 6},
      {"side from outside", {0, 2, 0}, kAlongZ, 3, 8},
      {"level ray from inside: far root", {0, 2, 10}, {1, 0, 0}, 3, 2},
      // Unlike a sphere's, the near root 1/256 is the one examined, and it
      // lies within the bound: the far side is not tried.
      {"starting 1/256 outside: near root only", {0, 2, 8 - 1 / 256.0f}, kAlongZ, 0, 0},
      {"above the top misses the side", {0, 4, 0}, kAlongZ, 0, 0},
      {"at the bottom height hits the side", {0, 0, 0}, kAlongZ, 3, 8},
      {"outside the discs", {3, 10, 10}, {0, -1, 0}, 0, 0},
  };
  SceneBuilder b;
  b.Cylinder({0, 0, 10}, 2, 4);
  for (const Case& c : cases) {
    const Hit hit = NearestHit(b.scene(), c.origin, c.direction);
    EXPECT_EQ(hit.kind, c.face ? HitKind::kCylinder : HitKind::kNone) << c.name;
    EXPECT_EQ(hit.face, c.face) << c.name;
    EXPECT_EQ(hit.distance, c.distance) << c.name;
  }
}

TEST(NearestHit, ConeBaseAndSide) {
  const float s = static_cast<float>(1 / std::sqrt(2.0));
  struct Case {
    std::string name;
    Vec3 origin, direction;
    int face;
    float distance;
  };
  // Base at (0, 0, 10), radius 2, height 2: the side is 45 degrees steep.
  const Case cases[] = {
      {"base from below", {0, -5, 10}, {0, 1, 0}, 1, 5},
      {"side level at height 1", {0, 1, 0}, kAlongZ, 2, 9},
      {"side from above, beside the axis", {0.5f, 5, 10}, {0, -1, 0}, 2, 3.5f},
      {"above the apex misses", {0, 3, 0}, kAlongZ, 0, 0},
      // Parallel to the slope on the -x side, from inside the cone: the
      // equation loses its square term and has the single root 1.25 * sqrt 2.
      {"parallel to the slope", {-1, 0.5f, 10}, {s, s, 0}, 2, 1.25f * std::sqrt(2.0f)},
  };
  SceneBuilder b;
  b.Cone({0, 0, 10}, 2, 2);
  for (const Case& c : cases) {
    const Hit hit = NearestHit(b.scene(), c.origin, c.direction);
    EXPECT_EQ(hit.kind, c.face ? HitKind::kCone : HitKind::kNone) << c.name;
    EXPECT_EQ(hit.face, c.face) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 1e-5) << c.name;
  }
}

TEST(NearestHit, DegenerateObjectsGiveDefinedHits) {
  SceneBuilder b;
  b.Cone({0, 0, 10}, 2, 0);      // height 0: only its base disc
  b.Cone({0, 0, 20}, 0, 0);      // no radius and no height
  b.Cylinder({0, 0, 30}, 2, 0);  // height 0: its discs coincide
  const Hit cone = NearestHit(b.scene(), {0, -5, 10}, {0, 1, 0});
  EXPECT_EQ(cone.kind, HitKind::kCone);
  EXPECT_EQ(cone.face, 1);
  EXPECT_EQ(cone.distance, 5);
  EXPECT_EQ(NearestHit(b.scene(), {0, 0, 0}, {0, 0, 1}).kind, HitKind::kNone);
  const Hit cylinder = NearestHit(b.scene(), {0, 5, 30}, {0, -1, 0});
  EXPECT_EQ(cylinder.kind, HitKind::kCylinder);
  EXPECT_EQ(cylinder.face, 1);  // the bottom disc is tested first and the top is not nearer
  EXPECT_EQ(cylinder.distance, 5);
}

TEST(LightTransmission, ShadowFactors) {
  struct Case {
    std::string name;
    std::function<void(SceneBuilder&)> add;
    Vec3 point;
    float factor;
  };
  const Vec3 outside{0, 0, -10};
  const Case cases[] = {
      {"nothing in between", [](SceneBuilder&) {}, outside, 1},
      {"opaque sphere",
       [](SceneBuilder& b) {
         b.Sphere({0, 0, 0}, 2);
       },
       outside, 0},
      {"half-opaque sphere: two crossings",
       [](SceneBuilder& b) {
         b.Sphere({0, 0, 0}, 2, WithOpacity(0.5f));
       },
       outside, 0.25f},
      {"inside a half-opaque sphere: one crossing",
       [](SceneBuilder& b) {
         b.Sphere({0, 0, 0}, 2, WithOpacity(0.5f));
       },
       {0, 0, 0},
       0.5f},
      {"two opaque spheres still end at 0",
       [](SceneBuilder& b) {
         b.Sphere({0, 0, 0}, 2);
         b.Sphere({0, 0, 5}, 1);
       },
       outside, 0},
      {"opacity above 1 gives a factor above 1 after two crossings",
       [](SceneBuilder& b) {
         b.Sphere({0, 0, 0}, 2, WithOpacity(3));
       },
       outside, 4},
      {"triangles cast no shadow",
       [](SceneBuilder& b) {
         b.Triangle({-5, -5, 0}, {5, -5, 0}, {-5, 5, 0});
       },
       outside, 1},
      {"plane from its front",
       [](SceneBuilder& b) {
         b.Plane({0, 0, 1}, 0);
       },
       outside, 0},
      {"plane from its back",
       [](SceneBuilder& b) {
         b.Plane({0, 0, -1}, 0);
       },
       outside, 0},
      {"plane through the light is not counted",
       [](SceneBuilder& b) {
         b.Plane({0, 0, 1}, 10);
       },
       outside, 1},
      {"plane within 0.01 of the point is not counted",
       [](SceneBuilder& b) {
         b.Plane({0, 0, 1}, 0);
       },
       {0, 0, -0.1f},
       1},
      {"half-opaque box: both faces",
       [](SceneBuilder& b) {
         b.Box({-1, -1, -1}, {1, 1, 1}, WithOpacity(0.5f));
       },
       outside, 0.25f},
      {"segment along the box's upper edge passes",
       [](SceneBuilder& b) {
         b.Box({-1, -1, -1}, {1, 0, 1});
       },
       outside, 1},
      {"half-opaque cylinder crossed through its side",
       [](SceneBuilder& b) {
         b.Cylinder({0, -1, 0}, 1, 2, WithOpacity(0.5f));
       },
       outside, 0.25f},
      {"half-opaque cone crossed through its side",
       [](SceneBuilder& b) {
         b.Cone({0, -1, 0}, 2, 4, WithOpacity(0.5f));
       },
       outside, 0.25f},
  };
  const Vec3 light{0, 0, 10};
  for (const Case& c : cases) {
    SceneBuilder b;
    c.add(b);
    EXPECT_FLOAT_EQ(LightTransmission(b.scene(), c.point, light), c.factor) << c.name;
  }
}

TEST(LightTransmission, VerticalSegmentsCrossDiscs) {
  // From below through a half-opaque cylinder: bottom and top discs; through
  // a half-opaque cone: base disc and side.
  const Vec3 below{0, -10, 0}, above{0, 10, 0};
  SceneBuilder cylinder;
  cylinder.Cylinder({0, -1, 0}, 1, 2, WithOpacity(0.5f));
  EXPECT_FLOAT_EQ(LightTransmission(cylinder.scene(), below, above), 0.25f);
  SceneBuilder cone;
  cone.Cone({0, -1, 0}, 1, 2, WithOpacity(0.5f));
  EXPECT_FLOAT_EQ(LightTransmission(cone.scene(), {0.2f, -10, 0}, {0.2f, 10, 0}), 0.25f);
}

TEST(LightTransmission, LightOnThePointIsUnobstructed) {
  SceneBuilder b;
  b.Sphere({0, 0, 0}, 1);
  b.Plane({0, 1, 0}, 0);
  b.Box({-1, -1, -1}, {1, 1, 1});
  b.Cylinder({0, -1, 0}, 1, 2);
  b.Cone({0, -1, 0}, 1, 2);
  b.Cone({0, -1, 0}, 1, 0);
  const Vec3 p{0, 0, 1};
  EXPECT_EQ(LightTransmission(b.scene(), p, p), 1);
}

// A face, disc or base whose plane the segment meets at t = 1 exactly (the
// light) does not count, one just short of it does; the same from either
// side, as the division is skipped only where the quotient cannot lie
// between 0 and 1.
TEST(LightTransmission, CrossingsNextToTheLight) {
  const float justShort = std::nextafter(10.0f, 0.0f);
  struct Case {
    std::string name;
    std::function<void(SceneBuilder&)> add;
    Vec3 point, light;
    float factor;
  };
  const Case cases[] = {
      {"box face on the light",
       [](SceneBuilder& b) {
         b.Box({-1, -1, 5}, {1, 1, 10}, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 0, 10},
       0.5f},
      {"box face just short of the light",
       [&](SceneBuilder& b) {
         b.Box({-1, -1, 5}, {1, 1, justShort}, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 0, 10},
       0.25f},
      {"box face on the light, towards -z",
       [](SceneBuilder& b) {
         b.Box({-1, -1, -10}, {1, 1, -5}, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 0, -10},
       0.5f},
      {"box face just short of the light, towards -z",
       [&](SceneBuilder& b) {
         b.Box({-1, -1, -justShort}, {1, 1, -5}, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 0, -10},
       0.25f},
      {"box face through the point",
       [](SceneBuilder& b) {
         b.Box({-1, -1, 0}, {1, 1, 5}, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 0, 10},
       0.5f},
      {"cylinder top disc on the light",
       [](SceneBuilder& b) {
         b.Cylinder({0, 5, 0}, 1, 5, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 10, 0},
       0.5f},
      {"cylinder top disc just short of the light",
       [&](SceneBuilder& b) {
         b.Cylinder({0, 5, 0}, 1, justShort - 5, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 10, 0},
       0.25f},
      {"cylinder bottom disc on the light, from above",
       [](SceneBuilder& b) {
         b.Cylinder({0, -10, 0}, 1, 5, WithOpacity(0.5f));
       },
       kOrigin,
       {0, -10, 0},
       0.5f},
      {"cone base on the light",
       [](SceneBuilder& b) {
         b.Cone({0, 10, 0}, 1, 2, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 10, 0},
       1},
      {"cone base just short of the light",
       [&](SceneBuilder& b) {
         b.Cone({0, justShort, 0}, 1, 2, WithOpacity(0.5f));
       },
       kOrigin,
       {0, 10, 0},
       0.5f},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    c.add(b);
    EXPECT_EQ(LightTransmission(b.scene(), c.point, c.light), c.factor) << c.name;
  }
}

// Several lights scanned together: each factor is that of its light alone,
// also when another light's scan ends early, and beyond one group of lights.
TEST(LightTransmission, LightsScannedTogether) {
  SceneBuilder b;
  b.Sphere({0, 0, 5}, 1);                            // blocks the light along +z
  b.Plane({1, 0, 0}, 20, WithOpacity(0.5f));         // x = 20
  b.Box({-1, 4, -1}, {1, 6, 1}, WithOpacity(0.5f));  // along +y: two faces
  b.Cylinder({0, -6, 0}, 1, 2, WithOpacity(0.5f));   // along -y: two discs
  b.Cone({-5, -1, 0}, 2, 4, WithOpacity(0.5f));      // along -x: the side twice
  const Vec3 lights[] = {{0, 0, 10}, {0, 10, 0}, {0, -10, 0}, {-10, 0, 0}, {30, 0, 0}, {0, 0, -10}};
  const float expected[] = {0, 0.25f, 0.25f, 0.25f, 0.5f, 1};
  constexpr int kLights = 6;
  for (int l = 0; l < kLights; ++l) {
    EXPECT_EQ(LightTransmission(b.scene(), kOrigin, lights[l]), expected[l]) << "light " << l;
  }
  // Every group size, from every first light that leaves a full group.
  for (int count = 1; count <= kLightGroup; ++count) {
    for (int first = 0; first + count <= kLights; ++first) {
      float factors[kLightGroup] = {};
      LightTransmissions(b.scene(), kOrigin, &lights[first], count, factors);
      for (int l = 0; l < count; ++l) {
        EXPECT_EQ(factors[l], expected[first + l]) << "light " << first + l << " of " << count;
      }
    }
  }
}

// Spheres are tested four at a time: the order rules must hold across and
// within those groups, and for the spheres left over after the last group.
TEST(NearestHit, ManySpheresKeepTheirIndexOrder) {
  struct Case {
    std::string name;
    std::vector<float> z;  // one sphere of radius 1 on the z axis per entry, index order
    int index;             // the sphere hit
  };
  const Case cases[] = {
      {"equal distances: the first", {10, 10, 10, 10, 10, 10, 10, 10, 10}, 1},
      {"the nearest in the second group", {20, 20, 20, 20, 20, 5, 20, 20, 20}, 6},
      {"equal nearest in two groups: the earlier", {20, 20, 5, 20, 20, 20, 5, 20, 20}, 3},
      {"the nearest left over after the groups", {20, 20, 20, 20, 20, 20, 20, 20, 4}, 9},
      {"behind the origin except the last of a group", {-9, -9, -9, 30, -9, -9, -9, -9, -9}, 4},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    for (const float z : c.z) b.Sphere({0, 0, z}, 1);
    const Hit hit = NearestHit(b.scene(), kOrigin, kAlongZ);
    EXPECT_EQ(hit.kind, HitKind::kSphere) << c.name;
    EXPECT_EQ(hit.index, c.index) << c.name;
  }
  // A miss by a grazing ray (disc = 0) and a hit side by side in one group.
  SceneBuilder b;
  b.Sphere({1, 0, 10}, 1);
  b.Sphere({0, 0, 30}, 1);
  b.Sphere({-1, 0, 5}, 1);
  b.Sphere({0, 2, 8}, 1);
  b.Sphere({0, 0, 40}, 1);
  const Hit hit = NearestHit(b.scene(), kOrigin, kAlongZ);
  EXPECT_EQ(hit.index, 2);
  EXPECT_EQ(hit.distance, 29);
}

TEST(LightTransmission, ManySpheresEachCount) {
  struct Case {
    std::string name;
    std::vector<float> opacity;  // spheres of radius 1 at z = 2, 4, 6, ... between point and light
    float factor;
  };
  const Case cases[] = {
      {"nine half-opaque: two crossings each", std::vector<float>(9, 0.5f), std::pow(0.5f, 18)},
      {"an opaque one in the second group", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 0.5f, 0.5f, 0.5f}, 0},
      {"an opaque one left over", {0, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
      {"clear ones", std::vector<float>(9, 0), 1},
  };
  for (const Case& c : cases) {
    SceneBuilder b;
    for (std::size_t i = 0; i < c.opacity.size(); ++i) {
      b.Sphere({0, 0, 2.0f * static_cast<float>(i + 1)}, 0.5f, WithOpacity(c.opacity[i]));
    }
    EXPECT_FLOAT_EQ(LightTransmission(b.scene(), kOrigin, {0, 0, 40}), c.factor) << c.name;
  }
}

}  // namespace
}  // namespace tracer
