// The lighting of a point: the steps that run on lanes, shared by the one
// ray, which takes its lights a group at a time, one light a lane, and by a
// packet, which takes its hit points together, one point a lane. Either way
// each lane works the one light's expressions on the one point, bit for bit.
#pragma once

#include "scene/scene.h"
#include "tracer/lanes.h"
#include "tracer/packet_hit.h"
#include "tracer/surface.h"
#include "tracer/trace.h"
#include "tracer/vec3.h"

namespace tracer {

// The highlight of one light: s = D.R raised to the exponent, evaluated in
// double, correctly rounded, and rounded to single; 0 for s = 0 (also for
// an exponent of zero or below, whose power of 0 is 1 or infinite).
float SpecularPower(float s, float exponent);

// DotVec3(v, n) lane by lane, with n one vector for all the lanes (a Vec3)
// or one a lane.
template <typename F, typename N>
[[gnu::always_inline]] inline F DotLanes(const Point3<F>& v, const N& n) {
  return v.x * n.x + v.y * n.y + v.z * n.z;
}

// D.R lane by lane: the unit vector towards the light mirrored about the
// normal n (ReflectVec3), normalised, and its dot product with the ray's
// direction d (each one for all the lanes or one a lane).
template <typename L, typename N, typename D>
[[gnu::always_inline]] inline typename L::F Highlight(Point3<typename L::F> toLight, const N& n,
                                                      const D& d) {
  typename L::F twice = -DotLanes(toLight, n);
  twice = twice + twice;
  toLight.x = toLight.x + twice * n.x;
  toLight.y = toLight.y + twice * n.y;
  toLight.z = toLight.z + twice * n.z;
  NormalizeLanes<L>(toLight);
  return DotLanes(toLight, d);
}

// One channel of the surface's colour in its lights: light colours are on
// the scale of the divisors, so (32, 64, 32) falling square on a surface
// reproduces its base colour.
template <typename F>
[[gnu::always_inline]] inline F LitChannel(F base, F diffuse, float divisor, F specular) {
  return base * diffuse / divisor + specular;
}

// The colours of a packet's surfaces in their lights, before any
// transparency: for each of `count` hit points (up to kMaxPacket) whose
// lit[i] is set, local[i] is what the one ray's lighting gives at points[i]
// for a ray along directions[i] on surfaces[i], its shadows included (the
// light buffer, built from this scene or null, sparing the casters no
// segment can cross), bit for bit. On `path` (four or eight lanes); false,
// with nothing written, on the one-ray path or one this processor cannot
// run: the points then take their lights one by one.
class LightBuffer;
bool PacketLocalColours(const scene::Scene& scene, const LightBuffer* buffer, LanePath path,
                        const Vec3* points, const Vec3* directions, const SurfaceSample* surfaces,
                        const bool* lit, int count, Rgb* local);

}  // namespace tracer
