// Small scenes for the tracer tests, put together record by record.
#pragma once

#include <cmath>

#include "scene/scene.h"
#include "tables/tables.h"
#include "tracer/trace.h"

namespace tracer_test {

using scene::Vec3;

// The remaining fields keep SurfaceProps' own defaults. Full opacity lets nothing through, so a
// test that adds one effect to this surface sees that effect alone.
inline scene::SurfaceProps Opaque(std::int16_t r = 16, std::int16_t g = 32, std::int16_t b = 16) {
  scene::SurfaceProps s;
  s.color = {r, g, b};
  s.opacity = 1;
  return s;
}

// 0 is clear and 1 opaque. A shadow ray weighs each crossing, so a sphere of opacity 0.5, entered
// and left, passes 0.25 of the light.
inline scene::SurfaceProps WithOpacity(float opacity) {
  scene::SurfaceProps s = Opaque();
  s.opacity = opacity;
  return s;
}

// A scene whose counts follow the tables as the scene reader keeps them.
class SceneBuilder {
 public:
  // Returns the new record's index, which is also the count, as record 0 is not counted: the first
  // sphere added is number 1.
  int Sphere(Vec3 position, float radius, scene::SurfaceProps s = Opaque()) {
    scene_.spheres.push_back({position, radius, s});
    return scene_.counts.sphereCount = Count(scene_.spheres);
  }
  // The normal is stored as given, not normalised. Points on the plane satisfy normal . p = d, so
  // {0, 0, -1} with d = -20 is the wall z = 20.
  int Plane(Vec3 normal, std::int16_t d, scene::SurfaceProps s = Opaque()) {
    scene_.planes.push_back({normal, d, s});
    return scene_.counts.planeCount = Count(scene_.planes);
  }
  // The normal and plane constant derived as the scene reader derives them.
  int Triangle(Vec3 p1, Vec3 p2, Vec3 p3, scene::SurfaceProps s = Opaque()) {
    const Vec3 e1 = p2 - p1, e2 = p3 - p1;
    // This is e2 x e1, so the order of the corners picks the side: (0,0,0), (4,0,0), (0,0,4) gives
    // (0, 16, 0), a floor facing up. Corners on one line give length 0 and a normal that is not a
    // number.
    Vec3 n{e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / length, n.y / length, n.z / length};
    scene_.triangles.push_back({p1, p2, p3, n, n.x * p1.x + n.y * p1.y + n.z * p1.z, s});
    return scene_.counts.triangleCount = Count(scene_.triangles);
  }
  int Box(Vec3 p1, Vec3 p2, scene::SurfaceProps s = Opaque()) {
    scene_.boxes.push_back({p1, p2, s});
    return scene_.counts.boxCount = Count(scene_.boxes);
  }
  int Cylinder(Vec3 base, float radius, float height, scene::SurfaceProps s = Opaque()) {
    scene_.cylinders.push_back({base, radius, height, s});
    return scene_.counts.cylinderCount = Count(scene_.cylinders);
  }
  int Cone(Vec3 base, float radius, float height, scene::SurfaceProps s = Opaque()) {
    scene_.cones.push_back({base, radius, height, s});
    return scene_.counts.coneCount = Count(scene_.cones);
  }
  // The default is full light: square on and unshadowed, it gives back the surface's own colour.
  int Light(Vec3 position, std::int16_t r = 32, std::int16_t g = 64, std::int16_t b = 32) {
    scene_.lights.push_back({position, {r, g, b}});
    return scene_.counts.lightCount = Count(scene_.lights);
  }
  // The returned number is what a surface's textureSlot takes.
  int Texture(const scene::TextureTexels& texels) {
    scene_.textures.push_back({});
    scene_.textures.back().texels = texels;
    return scene_.counts.textureCount = Count(scene_.textures);
  }

  scene::Scene& scene() { return scene_; }

 private:
  template <typename T>
  static std::int16_t Count(const std::vector<T>& table) {
    // The table's size includes the uncounted record 0.
    return static_cast<std::int16_t>(table.size() - 1);
  }
  scene::Scene scene_;
};

// The tables, a bump map and a scene, wired into the tracer's inputs.
struct TraceWorld {
  TraceWorld() { tables::BuildAngleTables(tables); }
  // Lane path and buffers are not set here; a test that wants them sets them on the result.
  tracer::TraceInputs Inputs() { return {builder.scene(), tables, bumpMap}; }

  tables::LookupTables tables;
  scene::BumpMap bumpMap{};
  SceneBuilder builder;
};

// v must not be zero, or the division gives no number.
inline Vec3 Unit(Vec3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace tracer_test
