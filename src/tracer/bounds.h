// Bounding balls of the objects the direction buffers cull, and what
// their margins need of each: shared by the light and the camera buffers.
// Each kind's BoundOf and margins, with their proofs, are in its own file.
#pragma once

#include "scene/scene.h"
#include "tracer/vec3.h"

namespace tracer::bounds {

constexpr double kU = 0x1p-24;  // the relative rounding error of a float operation
// Values beyond these are not covered by the proofs: their objects are kept
// in every cell, and a light or camera there gets no grid.
constexpr double kMaxMagnitude = 0x1p24;

bool Usable(float v);
bool Usable(Vec3 v);
double Length(double x, double y, double z);
double MaxMagnitude(Vec3 v);

// An object's bounding ball and what its margins need (each kind's BoundOf
// says what it keeps in size, height and slope); usable false for values the
// proofs do not cover.
struct Bound {
  double x = 0, y = 0, z = 0, radius = 0;
  bool usable = false;
  double size = 0;    // the object's own scale: a radius |r|, or its largest coordinate
  double height = 0;  // an upright object's |H|
  double slope = 0;   // |k| = |fl(r / H)| of a slanted side, as its test has it
};

// An upright object (about a vertical axis through its base disc): the ball
// about the middle of its axis through the rim of the base. Each kind's own
// bound is BoundOf in its file.
Bound UprightBound(Vec3 position, float radius, float height);

// min(7.001 sqrt(u) q, 24.51u q^2 / r) + u q: by how much the round
// discriminant test (proved beside it, in three terms or two) can place a
// crossing beyond the radius r, at the scale q = |centre - origin| + r.
double CurvedExcess(double q, double r);

// The roundings that proof allows each value of the test (see Roundings):
// b = o.d, c = o.o - r r and a = d.d from the floats o, d and r, the
// discriminant b b - a c from the counted b, a and c, and each root
// (b +- s) / a from the counted a, with b and s = fl(sqrt(disc)) as they are.
struct RoundTestRoundings {
  int b = 3, c = 4, a = 3, disc = 9, root = 5;
};
inline constexpr RoundTestRoundings kRoundTest{};

}  // namespace tracer::bounds
