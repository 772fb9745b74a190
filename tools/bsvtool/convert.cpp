// Pictures to look at, and pictures made into textures.
#include "convert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace bsvtool {
namespace {

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

Picture Blank(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.channels = 3;
  p.data.assign(static_cast<std::size_t>(width) * height * 3, 0);
  return p;
}

// Paints the zoom x zoom square of cell (cx, cy).
void Fill(Picture& p, int zoom, int cx, int cy, std::array<std::uint8_t, 3> rgb) {
  for (int y = cy * zoom; y < (cy + 1) * zoom; ++y) {
    for (int x = cx * zoom; x < (cx + 1) * zoom; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 3;
      std::copy(rgb.begin(), rgb.end(), p.data.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
}

Picture TexturePicture(const std::vector<std::int16_t>& texels) {
  Picture p = Blank(64 * kTextureZoom, 64 * kTextureZoom);
  for (int u = 0; u < 64; ++u) {
    for (int v = 0; v < 64; ++v) {
      Fill(p, kTextureZoom, u, v,
           {Byte(texels[TexelIndex(0, u, v)]), Byte(texels[TexelIndex(1, u, v)]),
            Byte(texels[TexelIndex(2, u, v)])});
    }
  }
  return p;
}

Picture BumpPicture(const std::vector<std::int16_t>& heights) {
  // Greys spread over the map's own range, so that shallow maps show too.
  const auto [lo, hi] = std::minmax_element(heights.begin(), heights.end());
  const int range = *hi - *lo;
  Picture p = Blank(64 * kTextureZoom, 64 * kTextureZoom);
  for (int v = 0; v < 64; ++v) {
    for (int u = 0; u < 64; ++u) {
      const int h = heights[HeightIndex(u, v)] - *lo;
      const std::uint8_t grey = range == 0 ? 128 : Byte(h * 255 / range);
      Fill(p, kTextureZoom, u, v, {grey, grey, grey});
    }
  }
  return p;
}

Picture CursorPicture(const std::vector<std::int16_t>& values) {
  Picture p = Blank(16 * kCursorZoom, 16 * kCursorZoom);
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < 16; ++r) {
      const std::uint8_t board = (c + r) % 2 == 0 ? 150 : 110;
      std::array<std::uint8_t, 3> rgb = {board, board, board};
      switch (values[CursorIndex(c, r)]) {
        case 1:
          rgb = {0, 0, 0};
          break;
        case 2:
          rgb = {60, 60, 90};
          break;  // shade: darkens what lies under it
        case 3:
          rgb = {255, 255, 255};
          break;
        default:
          break;  // 0 and any other value leave the screen as it is
      }
      Fill(p, kCursorZoom, c, r, rgb);
    }
  }
  return p;
}

// The share of source pixel i (of n) that falls in target cell t of 64.
// Works in units of 1/(64 n) so that the edges are exact integers.
double Overlap(int i, int n, int t) {
  const long lo = std::max<long>(static_cast<long>(i) * 64, static_cast<long>(t) * n);
  const long hi = std::min<long>(static_cast<long>(i + 1) * 64, static_cast<long>(t + 1) * n);
  return hi > lo ? static_cast<double>(hi - lo) : 0.0;
}

// The first and last of the 64 target cells that source pixel i of n touches.
std::pair<int, int> Cells(int i, int n) {
  const long first = static_cast<long>(i) * 64 / n;
  const long last = (static_cast<long>(i + 1) * 64 - 1) / n;
  return {static_cast<int>(first), static_cast<int>(std::min(last, 63L))};
}

}  // namespace

Picture ToPicture(const BsvImage& image) {
  switch (image.kind) {
    case BsvKind::kTexture:
      return TexturePicture(image.values);
    case BsvKind::kBumpMap:
      return BumpPicture(image.values);
    case BsvKind::kCursor:
      return CursorPicture(image.values);
  }
  throw std::logic_error("unknown image kind");
}

std::vector<std::int16_t> ToTexture(const Picture& rgba) {
  if (rgba.channels != 4 || rgba.width <= 0 || rgba.height <= 0) {
    throw std::runtime_error("empty picture");
  }
  // Sums per target texel of alpha-weighted colour and of weight.
  std::vector<std::array<double, 4>> sums(64 * 64, {0, 0, 0, 0});
  for (int y = 0; y < rgba.height; ++y) {
    const auto [ty0, ty1] = Cells(y, rgba.height);
    for (int x = 0; x < rgba.width; ++x) {
      const std::uint8_t* px = &rgba.data[(static_cast<std::size_t>(y) * rgba.width + x) * 4];
      const auto [tx0, tx1] = Cells(x, rgba.width);
      for (int ty = ty0; ty <= ty1; ++ty) {
        const double wy = Overlap(y, rgba.height, ty);
        for (int tx = tx0; tx <= tx1; ++tx) {
          const double w = wy * Overlap(x, rgba.width, tx) * px[3];
          if (w == 0) continue;
          auto& s = sums[static_cast<std::size_t>(tx * 64 + ty)];
          s[0] += w * px[0];
          s[1] += w * px[1];
          s[2] += w * px[2];
          s[3] += w;
        }
      }
    }
  }
  std::vector<std::int16_t> texels(3 * 4096, 0);
  for (int u = 0; u < 64; ++u) {
    for (int v = 0; v < 64; ++v) {
      const auto& s = sums[static_cast<std::size_t>(u * 64 + v)];
      if (s[3] == 0) continue;  // wholly transparent: black
      for (int c = 0; c < 3; ++c) {
        texels[TexelIndex(c, u, v)] =
            static_cast<std::int16_t>(std::clamp(std::lround(s[c] / s[3]), 0L, 255L));
      }
    }
  }
  return texels;
}

Picture ToThumbnail(const Picture& rgba) {
  if (rgba.channels != 4 || rgba.width <= 0 || rgba.height <= 0) {
    throw std::runtime_error("empty picture");
  }
  constexpr int kShrink = 4;
  Picture p = Blank((rgba.width + kShrink - 1) / kShrink, (rgba.height + kShrink - 1) / kShrink);
  for (int ty = 0; ty < p.height; ++ty) {
    for (int tx = 0; tx < p.width; ++tx) {
      // Integer sums: a block of 16 pixels of 255 x 255 stays far below 2^31.
      std::array<long, 3> sum = {0, 0, 0};
      long weight = 0;
      for (int y = ty * kShrink; y < std::min(rgba.height, (ty + 1) * kShrink); ++y) {
        for (int x = tx * kShrink; x < std::min(rgba.width, (tx + 1) * kShrink); ++x) {
          const std::uint8_t* px = &rgba.data[(static_cast<std::size_t>(y) * rgba.width + x) * 4];
          for (int c = 0; c < 3; ++c) sum[static_cast<std::size_t>(c)] += long{px[c]} * px[3];
          weight += px[3];
        }
      }
      if (weight == 0) continue;  // wholly transparent: black
      const std::size_t at = (static_cast<std::size_t>(ty) * p.width + tx) * 3;
      for (int c = 0; c < 3; ++c) {
        p.data[at + static_cast<std::size_t>(c)] =
            Byte(static_cast<int>((sum[static_cast<std::size_t>(c)] + weight / 2) / weight));
      }
    }
  }
  return p;
}

}  // namespace bsvtool
