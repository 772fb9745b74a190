// Conversions between .bsv images and pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "bsv_file.h"
#include "png_file.h"

namespace bsvtool {

// How many screen pixels one image value becomes in a picture for people.
constexpr int kTextureZoom = 8;
constexpr int kCursorZoom = 16;

// An RGB picture of the image, enlarged: a texture in its colours (column u,
// row v), a bump map in grey from low (dark) to high (light), a cursor over a
// checkerboard that shows what is transparent.
Picture ToPicture(const BsvImage& image);

// The picture scaled to 64x64 by area averaging (each texel the mean of the
// part of the picture it covers, weighted by alpha) as texture values 0..255:
// picture column x gives u, row y gives v.
std::vector<std::int16_t> ToTexture(const Picture& rgba);

// The picture at a quarter of its width and height (rounded up), as RGB: each
// pixel the alpha-weighted mean of the 4x4 block it covers, black where that
// block is wholly transparent. For the small pictures of a gallery.
Picture ToThumbnail(const Picture& rgba);

}  // namespace bsvtool
