// Fuzz target: arbitrary bytes as the scene text, built into the scene and
// traced. Beyond "no crash, no undefined behaviour" it checks what the reader
// promises: the counts are those of the text, counted here apart from the
// reader, the tables have the count pass's size, the parse pass never opens
// more blocks of a kind than were counted, every texture a block names has its
// own slot loaded once, a triangle's normal is a unit vector or zero, and every
// traced colour lies within the 5:6:5 ranges.
#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "fuzz_machine.h"
#include "fuzz_targets.h"
#include "memory_dos_files.h"
#include "scene/next_word.h"
#include "scene/scene_check.h"
#include "scene/scene_reader.h"
#include "scene/texture.h"
#include "scene_text_bytes.h"
#include "traced_rays.h"

namespace fuzz {
namespace {

constexpr std::array<std::string_view, 7> kKeywords = {"sphere", "plane", "triangle", "box",
                                                       "light",  "cone",  "cylinder"};
constexpr int kLightKeyword = 4;

// What the parse pass can reach, walked the way the text format defines it:
// the blocks opened per keyword and the texture files named inside solid blocks.
struct Reachable {
  std::array<int, 7> blocks{};
  std::set<std::string> textureFiles;
};

Reachable ReachableBlocks(const scene::SceneText& text) {
  Reachable r;
  int i = 0;
  do {
    const std::string header = scene::NormalizeLine(text.Line(i++));
    int kind = -1;
    for (int k = 0; k < 7; ++k) {
      if (header == kKeywords[static_cast<std::size_t>(k)]) kind = k;
    }
    if (kind < 0) continue;
    ++r.blocks[static_cast<std::size_t>(kind)];
    while (i < scene::kSceneLines) {
      std::string rest = scene::NormalizeLine(text.Line(i++));
      const std::string keyword = scene::NextWord(rest);
      if (keyword == "end") break;
      if (keyword == "texture" && kind != kLightKeyword) {
        r.textureFiles.insert(scene::TextureFileName(scene::NextWord(rest)));
      }
    }
  } while (i < scene::kSceneLines - 1);
  return r;
}

// The count pass as the text format defines it, worked apart from the
// reader's: every line whose first word is an object keyword, wherever it
// stands, and the distinct second words of the lines whose first word is
// "texture".
struct Counted {
  std::array<int, 7> objects{};
  int textures = 0;
};

Counted CountedInText(const scene::SceneText& text) {
  Counted c;
  std::set<std::string> names;
  for (int i = 0; i < scene::kSceneLines; ++i) {
    std::string rest = scene::NormalizeLine(text.Line(i));
    const std::string first = scene::NextWord(rest);
    for (std::size_t k = 0; k < kKeywords.size(); ++k) c.objects[k] += first == kKeywords[k];
    if (first == "texture") names.insert(scene::NextWord(rest));
  }
  c.textures = static_cast<int>(names.size());
  return c;
}

template <typename Record>
void CheckTable(const std::vector<Record>& table, std::int16_t count, int reachable,
                const char* kind) {
  if (count == 0) return;  // left as the last build had it, and never read
  if (table.size() != static_cast<std::size_t>(count) + 1) {
    Fail(std::string(kind) + ": table size differs from its count");
  }
  if (reachable > count) Fail(std::string(kind) + ": more blocks than the count pass counted");
}

template <typename Solid>
void CheckSolids(const std::vector<Solid>& table, const scene::Scene& s, int reachable) {
  if (table.size() < 2) return;
  for (std::size_t j = 1; j < table.size(); ++j) {
    const scene::SurfaceProps& p = table[j].surface;
    Check(p.textureSlot >= 0 && p.textureSlot <= s.counts.textureCount,
          "texture slot within the texture table");
    if (p.textureSlot > 0) {
      Check(!s.textures[static_cast<std::size_t>(p.textureSlot)].fileName.empty(),
            "texture slot in use was loaded");
    }
    // Records after the last block reached were never opened: all zero.
    if (static_cast<int>(j) > reachable) {
      Check(p.opacity == 0 && p.textureSlot == 0, "record never reached stays zero");
    }
  }
}

void CheckTextures(const scene::Scene& s, const Reachable& r, const MemoryDosFiles& files) {
  if (r.textureFiles.empty()) return;
  Check(static_cast<int>(r.textureFiles.size()) <= s.counts.textureCount,
        "no more texture files than counted names");
  const std::string& image = ShippedTextureFile();
  for (const std::string& name : r.textureFiles) {
    bool found = false;
    for (std::size_t j = 1; j < s.textures.size() && !found; ++j) {
      const scene::TextureSlot& slot = s.textures[j];
      if (slot.fileName != name) continue;
      found = true;
      Check(std::memcmp(slot.texels.data(), image.data() + 7, sizeof slot.texels) == 0,
            "texture slot holds its file's texels");
    }
    if (!found) Fail("texture named in a block has no slot: " + name);
    const auto opens = files.ImageOpens().find(name);
    Check(opens != files.ImageOpens().end() && opens->second == 1,
          "each texture file read once per build");
  }
}

void CheckTriangleNormals(const scene::Scene& s) {
  if (s.counts.triangleCount == 0) return;
  for (std::size_t j = 1; j < s.triangles.size(); ++j) {
    const tracer::Vec3 n = s.triangles[j].normal;
    const bool zero = n.x == 0 && n.y == 0 && n.z == 0;
    const double length = std::sqrt(double{n.x} * n.x + double{n.y} * n.y + double{n.z} * n.z);
    Check(zero || std::fabs(length - 1.0) < 1e-3, "triangle normal is a unit vector or zero");
  }
}

}  // namespace

int FuzzSceneText(const std::uint8_t* data, std::size_t size) {
  MemoryDosFiles files(ShippedTextureFile());
  FuzzMachine machine(files);
  program::ProgramState& state = machine.state;
  state.sceneText = SceneTextFromBytes(AsText({data, size}));

  scene::BuildScene(state.sceneText, state.scene, state.machine.files);
  const scene::Scene& s = state.scene;
  // In the order of kKeywords.
  const std::int16_t counts[] = {s.counts.sphereCount,  s.counts.planeCount, s.counts.triangleCount,
                                 s.counts.boxCount,     s.counts.lightCount, s.counts.coneCount,
                                 s.counts.cylinderCount};
  const Counted counted = CountedInText(state.sceneText);
  for (std::size_t k = 0; k < kKeywords.size(); ++k) {
    if (counts[k] != counted.objects[k]) Fail(std::string(kKeywords[k]) + ": count not the text's");
  }
  Check(s.counts.textureCount == counted.textures, "texture count: the distinct names of the text");

  const Reachable r = ReachableBlocks(state.sceneText);
  const auto& b = r.blocks;
  CheckTable(s.spheres, s.counts.sphereCount, b[0], "sphere");
  CheckTable(s.planes, s.counts.planeCount, b[1], "plane");
  CheckTable(s.triangles, s.counts.triangleCount, b[2], "triangle");
  CheckTable(s.boxes, s.counts.boxCount, b[3], "box");
  CheckTable(s.lights, s.counts.lightCount, b[4], "light");
  CheckTable(s.cones, s.counts.coneCount, b[5], "cone");
  CheckTable(s.cylinders, s.counts.cylinderCount, b[6], "cylinder");
  CheckTable(s.textures, s.counts.textureCount, 0, "texture");
  CheckSolids(s.spheres, s, b[0]);
  CheckSolids(s.planes, s, b[1]);
  CheckSolids(s.triangles, s, b[2]);
  CheckSolids(s.boxes, s, b[3]);
  CheckSolids(s.cones, s, b[5]);
  CheckSolids(s.cylinders, s, b[6]);
  CheckTextures(s, r, files);
  CheckTriangleNormals(s);

  // The checker on the same text: those about the whole picture at line 0
  // first, then at most one warning per line of the text, in line order, and
  // a word for every record the parse pass never reached.
  const auto warnings = scene::CheckSceneText(state.sceneText, nullptr);
  for (std::size_t k = 0; k < warnings.size(); ++k) {
    Check(warnings[k].line >= 0 && warnings[k].line <= scene::kSceneLines,
          "warning on a line of the text or on the whole picture");
    Check(k == 0 || warnings[k - 1].line < warnings[k].line ||
              (warnings[k - 1].line == 0 && warnings[k].line == 0),
          "one warning per line, in order");
  }
  for (std::size_t k = 0; k < 7; ++k) {
    if (counts[k] > b[k])
      Check(!warnings.empty(), "an empty record counted but not reached is reported");
  }

  TraceRays(state, machine.pc);
  return 0;
}

}  // namespace fuzz

#ifdef RETRORAY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::FuzzSceneText(data, size);
}
#endif
