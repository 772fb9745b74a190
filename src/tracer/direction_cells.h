// Direction cells: the directions around a point split into the cells of a
// cube about it, and which cells a ball seen from the point can be seen in.
// The light buffer and the camera buffer keep a bitset of objects per cell.
#pragma once

#include <cstdint>

#include "tracer/float4.h"
#include "tracer/vec3.h"

namespace tracer::cells {

// Each face of the cube split into kPerSide x kPerSide cells. Cell index:
// face * kPerFace + j * kPerSide + i, face 2a looking down +a and 2a + 1
// down -a, i along axis a + 1 and j along a + 2 (mod 3).
constexpr int kPerSide = 16;
constexpr int kPerFace = kPerSide * kPerSide;
constexpr int kCount = 6 * kPerFace;

// The cell of the direction w (any length); every component finite and one
// at least 2^-40 in size. CellsOf: four at once, lane by lane; a lane of
// length 0 gets a cell too (any).
int CellOf(Vec3 w);
Int4 CellsOf(Float4 wx, Float4 wy, Float4 wz);

// Sets bit `bit` (of `words` words per cell) in every cell of grid (kCount
// cells) with a direction that may come within the angle that the ball of
// the radius about the point (vx, vy, vz) (from the grid's point) covers:
// the angle between the cell's directions and the ball's centre at most
// asin(radius / distance), plus slack for the roundings of the build and of
// CellOf. Every cell when the grid's point is inside the ball, or as good
// as inside.
void AddBall(std::uint64_t* grid, int words, int bit, double vx, double vy, double vz,
             double radius);

// Sets the bit in every cell some of whose directions d meet
// |d.x^2 + d.z^2 - k^2 d.y^2| < kappa |d|^2, the directions along the slope
// k of a cone (y its axis).
void AddSlope(std::uint64_t* grid, int words, int bit, double k, double kappa);

}  // namespace tracer::cells
