// Scenes and surface points for the tests of the direction buffers: every
// example scene and the benchmark scene, and points on or just off an
// object's real surface, which rays and segments towards them graze.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_dos_files.h"
#include "scene/scene.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"
#include "tracer/scene_builder.h"

namespace tracer_test {

using scene::Vec3;

inline scene::Scene LoadSceneFile(const std::filesystem::path& dir, const std::string& name) {
  platform::HostDosFiles files(dir, RETRORAY_DATA_DIR);
  scene::SceneText text;
  std::string fileName;
  scene::LoadScene(files, text, fileName, name);
  scene::Scene s;
  scene::BuildScene(text, s, files);
  return s;
}

using Kind = scene::ObjectKind;

inline Vec3 ToVec3(double x, double y, double z) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

// `count` spheres, boxes and cylinders in turn at random places within
// +-spread of the origin: a crowd for rays and segments to cross.
inline void AddRandomCrowd(SceneBuilder& b, int count, double spread, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < count; ++k) {
    const Vec3 p = ToVec3(2 * spread * unit(random) - spread, 2 * spread * unit(random) - spread,
                          2 * spread * unit(random) - spread);
    switch (k % 3) {
      case 0:
        b.Sphere(p, static_cast<float>(0.2 + unit(random)));
        break;
      case 1:
        b.Box(p, p + ToVec3(unit(random), 2 * unit(random), unit(random)));
        break;
      default:
        b.Cylinder(p, static_cast<float>(0.3 * unit(random) + 0.1), 3);
        break;
    }
  }
}

// Unit directions from a point to the rim of a ball seen from it (v is the
// ball's centre less the point), at 8 random places around the rim, each with
// the radius pushed by a relative -1e-6, 0 and +1e-6: f(direction, reach)
// gets each direction and the distance to its tangent point. Nothing when
// the point lies inside the ball.
template <typename F>
void ForEachTangent(const double (&v)[3], double radius, std::mt19937& random, F f) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(distance > radius)) return;
  for (int k = 0; k < 8; ++k) {
    // A unit vector across v, then the tangent point of the ball, pushed by
    // a relative step.
    double q[3] = {unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5};
    const double along = (q[0] * v[0] + q[1] * v[1] + q[2] * v[2]) / (distance * distance);
    for (int axis = 0; axis < 3; ++axis) q[axis] -= along * v[axis];
    const double size = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    for (const double step : {-1e-6, 0.0, 1e-6}) {
      const double sine = std::min(radius * (1 + step) / distance, 1.0);
      const double cosine = std::sqrt(1 - sine * sine);
      double t[3];
      for (int axis = 0; axis < 3; ++axis) {
        t[axis] = v[axis] / distance * cosine + q[axis] / size * sine;
      }
      f(t, distance * cosine);
    }
  }
}

// Points of a caster's real surface, pushed out (or in) along the surface's
// normal by `offset`: the segments from beyond them to a light graze it.
inline std::vector<Vec3> SurfacePoints(const scene::Scene& s, Kind kind, int index, double offset,
                                       std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Vec3> points;
  const double pi = std::acos(-1.0);
  if (kind == Kind::kSphere) {
    const scene::Sphere& sphere = s.spheres[static_cast<std::size_t>(index)];
    for (int k = 0; k < 24; ++k) {
      const double z = 2 * unit(random) - 1, phi = 2 * pi * unit(random);
      const double ring = std::sqrt(1 - z * z);
      const double r = std::fabs(sphere.radius) + offset;
      points.push_back(ToVec3(sphere.position.x + r * ring * std::cos(phi),
                              sphere.position.y + r * ring * std::sin(phi),
                              sphere.position.z + r * z));
    }
  } else if (kind == Kind::kBox) {
    const scene::Box& box = s.boxes[static_cast<std::size_t>(index)];
    const double lo[3] = {std::min(box.p1.x, box.p2.x), std::min(box.p1.y, box.p2.y),
                          std::min(box.p1.z, box.p2.z)};
    const double hi[3] = {std::max(box.p1.x, box.p2.x), std::max(box.p1.y, box.p2.y),
                          std::max(box.p1.z, box.p2.z)};
    for (int k = 0; k < 24; ++k) {
      // A face point, an edge point or a corner: each coordinate on a side
      // (pushed out) or anywhere between.
      int axes[3] = {0, 1, 2};
      std::shuffle(axes, axes + 3, random);
      const int sides = 1 + k % 3;
      double p[3];
      for (int n = 0; n < 3; ++n) {
        const int axis = axes[n];
        if (n < sides) {
          p[axis] = unit(random) < 0.5 ? lo[axis] - offset : hi[axis] + offset;
        } else {
          p[axis] = lo[axis] + (hi[axis] - lo[axis]) * unit(random);
        }
      }
      points.push_back(ToVec3(p[0], p[1], p[2]));
    }
  } else if (kind == Kind::kCone) {
    const scene::Cone& c = s.cones[static_cast<std::size_t>(index)];
    for (int k = 0; k < 24; ++k) {
      const double phi = 2 * pi * unit(random);
      const double r = std::fabs(c.radius);
      // The side at some height, or the base's rim.
      const double f = k % 2 == 0 ? unit(random) : 0;
      const double radius = r * (1 - f) + offset;
      const double height = c.height * f - (k % 2 == 1 ? offset : 0) * (c.height < 0 ? -1 : 1);
      points.push_back(ToVec3(c.position.x + radius * std::cos(phi), c.position.y + height,
                              c.position.z + radius * std::sin(phi)));
    }
  } else {
    const scene::Cylinder& c = s.cylinders[static_cast<std::size_t>(index)];
    for (int k = 0; k < 24; ++k) {
      const double phi = 2 * pi * unit(random);
      const double r = std::fabs(c.radius);
      double radius = r + offset, height = c.height * unit(random);
      if (k % 2 == 1) {  // at a rim: past the disc's plane, or past its edge
        height = (unit(random) < 0.5 ? 0 : c.height) +
                 (unit(random) < 0.5 ? -offset : offset) * (c.height < 0 ? -1 : 1);
        radius = r * unit(random) + (k % 4 == 1 ? offset : 0);
      }
      points.push_back(ToVec3(c.position.x + radius * std::cos(phi), c.position.y + height,
                              c.position.z + radius * std::sin(phi)));
    }
  }
  return points;
}

// The scenes the tests run on: every example and the benchmark scene.
inline std::vector<std::pair<std::string, scene::Scene>> TestScenes() {
  std::vector<std::pair<std::string, scene::Scene>> scenes;
  const std::filesystem::path examples = std::filesystem::path(RETRORAY_SOURCE_DIR) / "scenes";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() == ".scn") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) scenes.emplace_back(name, LoadSceneFile(examples, name));
  scenes.emplace_back(
      "bench256.scn",
      LoadSceneFile(std::filesystem::path(RETRORAY_SOURCE_DIR) / "bench", "bench256.scn"));
  return scenes;
}

}  // namespace tracer_test
