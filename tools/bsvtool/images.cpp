// Procedural images. A texture is drawn as a colour function of the texel
// (u, v), each in 0..63; every pattern repeats every 64 texels in both
// directions because the program wraps texture coordinates. On spheres,
// cylinders and cones u runs around the object and v upwards; on planes u is
// world x and v world z.
#include "images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "bsv_file.h"
#include "noise.h"

namespace bsvtool {
namespace {

constexpr double kPi = std::numbers::pi;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }

std::int16_t Channel(double value) {
  return static_cast<std::int16_t>(std::clamp(std::lround(value), 0L, 255L));
}

template <typename ColorAt>
std::vector<std::int16_t> Draw(ColorAt colorAt) {
  std::vector<std::int16_t> texels(3 * 4096);
  for (int u = 0; u < 64; ++u) {
    for (int v = 0; v < 64; ++v) {
      const Rgb c = colorAt(u, v);
      texels[TexelIndex(0, u, v)] = Channel(c.r);
      texels[TexelIndex(1, u, v)] = Channel(c.g);
      texels[TexelIndex(2, u, v)] = Channel(c.b);
    }
  }
  return texels;
}

// Distance to the nearest line of a grid with cells of `size` texels.
double GridDistance(double t, double size) {
  const double m = std::fmod(t, size);
  return std::min(m, size - m);
}

std::vector<std::int16_t> Checker() {
  return Draw([](int u, int v) {
    const bool light = ((u / 8) + (v / 8)) % 2 == 0;
    const double grain = 0.94 + 0.06 * TileNoise(11, 32, u, v);
    return Scale(light ? Rgb{236, 228, 210} : Rgb{46, 44, 58}, grain);
  });
}

std::vector<std::int16_t> Marble() {
  return Draw([](int u, int v) {
    const double turbulence = TileFractal(21, 4, 4, u, v);
    const double t = 2.0 * (u + v) / 64.0 + 2.2 * turbulence;
    const double vein = std::pow(std::abs(std::sin(kPi * t)), 0.35);
    const Rgb stone = Mix(Rgb{246, 244, 238}, Rgb{222, 218, 214}, TileNoise(22, 16, u, v));
    return Mix(Rgb{86, 92, 112}, stone, vein);
  });
}

std::vector<std::int16_t> Wood() {
  return Draw([](int u, int v) {
    // Growth rings run along u; the wobble and the fine grain bend them.
    const double wobble = TileFractal(31, 2, 3, u, v);
    const double t = 5.0 * v / 64.0 + 1.3 * wobble;
    const double ring = 0.5 + 0.5 * std::sin(2 * kPi * t);
    const double grain = TileNoise(32, 4, 64, u, v);
    const Rgb early{196, 140, 84};
    const Rgb late{120, 72, 36};
    return Scale(Mix(early, late, std::pow(ring, 3.0)), 0.88 + 0.12 * grain);
  });
}

std::vector<std::int16_t> Bricks() {
  return Draw([](int u, int v) {
    // Four courses of 16 texels, bricks 32 long, every other course shifted by half.
    const int course = v / 16;
    const int along = (u + (course % 2) * 16) % 64;
    const int brick = along / 32 + 2 * course;
    const bool mortar = v % 16 < 2 || along % 32 < 2;
    const double speck = TileNoise(41, 32, u, v);
    if (mortar) return Scale(Rgb{176, 170, 160}, 0.85 + 0.15 * speck);
    const double tone = LatticeValue(42, brick, 0);
    const Rgb face = Mix(Rgb{168, 64, 42}, Rgb{124, 46, 34}, tone);
    return Scale(face, 0.8 + 0.25 * TileFractal(43, 8, 3, u, v));
  });
}

std::vector<std::int16_t> Granite() {
  return Draw([](int u, int v) {
    const double base = TileFractal(51, 8, 3, u, v);
    Rgb c = Mix(Rgb{150, 126, 122}, Rgb{196, 176, 168}, base);
    const double speck = LatticeValue(52, u, v);
    if (speck > 0.9) c = Mix(Rgb{40, 36, 40}, Rgb{70, 64, 66}, LatticeValue(53, u, v));
    if (speck < 0.05) c = Rgb{232, 214, 206};
    return c;
  });
}

std::vector<std::int16_t> Water() {
  return Draw([](int u, int v) {
    const double swell = TileFractal(61, 4, 3, u, v);
    const double waves = std::sin(2 * kPi * (3.0 * u / 64.0 + 1.0 * v / 64.0) + 3.0 * swell) *
                         std::sin(2 * kPi * (2.0 * v / 64.0) + 2.0 * swell);
    const double light = 0.5 + 0.5 * waves;
    const Rgb deep{18, 54, 120};
    const Rgb shallow{70, 150, 206};
    Rgb c = Mix(deep, shallow, light);
    if (light > 0.88) c = Mix(c, Rgb{220, 240, 252}, (light - 0.88) / 0.12);
    return c;
  });
}

std::vector<std::int16_t> Tiles() {
  return Draw([](int u, int v) {
    // Sixteen glazed tiles of 16 texels with grout lines, each tile its own tone.
    const double grout = std::min(GridDistance(u + 0.5, 16), GridDistance(v + 0.5, 16));
    if (grout < 1.0) return Rgb{210, 206, 196};
    const double tone = LatticeValue(71, u / 16, v / 16);
    const Rgb glaze = Mix(Rgb{32, 110, 138}, Rgb{60, 150, 170}, tone);
    // A soft sheen towards one corner of every tile.
    const double su = (u % 16) / 15.0;
    const double sv = (v % 16) / 15.0;
    const double sheen = std::max(0.0, 1.0 - std::hypot(su - 0.3, sv - 0.3) * 1.6);
    return Mix(glaze, Rgb{200, 232, 236}, 0.45 * sheen * sheen);
  });
}

std::vector<std::int16_t> Grass() {
  return Draw([](int u, int v) {
    const double patch = TileFractal(81, 4, 3, u, v);
    const double blades = TileNoise(82, 64, 8, u, v);
    const Rgb dry{128, 150, 50};
    const Rgb lush{36, 112, 30};
    const Rgb c = Mix(lush, dry, patch * 0.8);
    return Scale(c, 0.65 + 0.5 * blades);
  });
}

// The arrow, row by row: '1' outline, '3' fill, ' ' transparent.
constexpr std::array<std::string_view, 16> kArrow = {
    "1               ", "11              ", "131             ", "1331            ",
    "13331           ", "133331          ", "1333331         ", "13333331        ",
    "133333331       ", "1333333331      ", "13333311111     ", "1331331         ",
    "131 1331        ", "11  1331        ", "1    1331       ", "      11        ",
};

}  // namespace

std::vector<std::int16_t> MakeCursor() {
  std::vector<std::int16_t> values(256, 0);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const char ch = kArrow[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (ch != ' ') values[CursorIndex(c, r)] = static_cast<std::int16_t>(ch - '0');
    }
  }
  // A shadow to the lower right: the arrow moved one pixel down and one or
  // two to the right, wherever the arrow itself leaves room.
  std::vector<std::int16_t> shaded = values;
  for (int r = 0; r < 15; ++r) {
    for (int c = 0; c < 16; ++c) {
      if (values[CursorIndex(c, r)] == 0) continue;
      for (const int dc : {1, 2}) {
        if (c + dc < 16 && values[CursorIndex(c + dc, r + 1)] == 0) {
          shaded[CursorIndex(c + dc, r + 1)] = 2;
        }
      }
    }
  }
  return shaded;
}

std::vector<std::int16_t> MakeBumpMap() {
  std::vector<std::int16_t> heights(4096);
  for (int v = 0; v < 64; ++v) {
    for (int u = 0; u < 64; ++u) {
      // Sixteen domes of radius 7 on a 16-texel grid, with a faint ripple
      // between them so that flat parts are not dead flat.
      const double du = (u % 16) - 7.5;
      const double dv = (v % 16) - 7.5;
      const double r = std::hypot(du, dv) / 7.0;
      const double dome = r < 1.0 ? std::pow(std::cos(r * kPi / 2), 2.0) : 0.0;
      const double ripple = TileNoise(91, 8, u, v);
      heights[HeightIndex(u, v)] =
          static_cast<std::int16_t>(std::clamp(std::lround(36.0 * dome + 4.0 * ripple), 0L, 40L));
    }
  }
  return heights;
}

const std::vector<TextureMaker>& ShippedTextures() {
  static const std::vector<TextureMaker> makers = {
      {"checker", "8x8 squares, cream and slate", Checker},
      {"marble", "white marble with grey-blue veins", Marble},
      {"wood", "wood grain, rings along u", Wood},
      {"bricks", "four courses of red bricks", Bricks},
      {"granite", "speckled pink-grey granite", Granite},
      {"water", "blue water with wave highlights", Water},
      {"tiles", "sixteen glazed teal tiles", Tiles},
      {"grass", "green grass with dry patches", Grass},
  };
  return makers;
}

}  // namespace bsvtool
