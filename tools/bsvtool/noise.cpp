// Periodic value noise from an integer hash (no library generator, whose
// sequences are not fixed across platforms).
#include "noise.h"

#include <cmath>

namespace bsvtool {
namespace {

// Each step is reversible modulo 2^32, so different inputs never share a result; 0 stays 0.
std::uint32_t Hash(std::uint32_t a) {
  a ^= a >> 16;
  a *= 0x7feb352dU;
  a ^= a >> 15;
  a *= 0x846ca68bU;
  a ^= a >> 16;
  return a;
}

// The slope is zero at t = 0 and t = 1, so neighbouring cells meet without a crease.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }

// The second % is needed because C++ gives a negative remainder for negative i: Wrap(-1, 8) is 7.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

}  // namespace

double LatticeValue(std::uint32_t seed, int x, int y) {
  // Hashing y inside x inside the seed makes the order count; the unsigned casts let negative
  // coordinates wrap without overflow.
  const std::uint32_t h = Hash(seed ^ Hash(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^
                                           Hash(static_cast<std::uint32_t>(y) + 0x632BE5ABU)));
  // The upper 24 bits over 2^24 stay below 1.
  return static_cast<double>(h >> 8) / 16777216.0;
}

double TileNoise(std::uint32_t seed, int cells, double x, double y) {
  return TileNoise(seed, cells, cells, x, y);
}

double TileNoise(std::uint32_t seed, int cellsU, int cellsV, double x, double y) {
  const double gx = x * cellsU / 64.0;
  const double gy = y * cellsV / 64.0;
  const double fx = std::floor(gx);
  const double fy = std::floor(gy);
  const int x0 = Wrap(static_cast<int>(fx), cellsU);
  const int y0 = Wrap(static_cast<int>(fy), cellsV);
  // The last cell blends back to the first: x = 60 with 8 cells gives gx = 7.5, x0 = 7, x1 = 0.
  const int x1 = (x0 + 1) % cellsU;
  const int y1 = (y0 + 1) % cellsV;
  const double tx = Smooth(gx - fx);
  const double ty = Smooth(gy - fy);
  const double top = LatticeValue(seed, x0, y0) * (1 - tx) + LatticeValue(seed, x1, y0) * tx;
  const double bottom = LatticeValue(seed, x0, y1) * (1 - tx) + LatticeValue(seed, x1, y1) * tx;
  return top * (1 - ty) + bottom * ty;
}

double TileFractal(std::uint32_t seed, int cells, int octaves, double x, double y) {
  double sum = 0;
  double weight = 1;
  double total = 0;
  for (int o = 0; o < octaves && cells <= 64; ++o) {
    sum += weight * TileNoise(seed + static_cast<std::uint32_t>(o) * 1013U, cells, x, y);
    // Only octaves that ran are counted, so 32 cells with 3 octaves stops after 64 and divides by
    // 1.5.
    total += weight;
    weight *= 0.5;
    cells *= 2;
  }
  return total > 0 ? sum / total : 0;
}

}  // namespace bsvtool
