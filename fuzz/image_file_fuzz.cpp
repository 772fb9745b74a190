// Fuzz target: arbitrary bytes as a .bsv image file, read from the host file
// layer into each of the three destinations (a texture slot, the bump map, the
// cursor) and then used as the program uses them: a scene of every solid kind,
// textured with the file and bumped with it as the bump map, is traced, and
// the cursor is drawn at the screen's corners. The reader must copy exactly
// the data the file has, up to its length field and the destination's size,
// and leave the rest of the destination as it was.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "editor/draw.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "fuzz_targets.h"
#include "platform/host_dos_files.h"
#include "scene/bsv_format.h"
#include "scene/image_file.h"
#include "scene/scene_reader.h"
#include "scene_text_bytes.h"
#include "scratch_dir.h"
#include "traced_rays.h"

namespace fuzz {
namespace {

constexpr std::uint8_t kUntouched = 0xA5;

// Every solid kind in front of the three cameras, each with the image as its
// texture and a strong bump, under two lights.
constexpr std::string_view kTexturedScene =
    "light\nposition 0 20 -5\ncolor 31 63 31\nend\n"
    "light\nposition -10 5 30\ncolor 20 40 20\nend\n"
    "sphere\nposition 0 0 15\nradius 4\ntexture fuzz\nbumpity 3\nend\n"
    "plane\nnormal 0 1 0\nd -4\ntexture fuzz\nbumpity 1\nreflectivity 0.3\nend\n"
    "triangle\np1 -6 -3 12\np2 -2 3 12\np3 -6 3 12\ntexture fuzz\nbumpity 2\nend\n"
    "box\np1 4 -3 10\np2 7 1 14\ntexture fuzz\nbumpity 2\nopacity 0.5\nend\n"
    "cone\nposition -4 -4 20\nradius 3\nheight 6\ntexture fuzz\nbumpity 2\nend\n"
    "cylinder\nposition 5 -4 22\nradius 2\nheight 5\ntexture fuzz\nbumpity 2\n"
    "specularity 8 0.5\nend\n";

// Reads the file into a destination that starts all kUntouched and checks
// that exactly the bytes the file provides arrived, in order; returns how many.
std::size_t LoadChecked(platform::DosFiles& files, std::span<const std::uint8_t> file,
                        std::span<std::uint8_t> destination) {
  std::fill(destination.begin(), destination.end(), kUntouched);
  scene::LoadImageFile(files, "FUZZ.BSV", destination);  // names match without regard to case

  scene::bsv::Header header{};
  std::copy_n(file.begin(), std::min(file.size(), header.size()), header.begin());
  const std::size_t data = file.size() > header.size() ? file.size() - header.size() : 0;
  const std::size_t copied =
      std::min({std::size_t{scene::bsv::DataLength(header)}, data, destination.size()});
  Check(std::equal(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(copied),
                   file.begin() + static_cast<std::ptrdiff_t>(header.size())),
        "image: the data bytes copied in file order");
  Check(std::all_of(destination.begin() + static_cast<std::ptrdiff_t>(copied), destination.end(),
                    [](std::uint8_t b) { return b == kUntouched; }),
        "image: the rest of the destination untouched");
  return copied;
}

void DrawCursorChecked(program::ProgramState& state, int x, int y) {
  editor::ClearScreenBuffer(state.Canvas());
  editor::DrawMouseCursor(state.Canvas(), x, y);
  Check(state.screenBuffer.size() == static_cast<std::size_t>(editor::kScreenBufferBytes),
        "cursor: the ScreenBuffer keeps its size");
  for (int py = 0; py < editor::kScreenHeight; ++py) {
    for (int px = 0; px < editor::kScreenWidth; ++px) {
      const bool inCursor = px >= x && px < x + 16 && py >= y && py < y + 16;
      if (!inCursor) {
        Check(editor::ScreenBufferPixel(state.screenBuffer, px, py) == 0,
              "cursor: nothing drawn outside its 16x16 cell");
      }
    }
  }
}

}  // namespace

int FuzzImageFile(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& dir = ScratchDir("image");
  WriteHostFile(dir / "fuzz.bsv", AsText({data, size}));
  platform::HostDosFiles files(dir, dir);
  FuzzMachine machine(files);
  program::ProgramState& state = machine.state;
  const std::span<const std::uint8_t> file(data, size);

  scene::TextureTexels texels{};
  const std::size_t texelBytes = LoadChecked(files, file, scene::ImageBytes(texels));
  LoadChecked(files, file, scene::ImageBytes(state.bumpMap));
  LoadChecked(files, file, scene::ImageBytes(state.cursorImage));

  // The image as every object's texture (loaded again by the build, as the
  // program does) and as the bump map.
  state.sceneText = SceneTextFromBytes(kTexturedScene);
  scene::BuildScene(state.sceneText, state.scene, state.machine.files);
  Check(state.scene.counts.textureCount == 1 && state.scene.textures.size() == 2,
        "image: one texture slot");
  // The build re-creates the slot zeroed, so what the file lacks stays 0.
  const auto slot = scene::ImageBytes(state.scene.textures[1].texels);
  for (std::size_t i = 0; i < slot.size(); ++i) {
    Check(slot[i] == (i < texelBytes ? data[scene::bsv::kHeaderSize + i] : 0),
          "image: the texture slot holds the file's data, then zeros");
  }
  TraceRays(state, machine.pc);

  for (const auto& [x, y] :
       std::array<std::pair<int, int>, 4>{{{0, 0}, {160, 100}, {310, 190}, {319, 199}}}) {
    DrawCursorChecked(state, x, y);
  }
  return 0;
}

}  // namespace fuzz

#ifdef RETRORAY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FuzzImageFile(data, size);
}
#endif
