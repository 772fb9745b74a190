// The culled searches keep the full search's order: of two objects hit at
// exactly one distance the earlier kind, then the lower index, wins with the
// camera buffer too; and the shadow scan multiplies the crossings in the
// full scan's order with the light buffer too, so a product that rounds
// differently in another order comes out the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tracer/camera_buffer.h"
#include "tracer/intersect.h"
#include "tracer/light_buffer.h"
#include "tracer/packet_hit.h"
#include "tracer/scene_builder.h"
#include "tracer/shadow_factors.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

using tracer_test::SceneBuilder;
using tracer_test::WithOpacity;

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// A room of exact ties: a wall plane with a triangle lying in it and a box
// face flush with it, a box whose top is flush with a cylinder's top, a dome
// (a sphere centred in the floor) whose rim lies in the floor, a cylinder
// hung overhead with a cone standing on its bottom disc, and twin spheres,
// boxes and cylinders. Heavy enough for the camera buffer as the renderers
// build it. `filler` objects of each twinned kind, far below the floor, stand
// between each pair of twins: with 64 the twins' bits lie in different words
// of the buffer's cells, and the twin spheres in different groups of four.
struct TiedRoom {
  scene::Scene scene;
  int twinSphere, dome, twinBox, twinCylinder;  // the indices that depend on the filler

  explicit TiedRoom(int filler) {
    SceneBuilder b;
    const auto fill = [&](auto add) {
      for (int k = 0; k < filler; ++k) add(Vec3{static_cast<float>(k % 8), -500, 0});
    };
    b.Plane({0, 0, -1}, -10);                            // plane 1: the wall z = 10
    b.Plane({0, 1, 0}, -2);                              // plane 2: the floor y = -2
    b.Triangle({-3, -1, 10}, {0, -1, 10}, {-3, 2, 10});  // triangle 1, in the wall
    b.Box({1, -1, 10}, {3, 1, 12});                      // box 1: its face 5 in the wall
    b.Cylinder({-4, -2, 5}, 1.5f, 2);                    // cylinder 1: top at y = 0
    b.Box({-4.5f, -1, 4.5f}, {-3.5f, 0, 5.5f});          // box 2: its top in that disc
    b.Box({4, -2, 4}, {6, 0, 6});                        // box 3 and its twin
    fill([&](Vec3 p) { b.Box(p, p + Vec3{1, 1, 1}); });
    twinBox = b.Box({4, -2, 4}, {6, 0, 6});
    b.Cylinder({-1, -2, 1}, 0.5f, 1.5f);  // cylinder 2 and its twin
    fill([&](Vec3 p) { b.Cylinder(p, 0.5f, 1); });
    twinCylinder = b.Cylinder({-1, -2, 1}, 0.5f, 1.5f);
    b.Sphere({6, 4, 8}, 0.75f);  // sphere 1 and its twin
    fill([&](Vec3 p) { b.Sphere(p, 0.5f); });
    twinSphere = b.Sphere({6, 4, 8}, 0.75f);
    dome = b.Sphere(kDomeCentre, kDomeRadius);
    b.Cylinder({0, 10, 4}, 1.5f, 1);  // overhead: its bottom disc at y = 10
    b.Cone({0, 10, 4}, 1, 2);         // cone 1: its base in that disc
    scene = b.scene();
  }

  static constexpr Vec3 kDomeCentre{-6, -2, 1.5f};
  static constexpr float kDomeRadius = 1;
};

// The scene with one object moved far out of the way, every index kept, so
// the search finds what lay tied behind it.
void MoveAway(scene::Scene& s, HitKind kind, int index) {
  const auto i = static_cast<std::size_t>(index);
  const Vec3 far{0, 1000, 0};
  switch (kind) {
    case HitKind::kSphere:
      s.spheres[i].position = s.spheres[i].position + far;
      break;
    case HitKind::kPlane:
      s.planes[i].d = 30000;
      break;
    case HitKind::kTriangle:
      s.triangles[i].p1 = s.triangles[i].p1 + far;
      s.triangles[i].p2 = s.triangles[i].p2 + far;
      s.triangles[i].p3 = s.triangles[i].p3 + far;
      s.triangles[i].d = DotVec3(s.triangles[i].normal, s.triangles[i].p1);
      break;
    case HitKind::kBox:
      s.boxes[i].p1 = s.boxes[i].p1 + far;
      s.boxes[i].p2 = s.boxes[i].p2 + far;
      break;
    case HitKind::kCylinder:
      s.cylinders[i].position = s.cylinders[i].position + far;
      break;
    default:
      FAIL() << "no such kind in the room";
  }
}

struct Tie {
  HitKind kind;  // the winner
  int index, face;
  HitKind rivalKind;  // hit at the same distance once the winner is gone
  int rivalIndex;
};

// Whether the ray from `camera` along d ties as `tie` says: the winner hit,
// and the rival alone hit at the very same distance.
bool Ties(const scene::Scene& room, const scene::Scene& without, const Tie& tie, Vec3 camera,
          Vec3 d) {
  const Hit full = NearestHit(room, camera, d);
  const Hit rival = NearestHit(without, camera, d);
  return full.kind == tie.kind && full.index == tie.index && rival.kind == tie.rivalKind &&
         rival.index == tie.rivalIndex && Bits(rival.distance) == Bits(full.distance);
}

// A curved surface meets a flat one in an exact tie only where the two
// roundings happen to agree: points just inside and outside the dome's rim,
// a float step apart, of which those that tie (up to 8).
std::vector<Vec3> DomeRimTies(const scene::Scene& room, const scene::Scene& without, const Tie& tie,
                              Vec3 camera) {
  std::vector<Vec3> ties;
  const Vec3 c = TiedRoom::kDomeCentre;
  for (int a = 0; a < 32 && ties.size() < 8; ++a) {
    const double angle = a * (2 * M_PI / 32);
    for (int k = -64; k <= 64 && ties.size() < 8; ++k) {
      const double r = TiedRoom::kDomeRadius + k * 0x1p-24;
      const Vec3 target{static_cast<float>(c.x + r * std::cos(angle)), c.y,
                        static_cast<float>(c.z + r * std::sin(angle))};
      Vec3 d = target - camera;
      NormalizeVec3(d);
      if (Ties(room, without, tie, camera, d)) ties.push_back(target);
    }
  }
  return ties;
}

TEST(CulledNearestHit, ExactTiesGoToTheEarlierKindThenTheLowerIndex) {
  struct Case {
    std::string name;
    std::vector<Vec3> targets;  // points on both tied surfaces; none: the dome's rim
    Tie tie;
  };
  for (const int filler : {0, 64}) {
    const TiedRoom room(filler);
    const Case cases[] = {
        {"a triangle lying in a wall plane",
         {{-2, 0, 10}, {-2.5f, 1, 10}, {-1, -0.5f, 10}},
         {HitKind::kPlane, 1, 0, HitKind::kTriangle, 1}},
        {"a box face in a wall plane",
         {{2, 0, 10}, {1.5f, 0.5f, 10}, {2.75f, -0.75f, 10}},
         {HitKind::kPlane, 1, 0, HitKind::kBox, 1}},
        {"a box top flush with a cylinder top",
         {{-4, 0, 5}, {-4.25f, 0, 4.75f}, {-3.75f, 0, 5.25f}},
         {HitKind::kBox, 2, 4, HitKind::kCylinder, 1}},
        {"a dome's rim in the floor", {}, {HitKind::kSphere, room.dome, 0, HitKind::kPlane, 2}},
        {"a cone's base in a cylinder's bottom disc",
         {{0, 10, 4}, {0.5f, 10, 4.25f}, {-0.625f, 10, 3.75f}},
         {HitKind::kCylinder, room.twinCylinder + 1, 1, HitKind::kCone, 1}},
        {"two identical boxes",
         {{5, 0, 5}, {4.5f, 0, 4.25f}},
         {HitKind::kBox, 3, 4, HitKind::kBox, room.twinBox}},
        {"two identical cylinders",
         {{-1, -0.5f, 1}, {-0.875f, -0.5f, 1.125f}},
         {HitKind::kCylinder, 2, 2, HitKind::kCylinder, room.twinCylinder}},
        {"two identical spheres",
         {{6, 4, 8}, {6.25f, 4, 8}},
         {HitKind::kSphere, 1, 0, HitKind::kSphere, room.twinSphere}},
    };
    const Vec3 cameras[] = {{0, 3, -6}, {-2, 6, 0}, {3, 1.5f, -2}, {-7, 4, -3}, {5, 8, 2}};
    for (const Vec3 camera : cameras) {
      const CameraBuffer buffer(room.scene, camera);  // as the renderers build it
      ASSERT_TRUE(buffer.HasGrid());
      const auto expectSame = [](const Hit& got, const Hit& want, const std::string& row) {
        EXPECT_EQ(got.kind, want.kind) << row;
        EXPECT_EQ(got.index, want.index) << row;
        EXPECT_EQ(got.face, want.face) << row;
        EXPECT_EQ(Bits(got.distance), Bits(want.distance)) << row;
      };
      // Every tie of this camera, for the packets below.
      std::vector<Vec3> directions;
      std::vector<Hit> winners;
      std::vector<std::string> rows;
      for (const Case& c : cases) {
        scene::Scene without = room.scene;
        MoveAway(without, c.tie.kind, c.tie.index);
        const auto where = [&] {
          return c.name + " (filler " + std::to_string(filler) + ") camera (" +
                 std::to_string(camera.x) + ", " + std::to_string(camera.y) + ", " +
                 std::to_string(camera.z) + ")";
        };
        const std::vector<Vec3> targets =
            c.targets.empty() ? DomeRimTies(room.scene, without, c.tie, camera) : c.targets;
        ASSERT_FALSE(targets.empty()) << where() << ": no tie found on the rim";
        for (const Vec3 target : targets) {
          Vec3 d = target - camera;
          NormalizeVec3(d);
          const auto row = [&] {
            return where() + " target (" + std::to_string(target.x) + ", " +
                   std::to_string(target.y) + ", " + std::to_string(target.z) + ")";
          };
          // The tie is exact: the rival alone is hit at the winner's distance.
          const Hit full = NearestHit(room.scene, camera, d);
          ASSERT_TRUE(Ties(room.scene, without, c.tie, camera, d))
              << row() << ": the full search finds kind " << static_cast<int>(full.kind)
              << " index " << full.index;
          EXPECT_EQ(full.face, c.tie.face) << row();
          // The ray is answered from its cell, and gives the same hit.
          EXPECT_NE(buffer.Cell(camera, d), nullptr) << row();
          expectSame(NearestHit(room.scene, &buffer, camera, d), full, row());
          directions.push_back(d);
          winners.push_back(full);
          rows.push_back(row());
        }
      }
      // The packets of every lane path, with the buffer and without, in
      // sizes 1 .. kMaxPacket in turn: a case's rays side by side, and rays
      // of several cases, so of several cells, in one packet.
      std::vector<LanePath> paths{LanePath::kFour};
      if (CanRunLanes(LanePath::kEight)) paths.push_back(LanePath::kEight);
      for (const LanePath path : paths) {
        for (const CameraBuffer* b : {&buffer, static_cast<const CameraBuffer*>(nullptr)}) {
          std::size_t first = 0;
          for (int size = 1; first < directions.size(); size = size % kMaxPacket + 1) {
            const int n = static_cast<int>(std::min<std::size_t>(size, directions.size() - first));
            Hit hits[kMaxPacket];
            NearestHits(room.scene, b, path, camera, &directions[first], n, hits);
            for (int i = 0; i < n; ++i) {
              const std::size_t ray = first + static_cast<std::size_t>(i);
              expectSame(hits[i], winners[ray],
                         rows[ray] + ", " + std::to_string(static_cast<int>(path)) +
                             " lanes, a packet of " + std::to_string(n) +
                             (b != nullptr ? " with the buffer" : " without it"));
            }
            first += static_cast<std::size_t>(n);
          }
        }
      }
    }
  }
}

// The shadow scan's casters, named for the expected products.
enum Caster { kSphere1, kSphere2, kPlane1, kBox1, kBox2, kCylinder1, kCone1, kCasters };
constexpr HitKind kKindOf[kCasters] = {HitKind::kSphere, HitKind::kSphere, HitKind::kPlane,
                                       HitKind::kBox,    HitKind::kBox,    HitKind::kCylinder,
                                       HitKind::kCone};
// Opacities chosen so that the product of the crossings rounds differently
// when two neighbouring kinds, or two objects of a kind, swap places.
constexpr float kOpacity[kCasters] = {0.375f, 0.7f, 0.25f, 0.1f, 0.9f, 0.3f, 0.4f};

// The factor of crossings made in the order given, as the scan multiplies.
float Product(const std::vector<Caster>& crossings) {
  float f = 1;
  for (const Caster c : crossings) f = f * (1 - kOpacity[c]);
  return f;
}

// The crossings split into runs, by object (byKind false) or by kind.
std::vector<std::vector<Caster>> Runs(const std::vector<Caster>& crossings, bool byKind) {
  std::vector<std::vector<Caster>> runs;
  for (const Caster c : crossings) {
    const bool same = !runs.empty() && (byKind ? kKindOf[runs.back().back()] == kKindOf[c]
                                               : runs.back().back() == c);
    if (!same) runs.emplace_back();
    runs.back().push_back(c);
  }
  return runs;
}

TEST(CulledShadowScan, CrossingsAreMultipliedInTheFullScansOrder) {
  // A column of casters along +y above the point, each crossed twice but
  // the plane: spheres, the plane y = 0, boxes, a cylinder's two discs and a
  // cone's base and side. Heavy enough for the light buffer as the
  // renderers build it.
  SceneBuilder b;
  b.Sphere({0, -7, 0}, 1.5f, WithOpacity(kOpacity[kSphere1]));
  b.Sphere({0, -3, 0}, 1.5f, WithOpacity(kOpacity[kSphere2]));
  b.Plane({0, 1, 0}, 0, WithOpacity(kOpacity[kPlane1]));
  b.Box({-1.5f, 2, -1.5f}, {1.5f, 3, 1.5f}, WithOpacity(kOpacity[kBox1]));
  b.Box({-1.5f, 4, -1.5f}, {1.5f, 5, 1.5f}, WithOpacity(kOpacity[kBox2]));
  b.Cylinder({0, 6, 0}, 1.5f, 1, WithOpacity(kOpacity[kCylinder1]));
  b.Cone({0, 9, 0}, 1.5f, 3, WithOpacity(kOpacity[kCone1]));
  const Vec3 point{0.25f, -10, 0.25f};
  struct Row {
    std::string name;
    Vec3 light;
    std::vector<Caster> crossings;  // in the order the scan makes them
  };
  const Row rows[] = {
      {"through every caster",
       {1.25f, 20, 0.75f},
       {kSphere1, kSphere1, kSphere2, kSphere2, kPlane1, kBox1, kBox1, kBox2, kBox2, kCylinder1,
        kCylinder1, kCone1, kCone1}},
      {"past nothing", {-20, -4, 0.25f}, {}},
      {"through the spheres and the plane",
       {0.6f, 1, 0.45f},
       {kSphere1, kSphere1, kSphere2, kSphere2, kPlane1}},
      {"up to the cone",
       {0.85f, 8, 0.55f},
       {kSphere1, kSphere1, kSphere2, kSphere2, kPlane1, kBox1, kBox1, kBox2, kBox2, kCylinder1,
        kCylinder1}},
  };
  constexpr int kRows = 4;
  for (const Row& r : rows) b.Light(r.light);
  const scene::Scene& s = b.scene();
  const LightBuffer buffer(s);
  ASSERT_TRUE(buffer.HasGrids());

  float expected[kRows];
  Vec3 lights[kRows];
  for (int l = 0; l < kRows; ++l) {
    const Row& r = rows[l];
    lights[l] = r.light;
    expected[l] = Product(r.crossings);
    // The row tells the scan's order from one with two neighbouring kinds,
    // or two neighbouring objects of a kind, swapped.
    for (const bool byKind : {false, true}) {
      const auto runs = Runs(r.crossings, byKind);
      for (std::size_t k = 0; k + 1 < runs.size(); ++k) {
        if (!byKind && kKindOf[runs[k][0]] != kKindOf[runs[k + 1][0]]) continue;
        auto swapped = runs;
        std::swap(swapped[k], swapped[k + 1]);
        std::vector<Caster> order;
        for (const auto& run : swapped) order.insert(order.end(), run.begin(), run.end());
        ASSERT_NE(Bits(Product(order)), Bits(expected[l])) << r.name << " swap " << k;
      }
    }
  }
  // Each light alone and all in one group, with the buffer and without.
  const auto check = [&](int first, int count) {
    Vec3 d[kLightGroup] = {};
    float a[kLightGroup] = {};
    for (int l = 0; l < count; ++l) {
      d[l] = lights[first + l] - point;
      a[l] = DotVec3(d[l], d[l]);
    }
    const std::uint64_t* cells[kLightGroup];
    EXPECT_TRUE(buffer.Cells(first + 1, &lights[first], Float4{d[0].x, d[1].x, d[2].x, d[3].x},
                             Float4{d[0].y, d[1].y, d[2].y, d[3].y},
                             Float4{d[0].z, d[1].z, d[2].z, d[3].z}, Float4{a[0], a[1], a[2], a[3]},
                             count, cells))
        << "lights from " << first + 1 << ", " << count << ": not answered from the cells";
    float full[kLightGroup], culled[kLightGroup];
    LightTransmissions(s, nullptr, 0, point, &lights[first], count, full);
    LightTransmissions(s, &buffer, first + 1, point, &lights[first], count, culled);
    for (int l = 0; l < count; ++l) {
      const std::string& name = rows[first + l].name;
      EXPECT_EQ(Bits(full[l]), Bits(expected[first + l]))
          << name << ": " << full[l] << " not " << expected[first + l];
      EXPECT_EQ(Bits(culled[l]), Bits(expected[first + l]))
          << name << " with the buffer (" << count << " lights): " << culled[l] << " not "
          << expected[first + l];
    }
  };
  for (int l = 0; l < kRows; ++l) check(l, 1);
  check(0, kRows);

  // The point in every lane of packets of 1 .. kMaxPacket, on every lane
  // path, with the buffer and without: each lane's factors are the full
  // scan's towards every light.
  std::vector<LanePath> paths{LanePath::kFour};
  if (CanRunLanes(LanePath::kEight)) paths.push_back(LanePath::kEight);
  Vec3 points[kMaxPacket];
  bool lit[kMaxPacket];
  for (int i = 0; i < kMaxPacket; ++i) {
    points[i] = point;
    lit[i] = true;
  }
  for (const LanePath path : paths) {
    for (const LightBuffer* with : {&buffer, static_cast<const LightBuffer*>(nullptr)}) {
      for (int count = 1; count <= kMaxPacket; ++count) {
        float factors[kMaxPacket][tracer_test::kTableLights];
        tracer_test::ShadowFactors(s, with, path, points, lit, count, factors);
        for (int i = 0; i < count; ++i) {
          for (int l = 0; l < kRows; ++l) {
            EXPECT_EQ(Bits(factors[i][l]), Bits(expected[l]))
                << rows[l].name << ": lane " << i << " of " << count << ", "
                << static_cast<int>(path) << " lanes" << (with ? " with the buffer" : "");
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tracer
