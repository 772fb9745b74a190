// The Scene: object tables indexed from 1 (element 0 of each vector is unused),
// their counts, the texture table, and the Camera.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "scene/vec3.h"

namespace scene {

constexpr int kImageSize = 64;

// Surface fields shared by the six solid kinds.
struct SurfaceProps {
  std::array<std::int16_t, 3> color{};  // red 0..31, green 0..63, blue 0..31
  std::int16_t textureSlot = 0;         // 0 none, else 1..textureCount
  float bumpity = 0;
  float opacity = 0;  // a block sets 1.0 when it opens; an unopened record keeps 0
  float reflectivity = 0;
  float specularExponent = 0;
  float specularStrength = 0;
};

// Every object kind: the solids in the program's order, then the light. The
// tracer searches the solids in this order, and of two hits at one distance
// the one searched first wins. kNone (0) is no object: a ray that hits
// nothing. The list of the kinds (Kinds, below) holds them in this order.
enum class ObjectKind : std::int16_t {
  kNone,
  kSphere,
  kPlane,
  kTriangle,
  kBox,
  kCylinder,
  kCone,
  kLight
};

// One property line of a kind's block and the record field it fills: the
// reader reads as many values as the field holds (3 for a Vec3 or a colour,
// else 1).
template <typename Record, typename T>
struct Field {
  std::string_view word;
  T Record::*member;
};
// Spelled out for compilers without deduction for aggregates (the web
// build's among them).
template <typename Record, typename T>
Field(std::string_view, T Record::*) -> Field<Record, T>;

// What the scene checker makes of a solid's closed block: the ball the view
// check looks for (or, for an object seen from one side only, that side:
// where normal . eye > d), and why the object is never seen, if it is not.
struct Outline {
  Vec3 centre;
  float reach = 0;
  bool oneSided = false;
  Vec3 normal;
  float d = 0;
  std::string neverSeen;  // empty when it may be seen

  static Outline Ball(Vec3 centre, float reach) {
    Outline o;
    o.centre = centre;
    o.reach = reach;
    return o;
  }
};

inline float LengthOf(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// An object standing on its base disc about a vertical axis: the ball about
// the middle of its axis through the rim of the base; without a height or a
// radius it is never seen.
inline Outline UprightOutline(std::string_view keyword, Vec3 base, float radius, float height) {
  Outline o = Outline::Ball(base, std::sqrt(radius * radius + height * height / 4));
  o.centre.y = o.centre.y + height / 2;
  if (height == 0) {
    o.neverSeen = std::string(keyword) + " of height 0 (none given?): it is never seen";
  } else if (radius == 0) {
    o.neverSeen = std::string(keyword) + " with radius 0 (none given?): it is never seen";
  }
  return o;
}

// What a bounded solid takes up, for the middle of the scene (the
// turntable's centre): boxes given by their lowest and highest corners, each
// counted only when all its values are finite.
struct Span {
  std::array<double, 3> low, high;
};

inline Span PointSpan(Vec3 p) { return {{p.x, p.y, p.z}, {p.x, p.y, p.z}}; }

// An upright object: a radius about the base's centre, up (or down) by its
// height.
inline Span UprightSpan(Vec3 base, double radius, double height) {
  const double r = std::fabs(radius);
  const double top = base.y + height;
  return {{base.x - r, std::min<double>(base.y, top), base.z - r},
          {base.x + r, std::max<double>(base.y, top), base.z + r}};
}

// What the scene text says of each record: its header keyword and its own
// property lines in order (a solid's block takes the surface lines of
// SurfaceProps after them), and, where a record needs it, what its block's
// "end" works out from the lines read. A solid's OutlineOf is what the
// checker makes of it, a bounded solid's SpansOf what it takes up.
template <typename Record>
struct RecordText;

struct Sphere {
  Vec3 position;
  float radius = 0;
  SurfaceProps surface;
};
template <>
struct RecordText<Sphere> {
  static constexpr std::string_view keyword = "sphere";
  static constexpr std::tuple fields{Field{"position", &Sphere::position},
                                     Field{"radius", &Sphere::radius}};
  static Outline OutlineOf(const Sphere& s) {
    Outline o = Outline::Ball(s.position, std::fabs(s.radius));
    if (o.reach == 0) o.neverSeen = "sphere with radius 0 (none given?): it is never seen";
    return o;
  }
  static std::array<Span, 1> SpansOf(const Sphere& s) {
    const double r = std::fabs(static_cast<double>(s.radius));
    return {{{{s.position.x - r, s.position.y - r, s.position.z - r},
              {s.position.x + r, s.position.y + r, s.position.z + r}}}};
  }
};

struct Plane {
  Vec3 normal;  // as written, not unit length
  std::int16_t d = 0;
  SurfaceProps surface;
};
template <>
struct RecordText<Plane> {
  static constexpr std::string_view keyword = "plane";
  static constexpr std::tuple fields{Field{"normal", &Plane::normal}, Field{"d", &Plane::d}};
  // Seen only from the side its normal points to.
  static Outline OutlineOf(const Plane& p) {
    Outline o;
    o.oneSided = true;
    o.normal = p.normal;
    o.d = static_cast<float>(p.d);
    return o;
  }
};

struct Triangle {
  Vec3 p1, p2, p3;
  Vec3 normal;  // unit normal of (p3 - p1) x (p2 - p1)
  float d = 0;  // normal . p1
  SurfaceProps surface;
};

// The unit normal of e2 x e1 and the plane constant, in single precision in
// the order the tracer expects. Corners on one line (or so far out that the
// length is not finite) give the normal (0, 0, 0) and d 0 instead of NaN: the
// tracer meets a triangle only on a ray with D . n < 0, so it is never hit.
inline void DeriveTrianglePlane(Triangle& t) {
  const Vec3 e1{t.p2.x - t.p1.x, t.p2.y - t.p1.y, t.p2.z - t.p1.z};
  const Vec3 e2{t.p3.x - t.p1.x, t.p3.y - t.p1.y, t.p3.z - t.p1.z};
  const Vec3 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    t.normal = Vec3{};
    t.d = 0.0f;
    return;
  }
  t.normal = Vec3{n.x / length, n.y / length, n.z / length};
  t.d = t.normal.x * t.p1.x + t.normal.y * t.p1.y + t.normal.z * t.p1.z;
}

template <>
struct RecordText<Triangle> {
  static constexpr std::string_view keyword = "triangle";
  static constexpr std::tuple fields{Field{"p1", &Triangle::p1}, Field{"p2", &Triangle::p2},
                                     Field{"p3", &Triangle::p3}};
  static void Close(Triangle& t) { DeriveTrianglePlane(t); }
  // The ball about the corners' mean through the farthest corner.
  static Outline OutlineOf(const Triangle& t) {
    const Vec3 c{(t.p1.x + t.p2.x + t.p3.x) / 3, (t.p1.y + t.p2.y + t.p3.y) / 3,
                 (t.p1.z + t.p2.z + t.p3.z) / 3};
    Outline o =
        Outline::Ball(c, std::max({LengthOf(t.p1 - c), LengthOf(t.p2 - c), LengthOf(t.p3 - c)}));
    if (t.normal.x == 0 && t.normal.y == 0 && t.normal.z == 0) {
      o.neverSeen = "triangle corners lie on one line: the triangle is never seen";
    }
    return o;
  }
  static std::array<Span, 3> SpansOf(const Triangle& t) {
    return {PointSpan(t.p1), PointSpan(t.p2), PointSpan(t.p3)};
  }
};

struct Box {
  Vec3 p1, p2;  // opposite corners, in any order
  SurfaceProps surface;
};
template <>
struct RecordText<Box> {
  static constexpr std::string_view keyword = "box";
  static constexpr std::tuple fields{Field{"p1", &Box::p1}, Field{"p2", &Box::p2}};
  static Outline OutlineOf(const Box& b) {
    const Vec3 p1 = b.p1, p2 = b.p2;
    Outline o = Outline::Ball({(p1.x + p2.x) / 2, (p1.y + p2.y) / 2, (p1.z + p2.z) / 2},
                              LengthOf(p2 - p1) / 2);
    if (p1.x == p2.x || p1.y == p2.y || p1.z == p2.z) {
      o.neverSeen = "box with no volume (p1 and p2 share an x, y or z): it is never seen";
    }
    return o;
  }
  static std::array<Span, 2> SpansOf(const Box& b) { return {PointSpan(b.p1), PointSpan(b.p2)}; }
};

struct Cylinder {
  Vec3 position;  // centre of the base
  float radius = 0;
  float height = 0;
  SurfaceProps surface;
};
template <>
struct RecordText<Cylinder> {
  static constexpr std::string_view keyword = "cylinder";
  static constexpr std::tuple fields{Field{"position", &Cylinder::position},
                                     Field{"radius", &Cylinder::radius},
                                     Field{"height", &Cylinder::height}};
  static Outline OutlineOf(const Cylinder& c) {
    return UprightOutline(keyword, c.position, c.radius, c.height);
  }
  static std::array<Span, 1> SpansOf(const Cylinder& c) {
    return {UprightSpan(c.position, c.radius, c.height)};
  }
};

struct Cone {
  Vec3 position;  // centre of the base
  float radius = 0;
  float height = 0;
  SurfaceProps surface;
};
template <>
struct RecordText<Cone> {
  static constexpr std::string_view keyword = "cone";
  static constexpr std::tuple fields{Field{"position", &Cone::position},
                                     Field{"radius", &Cone::radius},
                                     Field{"height", &Cone::height}};
  static Outline OutlineOf(const Cone& c) {
    return UprightOutline(keyword, c.position, c.radius, c.height);
  }
  static std::array<Span, 1> SpansOf(const Cone& c) {
    return {UprightSpan(c.position, c.radius, c.height)};
  }
};

struct Light {
  Vec3 position;
  std::array<std::int16_t, 3> color{};
};
template <>
struct RecordText<Light> {
  static constexpr std::string_view keyword = "light";
  static constexpr std::tuple fields{Field{"position", &Light::position},
                                     Field{"color", &Light::color}};
};

// The records with a surface: every kind but the light.
template <typename Record>
constexpr bool kIsSolid = requires(Record r) {
  r.surface;
};

struct ObjectCounts {
  std::int16_t sphereCount = 0;
  std::int16_t planeCount = 0;
  std::int16_t triangleCount = 0;
  std::int16_t lightCount = 0;
  std::int16_t boxCount = 0;
  std::int16_t coneCount = 0;
  std::int16_t cylinderCount = 0;
  std::int16_t textureCount = 0;
};

// Three planes red, green, blue of 64x64 values; the texel of u-index a and
// v-index b in plane c is element c*4096 + b + 64*a.
using TextureTexels = std::array<std::int16_t, 3 * kImageSize * kImageSize>;

constexpr int kSlotNameLength = 12;
using SlotName = std::array<char, kSlotNameLength>;

constexpr SlotName BlankSlotName() {
  SlotName name{};
  name.fill(' ');
  return name;
}

struct TextureSlot {
  SlotName name = BlankSlotName();  // blank-padded file name, cut to 12 characters
  // The whole file name, by which the slot is found again even when `name`
  // had to cut it; empty when the slot was never loaded.
  std::string fileName;
  TextureTexels texels{};
};

// 64 rows of 64 heights: u-index a, v-index b is element a + 64*b.
using BumpMap = std::array<std::int16_t, kImageSize * kImageSize>;
// 256 values stored column by column: column c, row r is element 16*c + r.
using CursorImage = std::array<std::int16_t, 256>;

struct Scene {
  ObjectCounts counts;
  std::vector<Sphere> spheres{1};
  std::vector<Plane> planes{1};
  std::vector<Triangle> triangles{1};
  std::vector<Box> boxes{1};
  std::vector<Cone> cones{1};
  std::vector<Cylinder> cylinders{1};
  std::vector<Light> lights{1};
  std::vector<TextureSlot> textures{1};
};

struct Camera {
  float Xcam = 0, Ycam = 0, Zcam = 0;
  std::int16_t Xang = 0, Yang = 0;  // binary angles; the renderers use them modulo 256
};

// --- The list of the kinds --------------------------------------------------

// One kind of the list: its record, and its count and table in the Scene.
template <ObjectKind K, typename R, std::int16_t ObjectCounts::*Count, std::vector<R> Scene::*Table>
struct Kind {
  static constexpr ObjectKind kind = K;
  using Record = R;
  static constexpr auto count = Count;
  static constexpr auto table = Table;
};

template <typename... K>
struct KindList {
  static constexpr int size = sizeof...(K);
  // visit(kind) for every kind, in order.
  // Inlined: the tracer's hot loops visit the kinds through these.
  template <typename Visit>
  [[gnu::always_inline]] static constexpr void ForEach(Visit&& visit) {
    (visit(K{}), ...);
  }
  // visit(kind) in order while it returns true; whether every one did.
  template <typename Visit>
  [[gnu::always_inline]] static constexpr bool AllOf(Visit&& visit) {
    return (visit(K{}) && ...);
  }
};

// Every kind once, in the order of ObjectKind. The reader counts and reads
// the blocks of each through this list, and the tracer's searches, its
// buffers and its surface sampling visit the solids in this order.
using Kinds =
    KindList<Kind<ObjectKind::kSphere, Sphere, &ObjectCounts::sphereCount, &Scene::spheres>,
             Kind<ObjectKind::kPlane, Plane, &ObjectCounts::planeCount, &Scene::planes>,
             Kind<ObjectKind::kTriangle, Triangle, &ObjectCounts::triangleCount, &Scene::triangles>,
             Kind<ObjectKind::kBox, Box, &ObjectCounts::boxCount, &Scene::boxes>,
             Kind<ObjectKind::kCylinder, Cylinder, &ObjectCounts::cylinderCount, &Scene::cylinders>,
             Kind<ObjectKind::kCone, Cone, &ObjectCounts::coneCount, &Scene::cones>,
             Kind<ObjectKind::kLight, Light, &ObjectCounts::lightCount, &Scene::lights>>;

static_assert(
    [] {
      int next = 1;
      return Kinds::AllOf([&](auto k) { return static_cast<int>(k.kind) == next++; });
    }(),
    "the list holds every kind once, in the order of ObjectKind");

}  // namespace scene
