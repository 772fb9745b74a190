// The Scene: object tables indexed from 1 (element 0 of each vector is unused),
// their counts, the texture table, and the Camera.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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

struct Sphere {
  Vec3 position;
  float radius = 0;
  SurfaceProps surface;
};

struct Plane {
  Vec3 normal;  // as written, not unit length
  std::int16_t d = 0;
  SurfaceProps surface;
};

struct Triangle {
  Vec3 p1, p2, p3;
  Vec3 normal;  // unit normal of (p3 - p1) x (p2 - p1)
  float d = 0;  // normal . p1
  SurfaceProps surface;
};

struct Box {
  Vec3 p1, p2;  // opposite corners, in any order
  SurfaceProps surface;
};

struct Cone {
  Vec3 position;  // centre of the base
  float radius = 0;
  float height = 0;
  SurfaceProps surface;
};

struct Cylinder {
  Vec3 position;  // centre of the base
  float radius = 0;
  float height = 0;
  SurfaceProps surface;
};

struct Light {
  Vec3 position;
  std::array<std::int16_t, 3> color{};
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

}  // namespace scene
