// Texture and bump sampling: bilinear texels on the 5:6:5 scale, the slope of
// the shared bump map, and the tilt of a normal by that slope.
#pragma once

#include <array>
#include <cstdint>

#include "scene/scene.h"
#include "tables/tables.h"
#include "tracer/vec3.h"

namespace tracer {

// The bilinear sample at (u, v), in texels of the repeating 64x64 image,
// divided down to red 0..31, green 0..63, blue 0..31. Texel values outside
// 0..255 give channels outside those ranges; only the final colour is clamped.
std::array<std::int16_t, 3> SampleTexture(const scene::TextureTexels& texels, float u, float v);

struct BumpSlope {
  float gu = 0, gv = 0;  // in BinaryAngle units
};

// The bilinear blend of the central differences of the bump map around
// (u, v), times strength.
BumpSlope BumpGradient(const scene::BumpMap& bumpMap, float u, float v, float strength);

// In/out: normal is replaced by the unit normal tilted by the bump slope at
// (u, v): the slope along u raises the elevation, the slope along v turns the
// azimuth, one unit of height difference times strength per BinaryAngle.
void PerturbNormal(const tables::LookupTables& tables, const scene::BumpMap& bumpMap, float u,
                   float v, Vec3& normal, float strength);

}  // namespace tracer
