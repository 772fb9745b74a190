// Angle arithmetic in BinaryAngle units (1/256 of a turn) and the conversion
// between unit directions and azimuth/elevation pairs through the tables.
#pragma once

#include "tables/tables.h"
#include "tracer/vec3.h"

namespace tracer {

// The program's value of pi: 3.141593 rounded to single, one unit in the last
// place above the single nearest to pi. Every radian/BinaryAngle conversion
// uses it.
constexpr float kPi = 3.141593f;

struct Angles {
  float azimuth = 0;    // turn about y: 0 along +z, 64 towards -x
  float elevation = 0;  // from the x-z plane towards +y
};

// The table index of a real angle: rounded to the nearest integer (halves to
// even), taken as a 32-bit two's-complement integer, AND 255.
int AngleIndex(float angle);

// The angle of the vector (q, p): q is the first coordinate, p the second.
// Lies in -64..192; a vertical vector (q = 0) gives 63 or 191.
float BinaryAngleOf(float p, float q);

Angles DirectionToAngles(const tables::LookupTables& tables, Vec3 normal);
Vec3 AnglesToDirection(const tables::LookupTables& tables, float azimuth, float elevation);

}  // namespace tracer
