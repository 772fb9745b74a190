// TraceRay: the shading loop. Mirror chains are followed by up to 16 passes
// of one loop, transparency by recursion down to a fixed depth.
#include "tracer/trace.h"

#include <algorithm>

#include "tracer/camera_buffer.h"
#include "tracer/float4.h"
#include "tracer/intersect.h"
#include "tracer/lanes.h"
#include "tracer/lighting.h"
#include "tracer/object_tables.h"
#include "tracer/packet_array.h"
#include "tracer/surface.h"
#include "tracer/vec_math.h"

namespace tracer {
namespace {

// Diffuse and specular sums of every light at the point, in table order. The
// lights are taken a group at a time: their shadow factors come from one
// scan, and the directions to them and their mirror images are worked lane
// by lane, each lane as the one-light expressions have it; the sums then
// take them one by one.
void LightPoint(const TraceInputs& in, Vec3 point, Vec3 direction, const SurfaceSample& surface,
                Rgb& diffuse, Rgb& specular) {
  const scene::Scene& scene = in.scene;
  const int lights = RecordCount(scene.lights, scene.counts.lightCount);
  if (in.tally) in.tally->shadowRays += lights;
  const float k = surface.specularStrength;
  for (int first = 1; first <= lights; first += kLightGroup) {
    const int group = std::min(kLightGroup, lights - first + 1);
    Vec3 positions[kLightGroup];
    Vec3 toLights[kLightGroup] = {};  // the lanes beyond the group stay 0
    for (int l = 0; l < group; ++l) {
      positions[l] = scene.lights[first + l].position;
      toLights[l] = positions[l] - point;
    }
    float shades[kLightGroup];
    LightTransmissions(scene, in.lightBuffer, first, point, positions, group, shades);
    Point3<Float4> toLight;
    toLight.x = Float4{toLights[0].x, toLights[1].x, toLights[2].x, toLights[3].x};
    toLight.y = Float4{toLights[0].y, toLights[1].y, toLights[2].y, toLights[3].y};
    toLight.z = Float4{toLights[0].z, toLights[1].z, toLights[2].z, toLights[3].z};
    NormalizeLanes<Lanes4>(toLight);
    const Float4 facing = DotLanes(toLight, surface.normal);
    Float4 highlight{};
    if (k > 0) highlight = Highlight<Lanes4>(toLight, surface.normal, direction);
    for (int l = 0; l < group; ++l) {
      const float shade = shades[l];
      if (!(shade > 0)) continue;
      const scene::Light& light = scene.lights[first + l];
      // Not clamped: a light behind the surface subtracts from the sum.
      const float d = facing[l] * shade;
      const float r = light.color[0], g = light.color[1], b = light.color[2];
      diffuse.red = diffuse.red + r * d;
      diffuse.green = diffuse.green + g * d;
      diffuse.blue = diffuse.blue + b * d;
      if (k > 0) {
        float s = highlight[l];
        if (s < 0) s = 0;
        s = SpecularPower(s, surface.specularExponent) * shade * k;
        specular.red = specular.red + r * s;
        specular.green = specular.green + g * s;
        specular.blue = specular.blue + b * s;
      }
    }
  }
}

}  // namespace

namespace {

Hit NearestOf(const TraceInputs& in, Vec3 origin, Vec3 d) {
  return in.cameraBuffer != nullptr && in.cameraBuffer->HasGrid()
             ? NearestHit(in.scene, in.cameraBuffer, origin, d)
             : NearestHit(in.scene, origin, d);
}

// A ray's shading loop as it goes, besides where it is and where it looks:
// the share the next pass gets, the colour so far and the passes made.
struct Progress {
  float weight = 1;
  Rgb acc;
  int passes = 0;
};

// The whole of it for one ray.
struct Shading {
  Shading(Vec3 o, Vec3 d) : origin(o), direction(d) {}

  Vec3 origin, direction;
  Progress progress;
};

// The first half of a pass: the ray from `origin` along the unit direction
// d moved to its hit, and the surface there; false on a miss, which ends
// the loop (a miss leaves what was accumulated so far: a mirror facing
// nothing shows its own colour).
bool ReachHit(const TraceInputs& in, Vec3& origin, Vec3 d, const Hit& hit, SurfaceSample& surface) {
  if (in.tally) ++in.tally->rays;
  origin = origin + hit.distance * d;
  if (hit.kind == HitKind::kNone) return false;
  SampleSurface(in, hit, origin, d, surface);
  return true;
}

// The colour of the surface at the pass's hit in its lights, before any
// transparency.
Rgb LocalColour(const TraceInputs& in, Vec3 point, Vec3 direction, const SurfaceSample& surface) {
  Rgb diffuse, specular;
  LightPoint(in, point, direction, surface, diffuse, specular);
  Rgb local;
  local.red = LitChannel(static_cast<float>(surface.baseColor[0]), diffuse.red, 32, specular.red);
  local.green =
      LitChannel(static_cast<float>(surface.baseColor[1]), diffuse.green, 64, specular.green);
  local.blue =
      LitChannel(static_cast<float>(surface.baseColor[2]), diffuse.blue, 32, specular.blue);
  return local;
}

// The ray through a transparent surface starts one unit beyond the hit
// point along the same direction, so a transparent object thinner than that
// shows no back surface.
Vec3 ThroughOrigin(Vec3 point, Vec3 direction) { return point + direction; }

// The share t of the colour seen through the surface (TraceRay's, rounded).
void SeenThrough(Rgb& local, float t, const RayColor& through) {
  local.red = (1 - t) * local.red + t * static_cast<float>(through.red);
  local.green = (1 - t) * local.green + t * static_cast<float>(through.green);
  local.blue = (1 - t) * local.blue + t * static_cast<float>(through.blue);
}

// The end of the pass: its colour replaces the share `weight` of everything
// so far, and the ray turns to its mirrored direction; false when the loop
// ends here.
bool EndPass(Progress& p, Vec3& direction, const SurfaceSample& surface, const Rgb& local) {
  const float weight = p.weight;
  const float nextWeight = surface.reflectivity * weight;
  p.acc.red = (1 - weight) * p.acc.red + weight * local.red;
  p.acc.green = (1 - weight) * p.acc.green + weight * local.green;
  p.acc.blue = (1 - weight) * p.acc.blue + weight * local.blue;
  p.weight = nextWeight;
  if (p.weight > 0) {
    ReflectVec3(direction, surface.normal);  // from d, the same normal as the lighting
  }
  ++p.passes;
  return p.weight > 0 && p.passes < kMaxBounces;
}

// The rest of the pass for one ray: its lights, the ray through a
// transparent surface traced there and then, and the end.
bool FinishPass(const TraceInputs& in, Shading& s, const SurfaceSample& surface,
                std::int16_t depth) {
  Rgb local = LocalColour(in, s.origin, s.direction, surface);
  const float t = surface.transmission;
  if (t > 0) {
    Vec3 throughOrigin = ThroughOrigin(s.origin, s.direction);
    Vec3 throughDirection = s.direction;
    RayColor through;
    TraceRay(in, throughOrigin, throughDirection, through.red, through.green, through.blue,
             static_cast<std::int16_t>(depth + 1));
    SeenThrough(local, t, through);
  }
  return EndPass(s.progress, s.direction, surface, local);
}

// The loop from a hit on, the ray's direction normalised and `hit` its
// nearest hit: each mirrored pass normalises its direction and finds its
// own.
void ShadeFrom(const TraceInputs& in, Shading& s, Hit hit, std::int16_t depth) {
  for (;;) {
    SurfaceSample surface;
    if (!ReachHit(in, s.origin, s.direction, hit, surface) || !FinishPass(in, s, surface, depth)) {
      return;
    }
    NormalizeVec3(s.direction);
    hit = NearestOf(in, s.origin, s.direction);
  }
}

}  // namespace

Rgb TraceRayUnrounded(const TraceInputs& in, Vec3& origin, Vec3& direction, std::int16_t depth) {
  NormalizeVec3(direction);
  Shading s(origin, direction);
  ShadeFrom(in, s, NearestOf(in, origin, direction), depth);
  origin = s.origin;
  direction = s.direction;
  return s.progress.acc;
}

namespace {

// The fewest points whose shadows a packet scans together (measured on the
// benchmark scene: with fewer the scalar scans were the quicker).
constexpr int kFewestTogether = 3;

// TraceRayUnrounded of `count` rays (up to kMaxPacket) at `depth`, from
// origins[i] (or all from the camera's position, origins[0], which the
// camera buffer serves), as a packet: pass by pass the rays still going
// reach their hits, take their shadows for all their hit points at once,
// trace the rays through transparent surfaces as a packet of their own one
// level down, and find the hits of the rays their mirrors send on together,
// each from its own hit point (the camera buffer would give the same hits).
// Each ray's steps are those of its own loop. The rays still going are kept
// side by side, the first n of each array, in their order: where each is
// and where it looks are the arrays the searches and the lights take.
void TracePacket(const TraceInputs& in, const Vec3* origins, bool fromCamera,
                 const Vec3* directions, int count, std::int16_t depth, Rgb* colors) {
  count = std::clamp(count, 0, kMaxPacket);
  PacketArray<Vec3> points, looking;
  PacketArray<Progress> progress;
  int ray[kMaxPacket];  // which of the packet's rays each is
  for (int i = 0; i < count; ++i) {
    points[i] = fromCamera ? origins[0] : origins[i];
    progress[i] = Progress{};
    ray[i] = i;
  }
  // The directions normalised as the search takes them.
  PacketArray<Hit> hits;
  if (fromCamera) {
    // Without a grid NearestOf searches in full, as NearestHits does without one.
    NearestHits(in.scene, in.cameraBuffer, in.lanes, points[0], directions, count, hits, looking);
  } else {
    NearestHitsFrom(in.scene, in.lanes, points, directions, count, hits, looking);
  }
  // Made once for all the passes: each pass sets the first n of each.
  PacketArray<SurfaceSample> surfaces;
  PacketArray<Vec3> from, towards;
  bool lit[kMaxPacket];
  for (int n = count; n > 0;) {
    for (int j = 0; j < n; ++j) lit[j] = ReachHit(in, points[j], looking[j], hits[j], surfaces[j]);
    // A scan a light at a time for the points together pays for itself from
    // a few points on, and so do their lights worked together; fewer take
    // the scan and the lights of their own lights together.
    PacketArray<Rgb> local;
    const bool together =
        n >= kFewestTogether && PacketLocalColours(in.scene, in.lightBuffer, in.lanes, points,
                                                   looking, surfaces, lit, n, local);
    int through[kMaxPacket];  // the rays (by j) whose surface lets light through
    int seen = 0;
    for (int j = 0; j < n; ++j) {
      if (!lit[j]) continue;
      if (!together) {
        local[j] = LocalColour(in, points[j], looking[j], surfaces[j]);
      } else if (in.tally) {
        in.tally->shadowRays += RecordCount(in.scene.lights, in.scene.counts.lightCount);
      }
      if (surfaces[j].transmission > 0) {
        from[seen] = ThroughOrigin(points[j], looking[j]);
        towards[seen] = looking[j];
        through[seen++] = j;
      }
    }
    // At the depth limit the colour through the surface is black, as
    // TraceRay leaves it.
    if (seen > 0) {
      RayColor behind[kMaxPacket] = {};
      if (depth + 1 < kMaxTraceDepth) {
        PacketArray<Rgb> sums;
        TracePacket(in, from, false, towards, seen, static_cast<std::int16_t>(depth + 1), sums);
        ToRayColors(sums, seen, behind, in.lanes);
      }
      for (int k = 0; k < seen; ++k) {
        SeenThrough(local[through[k]], surfaces[through[k]].transmission, behind[k]);
      }
    }
    // The rays that go on move up over those that end, which give their
    // colours.
    int going = 0;
    for (int j = 0; j < n; ++j) {
      if (lit[j] && EndPass(progress[j], looking[j], surfaces[j], local[j])) {
        points[going] = points[j];
        looking[going] = looking[j];
        progress[going] = progress[j];
        ray[going++] = ray[j];
      } else {
        colors[ray[j]] = progress[j].acc;
      }
    }
    n = going;
    if (n > 0) NearestHitsFrom(in.scene, in.lanes, points, looking, n, hits, looking);
  }
}

// The one-ray path traces each ray on its own: the plain loop, without a
// packet's steps. (Lanes the processor cannot run fall back to one ray at
// each step instead.)
bool OneByOne(const TraceInputs& in) { return in.lanes == LanePath::kOne; }

}  // namespace

void TraceRaysUnrounded(const TraceInputs& in, Vec3 origin, const Vec3* directions, int count,
                        Rgb* colors) {
  if (OneByOne(in)) {
    for (int i = 0; i < std::clamp(count, 0, kMaxPacket); ++i) {
      Vec3 o = origin, d = directions[i];
      colors[i] = TraceRayUnrounded(in, o, d, 0);
    }
    return;
  }
  TracePacket(in, &origin, true, directions, count, 0, colors);
}

void TraceRays(const TraceInputs& in, Vec3 origin, const Vec3* directions, int count,
               RayColor* colors) {
  if (OneByOne(in)) {
    for (int i = 0; i < std::clamp(count, 0, kMaxPacket); ++i) {
      Vec3 o = origin, d = directions[i];
      TraceRay(in, o, d, colors[i].red, colors[i].green, colors[i].blue, 0);
    }
    return;
  }
  Rgb acc[kMaxPacket];
  count = std::clamp(count, 0, kMaxPacket);
  TraceRaysUnrounded(in, origin, directions, count, acc);
  ToRayColors(acc, count, colors, in.lanes);
}

void TraceRay(const TraceInputs& in, Vec3& origin, Vec3& direction, std::int16_t& red,
              std::int16_t& green, std::int16_t& blue, std::int16_t depth) {
  // At the depth limit the caller's colour stays as it was (black for a
  // transmitted ray). Deeper calls stop too, so no depth can recurse forever.
  if (depth >= kMaxTraceDepth) return;
  const Rgb acc = TraceRayUnrounded(in, origin, direction, depth);
  const RayColor color = ToRayColor(acc.red, acc.green, acc.blue);
  red = color.red;
  green = color.green;
  blue = color.blue;
}

}  // namespace tracer
