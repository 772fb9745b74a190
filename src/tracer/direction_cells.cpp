// Direction cells: the cube of cells about a point, the spread of directions
// each cell stands for, and the cells a ball or a slope reaches.
#include "tracer/direction_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tracer::cells {
namespace {

// Slack on every cell's spread, in radians: above the roundings of the
// doubles here, and above the 3 sqrt(2) 2^-24 radians by which CellOf's
// float roundings can move a direction out of the cell it names.
constexpr double kAngleSlack = 1e-6;
// Relative slack on a ball's radius, for the doubles of its distance.
constexpr double kReachSlack = 1e-9;

// A direction and the largest angle (plus kAngleSlack) from it to the
// directions it stands for, as its cosine and sine.
struct Spread {
  double x = 0, y = 0, z = 0;
  double cosSpread = 1, sinSpread = 0;
};

constexpr int kBlockSide = 4;  // cells per side of a block
constexpr int kBlocksPerSide = kPerSide / kBlockSide;

// The spreads of one face, the face looking down +x (x across it, the cells'
// i along y and j along z). Every face is that one turned and mirrored so
// that its axis a is x and axes a + 1, a + 2 are y and z (FaceLocal), which
// keeps angles: one table serves all six.
struct FaceTable {
  Spread face;
  Spread blocks[kBlocksPerSide * kBlocksPerSide];
  Spread cells[kPerFace];
};

// The direction v in the frame of face `face` (2a, or 2a + 1 looking down
// -a): the component along a (its sign turned for 2a + 1), then a + 1 and
// a + 2 (mod 3), as CellOf reads them.
std::array<double, 3> FaceLocal(int face, const double (&v)[3]) {
  const int a = face / 2;
  return {(face % 2) != 0 ? -v[a] : v[a], v[(a + 1) % 3], v[(a + 2) % 3]};
}

using Direction = std::array<double, 3>;

Direction UnitDirection(double x, double y, double z) {
  const double scale = 1 / std::sqrt(x * x + y * y + z * z);
  return {x * scale, y * scale, z * scale};
}

// The spread of the directions through a rectangle of the face, from the unit
// directions of its centre and corners. No trigonometry (the table is made
// at the first build, serially): the spread's cosine is the least cosine to
// a corner, and its sum with kAngleSlack comes from the addition formulas.
Spread RectangleSpread(const Direction& centre, const Direction (&corners)[4]) {
  double least = 1;
  for (const Direction& corner : corners) {
    least = std::min(least, centre[0] * corner[0] + centre[1] * corner[1] + centre[2] * corner[2]);
  }
  least = std::clamp(least, -1.0, 1.0);
  const double sinLeast = std::sqrt(1 - least * least);
  const double cosSpread = least * std::cos(kAngleSlack) - sinLeast * std::sin(kAngleSlack);
  const double sinSpread = sinLeast * std::cos(kAngleSlack) + least * std::sin(kAngleSlack);
  return {centre[0], centre[1], centre[2], cosSpread, sinSpread};
}

void FillFaceTable(FaceTable& t) {
  constexpr int n = kPerSide;
  const auto edge = [](double k) { return -1 + 2.0 * k / n; };
  // The grid's points, each normalised once for the cells, blocks and face
  // that have it as a corner.
  Direction grid[n + 1][n + 1];
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) grid[j][i] = UnitDirection(1, edge(i), edge(j));
  }
  const auto spread = [&](int i0, int j0, int size) {
    const Direction centre = UnitDirection(1, edge(i0 + size / 2.0), edge(j0 + size / 2.0));
    const Direction corners[4] = {grid[j0][i0], grid[j0][i0 + size], grid[j0 + size][i0],
                                  grid[j0 + size][i0 + size]};
    return RectangleSpread(centre, corners);
  };
  t.face = spread(0, 0, n);
  for (int bj = 0; bj < kBlocksPerSide; ++bj) {
    for (int bi = 0; bi < kBlocksPerSide; ++bi) {
      t.blocks[bj * kBlocksPerSide + bi] = spread(bi * kBlockSide, bj * kBlockSide, kBlockSide);
    }
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) t.cells[j * n + i] = spread(i, j, 1);
  }
}

// Made once at the first build (thread-safe, and before any helper starts).
const FaceTable& FaceSpreads() {
  static const FaceTable table = [] {
    FaceTable t;
    FillFaceTable(t);
    return t;
  }();
  return table;
}

// Whether some direction of the spread comes within the angle (sine, cosine)
// of the unit direction v: the angle between the axes at most the sum.
bool Reaches(const Spread& c, const Direction& v, double sine, double cosine) {
  const double dot = c.x * v[0] + c.y * v[1] + c.z * v[2];
  return dot >= cosine * c.cosSpread - sine * c.sinSpread - 1e-12;
}

// The range of cos^2 psi, psi the angle to the y axis, over the directions
// of a spread of face `face`. The angles psi lie within the spread of the
// centre's; cos^2 is largest at an end of that range, 1 where it passes 0
// or 180 degrees, and 0 where it passes 90.
struct AxisRange {
  double cos2Min = 0, cos2Max = 1;
};

AxisRange AxisRangeOf(int face, const Spread& spread) {
  // The centre's y component, from its face-local frame.
  const int a = face / 2;
  const double local[3] = {(face % 2) != 0 ? -spread.x : spread.x, spread.y, spread.z};
  const double cosPsi = std::clamp(local[(1 - a + 3) % 3], -1.0, 1.0);
  const double sinPsi = std::sqrt(1 - cosPsi * cosPsi);
  const double cosLo = cosPsi * spread.cosSpread + sinPsi * spread.sinSpread;  // psi - spread
  const double cosHi = cosPsi * spread.cosSpread - sinPsi * spread.sinSpread;  // psi + spread
  const bool passesPole = std::fabs(cosPsi) >= spread.cosSpread;
  const bool passesEquator = std::fabs(cosPsi) <= spread.sinSpread;
  AxisRange r;
  r.cos2Max = passesPole ? 1 : std::max(cosLo * cosLo, cosHi * cosHi);
  r.cos2Min = passesEquator ? 0 : std::min(cosLo * cosLo, cosHi * cosHi);
  return r;
}

// The ranges of every block and cell of every face, made once.
struct AxisTable {
  AxisRange blocks[6][kBlocksPerSide * kBlocksPerSide];
  AxisRange cells[kCount];
};

const AxisTable& AxisRanges() {
  static const AxisTable table = [] {
    AxisTable t;
    const FaceTable& spreads = FaceSpreads();
    for (int face = 0; face < 6; ++face) {
      for (int b = 0; b < kBlocksPerSide * kBlocksPerSide; ++b) {
        t.blocks[face][b] = AxisRangeOf(face, spreads.blocks[b]);
      }
      for (int c = 0; c < kPerFace; ++c)
        t.cells[face * kPerFace + c] = AxisRangeOf(face, spreads.cells[c]);
    }
    return t;
  }();
  return table;
}

// Whether some direction of the range meets |qa0| < kappa |d|^2 for the
// slope k: 1 - (1 + k^2) cos^2 psi comes within kappa of 0 over it.
bool NearTheSlope(const AxisRange& range, double k, double kappa) {
  const double grow = 1 + k * k;
  const double low = 1 - grow * range.cos2Max, high = 1 - grow * range.cos2Min;
  constexpr double kSlack = 1e-12;  // over the double roundings of the ranges
  return !(low >= kappa + kSlack || high <= -kappa - kSlack);
}

}  // namespace

void AddBall(std::uint64_t* grid, int words, int bit, double vx, double vy, double vz,
             double radius) {
  const auto word = static_cast<std::size_t>(bit / 64);
  const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
  const auto set = [&](int cell) {
    grid[static_cast<std::size_t>(cell) * static_cast<std::size_t>(words) + word] |= mask;
  };
  const double distance = std::sqrt(vx * vx + vy * vy + vz * vz);
  const double widened = radius * (1 + kReachSlack);
  // The point inside the ball (or as good as): every direction.
  if (!(distance > widened * (1 + kReachSlack))) {
    for (int cell = 0; cell < kCount; ++cell) set(cell);
    return;
  }
  const double sine = widened / distance;
  const double cosine = std::sqrt(1 - sine * sine);
  const double unit[3] = {vx / distance, vy / distance, vz / distance};
  const FaceTable& table = FaceSpreads();
  for (int face = 0; face < 6; ++face) {
    const Direction v = FaceLocal(face, unit);
    if (!Reaches(table.face, v, sine, cosine)) continue;
    for (int bj = 0; bj < kBlocksPerSide; ++bj) {
      for (int bi = 0; bi < kBlocksPerSide; ++bi) {
        if (!Reaches(table.blocks[bj * kBlocksPerSide + bi], v, sine, cosine)) continue;
        for (int j = bj * kBlockSide; j < (bj + 1) * kBlockSide; ++j) {
          for (int i = bi * kBlockSide; i < (bi + 1) * kBlockSide; ++i) {
            if (Reaches(table.cells[j * kPerSide + i], v, sine, cosine)) {
              set(face * kPerFace + j * kPerSide + i);
            }
          }
        }
      }
    }
  }
}

void AddSlope(std::uint64_t* grid, int words, int bit, double k, double kappa) {
  const AxisTable& table = AxisRanges();
  const auto word = static_cast<std::size_t>(bit / 64);
  const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
  for (int face = 0; face < 6; ++face) {
    for (int bj = 0; bj < kBlocksPerSide; ++bj) {
      for (int bi = 0; bi < kBlocksPerSide; ++bi) {
        // A block's directions hold its cells': a block far from the slope
        // has no cell near it.
        if (!NearTheSlope(table.blocks[face][bj * kBlocksPerSide + bi], k, kappa)) continue;
        for (int j = bj * kBlockSide; j < (bj + 1) * kBlockSide; ++j) {
          for (int i = bi * kBlockSide; i < (bi + 1) * kBlockSide; ++i) {
            const int cell = face * kPerFace + j * kPerSide + i;
            if (NearTheSlope(table.cells[cell], k, kappa)) {
              grid[static_cast<std::size_t>(cell) * static_cast<std::size_t>(words) + word] |= mask;
            }
          }
        }
      }
    }
  }
}

// One direction, as CellsOf works each lane.
int CellOf(Vec3 w) {
  const float ax = std::fabs(w.x), ay = std::fabs(w.y), az = std::fabs(w.z);
  int axis = 0;
  float major = w.x, along = w.y, across = w.z;
  if (!(ax >= ay && ax >= az)) {
    if (ay >= az) {
      axis = 1;
      major = w.y;
      along = w.z;
      across = w.x;
    } else {
      axis = 2;
      major = w.z;
      along = w.x;
      across = w.y;
    }
  }
  const float size = std::fabs(major);
  const auto coordinate = [size](float v) {
    constexpr float kHalf = kPerSide / 2;
    const float ratio = v / size;
    const float s = (ratio >= -1 && ratio <= 1) ? ratio : 0;  // as CellsOf: no NaN converted
    return std::min(static_cast<int>((s + 1) * kHalf), kPerSide - 1);
  };
  const int face = 2 * axis + (major < 0 ? 1 : 0);
  return face * kPerFace + coordinate(across) * kPerSide + coordinate(along);
}

}  // namespace tracer::cells
