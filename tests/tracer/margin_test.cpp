// Each culled kind's buffer margins, held against its own tests: rays and
// shadow segments that pass just outside an object's bounding ball where
// the object touches it (on a sphere anywhere, at a box's corner, on an
// upright object's rim) are hit or crossed now and then by the rounding of
// the exact tests. Every such hit lies within the kind's margin of the ball
// (so a change to a test that takes its hits out past the margin fails
// here), and some lie outside the ball itself (so the margin is needed:
// zeroed, it fails here).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "scene/scene.h"
#include "tracer/bounds.h"
#include "tracer/intersect.h"
#include "tracer/kinds.h"
#include "tracer/scene_builder.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

using tracer_test::SceneBuilder;
using D3 = std::array<double, 3>;

D3 Of(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 ToFloat(const D3& v) {
  return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
D3 Plus(const D3& a, const D3& b, double s = 1) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
double Dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Norm(const D3& a) { return std::sqrt(Dot(a, a)); }
D3 Unit(const D3& a) {
  const double n = Norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}
D3 Cross(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A point of an object's bounding ball that the object itself reaches.
using Touch = D3;

// One culled kind's grazing cases: `place` adds one object of the kind, at
// random, to the builder and gives a point where it touches its ball;
// `covers` says which directions its margins are proven for.
struct GrazedKind {
  std::string name;
  scene::ObjectKind kind;
  std::function<Touch(SceneBuilder&, std::mt19937&)> place;
  std::function<bool(const bounds::Bound&, const D3& direction)> covers =
      [](const bounds::Bound&, const D3&) { return true; };
};

// Where an object lies: a centre up to 1000 from the origin, so the tests'
// values carry the roundings of large coordinates.
D3 RandomCentre(std::mt19937& random) {
  std::uniform_real_distribution<double> any(-1000, 1000);
  return {any(random), any(random), any(random)};
}

D3 RandomUnit(std::mt19937& random) {
  std::normal_distribution<double> normal;
  return Unit({normal(random), normal(random), normal(random)});
}

// An upright object of bounding radius about 1: its base's centre below (or,
// for a negative height, above) the middle c.
void AddUpright(SceneBuilder& b, scene::ObjectKind kind, const D3& c, bool negative,
                std::mt19937& random) {
  // The rim at an elevation of asin(y) from the middle.
  const double y = std::uniform_real_distribution<double>(0.2, 0.9)(random);
  const auto radius = static_cast<float>(std::sqrt(1 - y * y));
  const auto height = static_cast<float>(negative ? -2 * y : 2 * y);
  const Vec3 base = ToFloat(Plus(c, {0, -height / 2.0, 0}));
  if (kind == scene::ObjectKind::kCylinder) {
    b.Cylinder(base, radius, height);
  } else {
    b.Cone(base, radius, height);
  }
}

// The rim of an upright object's top (top) or bottom disc, at a random
// azimuth, from its bound: where its ball touches it.
Touch RimPoint(const bounds::Bound& b, bool top, std::mt19937& random) {
  const double a = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(random);
  return {b.x + b.size * std::cos(a), b.y + (top ? 1 : -1) * b.height / 2,
          b.z + b.size * std::sin(a)};
}

const GrazedKind kSphere{
    "sphere", scene::ObjectKind::kSphere, [](SceneBuilder& b, std::mt19937& random) {
      const int i = b.Sphere(ToFloat(RandomCentre(random)), 1);
      const bounds::Bound bound = BoundOf(b.scene().spheres[i]);
      return Plus({bound.x, bound.y, bound.z}, RandomUnit(random), bound.radius);
    }};

// Corners on a random diagonal, either of them the touch point.
const GrazedKind kBox{"box", scene::ObjectKind::kBox, [](SceneBuilder& b, std::mt19937& random) {
                        const D3 c = RandomCentre(random), n = RandomUnit(random);
                        const Vec3 p1 = ToFloat(Plus(c, n)), p2 = ToFloat(Plus(c, n, -1));
                        b.Box(p1, p2);
                        return Of(std::bernoulli_distribution()(random) ? p1 : p2);
                      }};

const GrazedKind kCylinder{
    "cylinder", scene::ObjectKind::kCylinder, [](SceneBuilder& b, std::mt19937& random) {
      AddUpright(b, scene::ObjectKind::kCylinder, RandomCentre(random), false, random);
      return RimPoint(BoundOf(b.scene().cylinders[1]), std::bernoulli_distribution()(random),
                      random);
    }};

// Only the base's rim touches the ball: the bottom rim of a cone of positive
// height, the top rim of one of negative height.
const GrazedKind kCone{
    "cone", scene::ObjectKind::kCone,
    [](SceneBuilder& b, std::mt19937& random) {
      const bool negative = std::bernoulli_distribution()(random);
      AddUpright(b, scene::ObjectKind::kCone, RandomCentre(random), negative, random);
      return RimPoint(BoundOf(b.scene().cones[1]), negative, random);
    },
    // Directions along the slope are kept by AddSlopeCells, not by a margin.
    [](const bounds::Bound& b, const D3& d) {
      const double qa = d[0] * d[0] + d[2] * d[2] - b.slope * b.slope * d[1] * d[1];
      return std::fabs(qa) >= kConeSlopeKappa * Dot(d, d);
    }};

// visit(record, bound) for the scene's one object, of the kind `kind`.
template <typename Visit>
void VisitOnly(const scene::Scene& s, scene::ObjectKind kind, Visit visit) {
  scene::Kinds::ForEach([&](auto k) {
    using Record = typename decltype(k)::Record;
    if constexpr (requires(const Record& r) { BoundOf(r); }) {
      if (k.kind == kind) visit((s.*k.table)[1], BoundOf((s.*k.table)[1]));
    }
  });
}

// A line past a touch point: through the point moved out from the ball by
// `gap`, in a random direction at right angles to the ball's normal there.
struct Line {
  D3 point, direction;
};
Line Tangent(const bounds::Bound& b, const Touch& touch, double gap, std::mt19937& random) {
  const D3 normal = Unit(Plus(touch, {b.x, b.y, b.z}, -1));
  return {Plus(touch, normal, gap), Unit(Cross(normal, RandomUnit(random)))};
}

// Gaps from 2^-30 to 2^-2 of the bounding radius, evenly in their logarithm:
// each kind's tests round at a scale of their own.
double RandomGap(std::mt19937& random) {
  return std::exp2(std::uniform_real_distribution<double>(-30, -2)(random));
}

// How far beyond the ball the point lies (negative: inside it).
double Beyond(const bounds::Bound& b, const D3& point) {
  return Norm(Plus(point, {b.x, b.y, b.z}, -1)) - b.radius;
}

// How far beyond the ball the line through point along direction passes.
double LineBeyond(const bounds::Bound& b, const D3& point, const D3& direction) {
  const D3 toCentre = Plus({b.x, b.y, b.z}, point, -1);
  const double along = Dot(toCentre, direction) / Dot(direction, direction);
  return Norm(Plus(toCentre, direction, -along)) - b.radius;
}

// What the grazing cases of one kind showed.
struct Grazing {
  int cases = 0;         // lines the kind's margins are proven for
  int hits = 0;          // of those, hit or crossed by the kind's tests
  int outside = 0;       // of those, beyond the bounding ball
  int beyondMargin = 0;  // of those, further out than the kind's margin
  double largest = 0;    // the largest distance beyond the ball over its margin
};

void Tally(Grazing& g, double beyond, double margin) {
  ++g.hits;
  g.outside += beyond > 0;
  g.beyondMargin += beyond > margin;
  if (beyond > 0) g.largest = std::max(g.largest, beyond / margin);
}

// Camera rays from 200 to 2000 away along tangent lines, searched in full:
// how far beyond the ball each hit X = o + t d lies, against CameraMargin.
Grazing GrazeCamera(const GrazedKind& kind, int cases) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> far(200, 2000);
  Grazing g;
  for (int k = 0; k < cases; ++k) {
    SceneBuilder b;
    const Touch touch = kind.place(b, random);
    const scene::Scene& s = b.scene();
    VisitOnly(s, kind.kind, [&](const auto& record, const bounds::Bound& bound) {
      if constexpr (requires { CameraMargin(record, bound, Vec3{}, 0.0); }) {
        const Line line = Tangent(bound, touch, RandomGap(random) * bound.radius, random);
        const Vec3 o = ToFloat(Plus(line.point, line.direction, -far(random)));
        Vec3 d = ToFloat(Plus(line.point, Of(o), -1));
        NormalizeVec3(d);
        if (!kind.covers(bound, Of(d))) return;
        const double margin =
            CameraMargin(record, bound, o, Norm(Plus({bound.x, bound.y, bound.z}, Of(o), -1)));
        if (!std::isfinite(margin)) return;
        ++g.cases;
        const Hit hit = NearestHit(s, o, d);
        if (hit.kind == kind.kind)
          Tally(g, Beyond(bound, Plus(Of(o), Of(d), hit.distance)), margin);
      }
    });
  }
  return g;
}

// Shadow segments along tangent lines, from a point 200 to 2000 before the
// touch point to a light 1 to 2000 beyond it: how far beyond the ball the
// segment's line passes where a crossing counts (the crossing lies on it),
// against ShadowMargin.
Grazing GrazeShadow(const GrazedKind& kind, int cases) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> before(200, 2000), after(1, 2000);
  Grazing g;
  for (int k = 0; k < cases; ++k) {
    SceneBuilder b;
    const Touch touch = kind.place(b, random);
    const scene::Scene& s = b.scene();
    VisitOnly(s, kind.kind, [&](const auto& record, const bounds::Bound& bound) {
      if constexpr (requires { ShadowMargin(record, bound, Vec3{}, 0.0, 0.0); }) {
        const Line line = Tangent(bound, touch, RandomGap(random) * bound.radius, random);
        const Vec3 point = ToFloat(Plus(line.point, line.direction, -before(random)));
        const Vec3 light = ToFloat(Plus(line.point, line.direction, after(random)));
        const D3 d = Of(light - point);  // the segment as the scan takes it
        if (!kind.covers(bound, d)) return;
        const double toCentre = Norm(Plus({bound.x, bound.y, bound.z}, Of(point), -1));
        const double margin = ShadowMargin(record, bound, light, Norm(d), toCentre);
        if (!std::isfinite(margin)) return;
        ++g.cases;
        if (LightTransmission(s, point, light) != 1) {
          Tally(g, LineBeyond(bound, Of(point), d), margin);
        }
      }
    });
  }
  return g;
}

// Every grazing hit within the margin, and some beyond the ball itself.
void ExpectMarginHoldsAndIsNeeded(const Grazing& g, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(g.beyondMargin, 0) << g.beyondMargin << " of " << g.hits << " hits beyond the margin, "
                               << "the furthest at " << g.largest << " times it";
  EXPECT_GT(g.outside, 0) << "no grazing case hit outside the ball: the margin is not shown needed";
}

TEST(KindMargins, CameraRaysGrazingEachCulledKind) {
  for (const GrazedKind* kind : {&kSphere, &kBox, &kCylinder}) {
    const Grazing g = GrazeCamera(*kind, 4000);
    ExpectMarginHoldsAndIsNeeded(g, kind->name);
  }
}

TEST(KindMargins, ShadowSegmentsGrazingEachCulledKind) {
  for (const GrazedKind* kind : {&kSphere, &kBox, &kCylinder, &kCone}) {
    const Grazing g = GrazeShadow(*kind, 4000);
    ExpectMarginHoldsAndIsNeeded(g, kind->name);
  }
}

}  // namespace
}  // namespace tracer
