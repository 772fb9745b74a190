// The shadows of a packet's hit points: the segments from the points, one a
// lane, towards each light in turn, every caster read once for all of them.
#pragma once

#include "scene/scene.h"
#include "tracer/packet_hit.h"
#include "tracer/vec3.h"

namespace tracer {

// The most lights whose shadows a packet's points take together; the points
// of a scene with more take theirs one by one.
constexpr int kMaxPacketLights = 16;

// For each of `count` points (up to kMaxPacket) whose lit[i] is set:
// factors[i][l - 1] is LightTransmission(scene, points[i], position of light
// l) for every light l of the scene, bit for bit, on `path`, with the
// buffer (built from this scene; null for none) sparing the casters no
// segment can cross. False, with nothing written, for a scene of more than
// kMaxPacketLights lights, and on the one-ray path (or one this processor
// cannot run): the points then take their shadows one by one.
class LightBuffer;
bool PacketShadows(const scene::Scene& scene, const LightBuffer* buffer, LanePath path,
                   const Vec3* points, const bool* lit, int count,
                   float (*factors)[kMaxPacketLights]);

}  // namespace tracer
