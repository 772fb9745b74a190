// .bsv files: the header of scene/bsv_format.h, then 16-bit little-endian values.
// A .bsv is small: no more than its length field can give is ever read.
#include "bsv_file.h"

#include <stdexcept>
#include <string>

#include "host_files.h"
#include "platform/host_file_replacement.h"

namespace bsvtool {

// Turns .bsv files into 16-bit values and back. Reading takes the data length from the header,
// lets it alone decide the image kind, then joins byte pairs into signed values. Writing builds
// the header from the value count and hands header and data to a file replacement in one piece.
BsvImage ReadBsv(const std::filesystem::path& path) {
  const std::vector<char> bytes = ReadAtMost(path, scene::bsv::kHeaderSize + std::size_t{0xFFFF});
  if (bytes.size() < scene::bsv::kHeaderSize) {
    throw std::runtime_error(path.string() + ": too short for a .bsv header");
  }
  scene::bsv::Header header{};
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(bytes[i]);
  const std::uint16_t length = scene::bsv::DataLength(header);
  BsvImage image;
  switch (length) {
    case scene::bsv::kTextureLength:
      image.kind = BsvKind::kTexture;
      break;
    case scene::bsv::kBumpMapLength:
      image.kind = BsvKind::kBumpMap;
      break;
    case scene::bsv::kCursorLength:
      image.kind = BsvKind::kCursor;
      break;
    default:
      throw std::runtime_error(path.string() + ": data length " + std::to_string(length) +
                               " is not a texture (24576), bump map (8192) or cursor (512)");
  }
  // Only a shortfall is an error; bytes after the declared length are ignored.
  if (bytes.size() < scene::bsv::kHeaderSize + length) {
    throw std::runtime_error(path.string() + ": file ends before its " + std::to_string(length) +
                             " data bytes");
  }
  image.values.resize(length / 2);
  for (std::size_t i = 0; i < image.values.size(); ++i) {
    // Going through uint8_t keeps a negative char from sign-extending into the high byte: FE FF
    // gives 0xFFFE, stored as -2.
    const auto lo = static_cast<std::uint8_t>(bytes[scene::bsv::kHeaderSize + 2 * i]);
    const auto hi = static_cast<std::uint8_t>(bytes[scene::bsv::kHeaderSize + 2 * i + 1]);
    image.values[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  return image;
}

// Any count up to 32767 is written, but ReadBsv accepts only 12288, 4096 or 256 values.
void WriteBsv(const std::filesystem::path& path, const std::vector<std::int16_t>& values) {
  // Checked before the cast below, which would otherwise wrap the length.
  if (values.size() * 2 > 0xFFFF) throw std::runtime_error("image too large for a .bsv file");
  const auto header = scene::bsv::MakeHeader(static_cast<std::uint16_t>(values.size() * 2));
  std::string bytes(header.begin(), header.end());
  for (const std::int16_t v : values) {
    const auto u = static_cast<std::uint16_t>(v);
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  platform::FileReplacement file;
  // A failed Begin is reported as a NameError, a failed Write or Commit as a plain runtime_error.
  if (!file.Begin(path)) ThrowFileError(file, true);
  if (!file.Write(bytes) || !file.Commit()) ThrowFileError(file, false);
}

}  // namespace bsvtool
