// Fuzz target: arbitrary bytes as the files bsvtool reads. As a PNG for the
// "texture" conversion: either a clear error, or a picture whose size matches
// its pixels and a 64x64 texture of values within 0..255. As a .bsv for
// "topng": either a clear error or a picture of the image's zoomed size.
#include <algorithm>
#include <stdexcept>

#include "bsvtool/bsv_file.h"
#include "bsvtool/convert.h"
#include "bsvtool/png_file.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_targets.h"
#include "scratch_dir.h"

namespace fuzz {
namespace {

void PngToTexture(const std::filesystem::path& path) {
  bsvtool::Picture picture;
  try {
    picture = bsvtool::ReadPng(path);
  } catch (const std::runtime_error&) {
    return;  // the tool prints the message and exits with status 1
  }
  Check(picture.width > 0 && picture.height > 0 && picture.channels == 4,
        "png: a picture of RGBA pixels");
  Check(picture.data.size() ==
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4,
        "png: the pixel data fills the picture");
  const std::vector<std::int16_t> texels = bsvtool::ToTexture(picture);
  Check(texels.size() == 3 * 64 * 64, "png: a texture of three 64x64 planes");
  Check(
      std::all_of(texels.begin(), texels.end(), [](std::int16_t v) { return v >= 0 && v <= 255; }),
      "png: texel values within 0..255");
}

void BsvToPicture(const std::filesystem::path& path) {
  bsvtool::BsvImage image;
  try {
    image = bsvtool::ReadBsv(path);
  } catch (const std::runtime_error&) {
    return;
  }
  const bsvtool::Picture picture = bsvtool::ToPicture(image);
  const int side = image.kind == bsvtool::BsvKind::kCursor ? 16 * bsvtool::kCursorZoom
                                                           : 64 * bsvtool::kTextureZoom;
  Check(picture.width == side && picture.height == side && picture.channels == 3 &&
            picture.data.size() == static_cast<std::size_t>(side) * side * 3,
        "bsv: an RGB picture of the zoomed image");
}

}  // namespace

int FuzzBsvtool(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = ScratchDir("bsvtool") / "input";
  WriteHostFile(path, AsText({data, size}));
  PngToTexture(path);
  BsvToPicture(path);
  return 0;
}

}  // namespace fuzz

#ifdef RETRORAY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FuzzBsvtool(data, size);
}
#endif
