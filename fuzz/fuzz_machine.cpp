// The start-up steps before the scene is loaded, with the tables and the
// fixed images made once per process: they never change.
#include "fuzz_machine.h"

#include <algorithm>

#include "bsvtool/images.h"
#include "console/console.h"
#include "display/palette.h"
#include "editor/draw.h"
#include "editor/mouse.h"
#include "memory_dos_files.h"
#include "scene/bsv_format.h"
#include "tables/tables.h"

namespace fuzz {
namespace {

// Tables built once on a machine of their own, as start-up builds them.
const tables::LookupTables& Tables() {
  static const tables::LookupTables tables = [] {
    platform::EmulatedPc pc;
    pc.EchoPrintedLines(false);
    MemoryDosFiles files{""};  // the tables read no file
    platform::Machine machine = pc.Connect(files);
    tables::LookupTables t;
    console::SetGraphicsMode(machine);
    tables::BuildGlyphTable(t, machine);
    tables::BuildAngleTables(t);
    return t;
  }();
  return tables;
}

template <std::size_t N>
std::array<std::int16_t, N> Fixed(const std::vector<std::int16_t>& values) {
  std::array<std::int16_t, N> out{};
  std::copy_n(values.begin(), std::min(values.size(), N), out.begin());
  return out;
}

}  // namespace

FuzzMachine::FuzzMachine(platform::DosFiles& files) : state(pc.Connect(files)) {
  static const scene::CursorImage cursor = Fixed<256>(bsvtool::MakeCursor());
  static const scene::BumpMap bumpMap =
      Fixed<scene::kImageSize * scene::kImageSize>(bsvtool::MakeBumpMap());
  pc.EchoPrintedLines(false);
  editor::ClearScreenBuffer(state.Canvas());
  state.previewSaveBuffer.assign(editor::kPreviewSaveBufferBytes, 0);
  console::SetGraphicsMode(state.machine);
  display::SetGreyRamp(state.machine);
  state.tables = Tables();
  // The mode set left the screen clear, so the mouse needs only its reset.
  state.mousePresent = editor::MouseReset(state.machine);
  state.cursorImage = cursor;
  state.bumpMap = bumpMap;
  state.threads = 1;  // one thread: the order of every poll is the input's
}

std::string BsvFileBytes(const std::vector<std::int16_t>& values) {
  const auto header =
      scene::bsv::MakeHeader(static_cast<std::uint16_t>(values.size() * sizeof(std::int16_t)));
  std::string bytes(header.begin(), header.end());
  for (const std::int16_t v : values) {
    const auto u = static_cast<std::uint16_t>(v);
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

const std::string& ShippedTextureFile() {
  static const std::string bytes = BsvFileBytes(bsvtool::ShippedTextures().front().make());
  return bytes;
}

}  // namespace fuzz
