// Reading and writing .bsv image files on the host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "scene/bsv_format.h"

namespace bsvtool {

// What a .bsv holds, told by its data length.
enum class BsvKind { kTexture, kBumpMap, kCursor };

struct BsvImage {
  BsvKind kind = BsvKind::kTexture;
  std::vector<std::int16_t> values;
};

// The texel of plane c (0 red, 1 green, 2 blue), u-index u and v-index v.
constexpr std::size_t TexelIndex(int c, int u, int v) {
  return static_cast<std::size_t>(c * 4096 + 64 * u + v);
}
// The bump map height of u-index u and v-index v (row v, column u).
constexpr std::size_t HeightIndex(int u, int v) { return static_cast<std::size_t>(u + 64 * v); }
// The cursor value of column c and row r (stored column by column).
constexpr std::size_t CursorIndex(int c, int r) { return static_cast<std::size_t>(16 * c + r); }

// Reads a texture, bump map or cursor; throws std::runtime_error with a
// message for a file that is missing, cut short or of another length.
BsvImage ReadBsv(const std::filesystem::path& path);

// Writes the values with a header giving their length in bytes.
void WriteBsv(const std::filesystem::path& path, const std::vector<std::int16_t>& values);

}  // namespace bsvtool
