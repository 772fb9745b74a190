// LoadImageFile: header, then the data copied byte for byte.
#include "scene/image_file.h"

#include <algorithm>

#include "scene/bsv_format.h"

namespace scene {

void LoadImageFile(platform::DosFiles& files, std::string_view name,
                   std::span<std::uint8_t> destination) {
  files.OpenForReadingBytes(name);
  // The marker, segment and offset are not examined; a header cut short
  // leaves the length at what was read (0 when the length bytes are missing).
  bsv::Header header{};
  files.ReadBytes(header);
  const std::size_t length = std::min<std::size_t>(bsv::DataLength(header), destination.size());
  files.ReadBytes(destination.first(length));
  files.CloseFile();
}

}  // namespace scene
