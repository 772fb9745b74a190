// Seeded noise that repeats every 64 texels, so generated images tile without
// seams on the surfaces that repeat them.
#pragma once

#include <cstdint>

namespace bsvtool {

// A pseudo-random value in [0, 1) for lattice point (x, y); the same for the
// same arguments on every machine.
double LatticeValue(std::uint32_t seed, int x, int y);

// Smooth value noise in [0, 1) with `cells` lattice cells across the 64-texel
// tile (cells must divide 64), at a point given in texels.
double TileNoise(std::uint32_t seed, int cells, double x, double y);

// The same with `cellsU` cells across u and `cellsV` across v (both dividing
// 64), for streaks that run along one direction.
double TileNoise(std::uint32_t seed, int cellsU, int cellsV, double x, double y);

// Sum of octaves from `cells` cells upwards, each twice as fine and half as
// strong, scaled back to [0, 1).
double TileFractal(std::uint32_t seed, int cells, int octaves, double x, double y);

}  // namespace bsvtool
