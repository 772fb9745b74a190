// The factors the packets' shadow scan (tracer/shadow_lanes.h) gives a
// packet's points, light by light, in a table: what the tests compare with
// LightTransmission's factors, point by point and light by light.
#pragma once

#include "scene/scene.h"
#include "tracer/packet_hit.h"
#include "tracer/vec3.h"

namespace tracer {
class LightBuffer;
}  // namespace tracer

namespace tracer_test {

// The most lights a table holds.
constexpr int kTableLights = 16;

// For each of `count` points (1 .. kMaxPacket) whose lit[i] is set,
// factors[i][l - 1] is the scan's factor towards light l, for every light of
// the scene (at most kTableLights), on the four- or eight-lane path (one the
// processor runs), with the buffer (null for none); the other rows are left
// as they are.
void ShadowFactors(const scene::Scene& scene, const tracer::LightBuffer* buffer,
                   tracer::LanePath path, const tracer::Vec3* points, const bool* lit, int count,
                   float (*factors)[kTableLights]);

}  // namespace tracer_test
