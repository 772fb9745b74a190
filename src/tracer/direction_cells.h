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
inline Int4 CellsOf(Float4 wx, Float4 wy, Float4 wz);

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
// k about the y axis.
void AddSlope(std::uint64_t* grid, int words, int bit, double k, double kappa);

// The face of the largest component (the first of equals), then on it the
// other two components over the largest's size, each in -1 .. 1: the
// division keeps |w.b| / |w.a| <= 1 exactly, (s + 1) * 8 lies in 0 .. 16 and
// 16 (s = 1) is held to the last cell. The two roundings move s by at most
// 3u, so the direction lies within 3 sqrt(2) u radians of the cell found.
// Lane by lane, each lane as the one-direction form.
// Any width of lanes: F the lanes' floats and I their integers.
template <typename F, typename I>
inline I CellsOfLanes(F wx, F wy, F wz) {
  const I magnitude = I{} + 0x7fffffff;
  const auto abs = [magnitude](F v) {
    return reinterpret_cast<F>(reinterpret_cast<I>(v) & magnitude);
  };
  const auto select = [](I mask, F a, F b) {
    return reinterpret_cast<F>((reinterpret_cast<I>(a) & mask) | (reinterpret_cast<I>(b) & ~mask));
  };
  const F ax = abs(wx), ay = abs(wy), az = abs(wz);
  const I onX = (ax >= ay) & (ax >= az);
  const I onY = ~onX & (ay >= az);
  const F major = select(onX, wx, select(onY, wy, wz));
  const F along = select(onX, wy, select(onY, wz, wx));
  const F across = select(onX, wz, select(onY, wx, wy));
  const F size = abs(major);
  constexpr float kHalf = kPerSide / 2;
  const auto coordinate = [size, select](F v) {
    // A lane without a direction (beyond the query's lights: size 0) gets 0
    // rather than a NaN to convert.
    const F ratio = v / size;
    const F s = select((ratio >= -1) & (ratio <= 1), ratio, F{});
    const I k = __builtin_convertvector((s + 1) * kHalf, I);
    const I beyond = k > kPerSide - 1;
    return (beyond & (kPerSide - 1)) | (~beyond & k);
  };
  // 2 * axis, plus 1 for a negative major component (onX, onY and the
  // comparison are -1 where they hold).
  const I face = 4 + 4 * onX + 2 * onY - (major < 0);
  return face * kPerFace + coordinate(across) * kPerSide + coordinate(along);
}

inline Int4 CellsOf(Float4 wx, Float4 wy, Float4 wz) {
  return CellsOfLanes<Float4, Int4>(wx, wy, wz);
}

}  // namespace tracer::cells
