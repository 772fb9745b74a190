// Texture and bump sampling over the 64x64 images, which repeat both ways.
#include "tracer/texture.h"

#include <cmath>

#include "scene/rounding.h"
#include "tracer/angles.h"

namespace tracer {
namespace {

constexpr int kWrap = scene::kImageSize - 1;  // 63: indices are taken AND 63

// The cell of (u, v) and its bilinear weights. Only the integer part AND 63
// picks a texel, so any real coordinate is valid; floor rounds towards minus
// infinity, so -0.25 lies in cell 63.
struct Cell {
  int a = 0, b = 0, a1 = 0, b1 = 0;
  float w00 = 0, w01 = 0, w10 = 0, w11 = 0;  // (a, b), (a, b1), (a1, b), (a1, b1)
};

Cell CellAt(float u, float v) {
  const float fu0 = std::floor(u);
  const float fv0 = std::floor(v);
  Cell cell;
  cell.a = scene::LowBits(fu0, kWrap);
  cell.b = scene::LowBits(fv0, kWrap);
  cell.a1 = (cell.a + 1) & kWrap;
  cell.b1 = (cell.b + 1) & kWrap;
  const float fu = u - fu0;
  const float fv = v - fv0;
  cell.w00 = (1 - fu) * (1 - fv);
  cell.w01 = (1 - fu) * fv;
  cell.w10 = fu * (1 - fv);
  cell.w11 = fu * fv;
  return cell;
}

}  // namespace

std::array<std::int16_t, 3> SampleTexture(const scene::TextureTexels& texels, float u, float v) {
  const Cell cell = CellAt(u, v);
  // A plane holds the texel of u-index i and v-index j at j + 64 * i.
  const auto texel = [&texels](int plane, int i, int j) {
    return static_cast<float>(
        texels[plane * scene::kImageSize * scene::kImageSize + j + scene::kImageSize * i]);
  };
  constexpr int kDivisor[3] = {8, 4, 8};  // 0..255 onto 0..31, 0..63, 0..31
  std::array<std::int16_t, 3> color{};
  for (int plane = 0; plane < 3; ++plane) {
    const float sum =
        cell.w00 * texel(plane, cell.a, cell.b) + cell.w01 * texel(plane, cell.a, cell.b1) +
        cell.w10 * texel(plane, cell.a1, cell.b) + cell.w11 * texel(plane, cell.a1, cell.b1);
    // The weights are at most 1 and sum to 1, so |sum| stays within the
    // 16-bit texel range and the quotient (truncated towards zero) fits.
    color[plane] = static_cast<std::int16_t>(scene::RoundToInt32(sum) / kDivisor[plane]);
  }
  return color;
}

BumpSlope BumpGradient(const scene::BumpMap& bumpMap, float u, float v, float strength) {
  const Cell cell = CellAt(u, v);
  // Row j, column i holds the height of u-index i and v-index j.
  const auto height = [&bumpMap](int i, int j) {
    return static_cast<int>(bumpMap[(i & kWrap) + scene::kImageSize * (j & kWrap)]);
  };
  // Central differences in 32 bits, so two extreme 16-bit heights cannot
  // overflow.
  const auto du = [&](int i, int j) {
    return static_cast<float>(height(i - 1, j) - height(i + 1, j));
  };
  const auto dv = [&](int i, int j) {
    return static_cast<float>(height(i, j - 1) - height(i, j + 1));
  };
  BumpSlope slope;
  slope.gu = (cell.w00 * du(cell.a, cell.b) + cell.w01 * du(cell.a, cell.b1) +
              cell.w10 * du(cell.a1, cell.b) + cell.w11 * du(cell.a1, cell.b1)) *
             strength;
  slope.gv = (cell.w00 * dv(cell.a, cell.b) + cell.w01 * dv(cell.a, cell.b1) +
              cell.w10 * dv(cell.a1, cell.b) + cell.w11 * dv(cell.a1, cell.b1)) *
             strength;
  return slope;
}

void PerturbNormal(const tables::LookupTables& tables, const scene::BumpMap& bumpMap, float u,
                   float v, Vec3& normal, float strength) {
  Angles angles = DirectionToAngles(tables, normal);
  const BumpSlope slope = BumpGradient(bumpMap, u, v, strength);
  angles.elevation = angles.elevation + slope.gu;
  angles.azimuth = angles.azimuth + slope.gv;
  normal = AnglesToDirection(tables, angles.azimuth, angles.elevation);
}

}  // namespace tracer
