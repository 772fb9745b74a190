// The example scenes: each loads, stays within the format, and builds with
// exactly one record per block (no stray all-zero records); together they use
// every object kind and every property.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "common/test_machine.h"
#include "scene/next_word.h"
#include "scene/scene_load.h"
#include "scene/scene_reader.h"

namespace scene {
namespace {

namespace fs = std::filesystem;

// A directory is listed in no fixed order; sorting makes the scenes run, and their failures
// appear, in the same order each time.
std::vector<fs::path> ExampleScenes() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(RETRORAY_SOURCE_DIR) / "scenes")) {
    if (entry.path().extension() == ".scn") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> FileLines(const fs::path& path) {
  // Read as binary, so a carriage return stays in the line and is taken off by hand; files with
  // bare line feeds give the same lines.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The words that open a block, the six solids and the light. A header is counted only when the
// whole normalized line equals one of them.
const std::set<std::string> kKeywords = {"sphere", "plane", "triangle", "box",
                                         "light",  "cone",  "cylinder"};

// What every solid can carry, gathered over all the scenes.
struct Uses {
  // Kinds are kept by name, since each solid must be seen textured and bumped somewhere; for the
  // three flags below, one solid in one scene is enough.
  std::set<std::string> textured, bumped, kinds;
  bool transparent = false, mirrored = false, highlighted = false;
  // Adds one solid's surface to the tally. Nothing is ever taken back, so the order of scenes and
  // solids does not matter.
  void Note(const std::string& kind, const SurfaceProps& s) {
    kinds.insert(kind);
    // Texture slots count from 1, so 0 means that the solid has no texture.
    if (s.textureSlot > 0) textured.insert(kind);
    if (s.bumpity > 0) bumped.insert(kind);
    transparent |= s.opacity < 1;
    mirrored |= s.reflectivity > 0;
    highlighted |= s.specularStrength > 0;
  }
};

TEST(ExampleScenes, BuildOneRecordPerBlock) {
  const auto files = ExampleScenes();
  // Without this an empty folder would pass every check inside the loop, which would not run at
  // all.
  ASSERT_GE(files.size(), 8u);
  Uses uses;
  bool sawShowcase = false;
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    sawShowcase |= name == "showcase.scn";
    // Twelve characters are a DOS name of eight, a dot and three; showcase.scn fills them exactly.
    EXPECT_LE(name.size(), 12u) << name;
    const auto lines = FileLines(path);
    ASSERT_LE(lines.size(), 256u) << name;
    ASSERT_FALSE(lines.empty()) << name;
    // A comment first: a line the reader ignores.
    std::string first = NormalizeLine(lines[0]);
    const std::string firstWord = NextWord(first);
    // A blank first line fails as well, since its first word is empty.
    EXPECT_FALSE(kKeywords.count(firstWord) || firstWord == "texture" || firstWord.empty()) << name;

    std::map<std::string, int> headers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Measured after the carriage return is gone. Line numbers in these messages count from 0.
      EXPECT_LE(lines[i].size(), 80u) << name << " line " << i;
      const std::string line = NormalizeLine(lines[i]);
      if (kKeywords.count(line)) {
        // With at most 256 lines, numbered 0 to 255, a header may not stand on the very last one.
        EXPECT_LE(i, 254u) << name;
        ++headers[line];
      }
    }

    test_support::TestMachine m;
    // The load works on a copy in the machine's own folder, because loading can delete a scene
    // file that is empty; the source tree stays untouched.
    fs::copy_file(path, m.Dir() / name);
    LoadScene(m.state.machine.files, m.state.sceneText, m.state.sceneFileName, name);
    // Stops here if the name did not take, before the build and the counts below rest on this
    // scene's text.
    ASSERT_EQ(m.state.sceneFileName, name);
    BuildScene(m.state.sceneText, m.state.scene, m.state.machine.files);
    const Scene& s = m.state.scene;
    const ObjectCounts& n = s.counts;
    // A kind the scene does not use has no entry in headers; the lookup then gives 0, so a stray
    // record of that kind fails too.
    EXPECT_EQ(n.sphereCount, headers["sphere"]) << name;
    EXPECT_EQ(n.planeCount, headers["plane"]) << name;
    EXPECT_EQ(n.triangleCount, headers["triangle"]) << name;
    EXPECT_EQ(n.boxCount, headers["box"]) << name;
    EXPECT_EQ(n.coneCount, headers["cone"]) << name;
    EXPECT_EQ(n.cylinderCount, headers["cylinder"]) << name;
    EXPECT_EQ(n.lightCount, headers["light"]) << name;
    EXPECT_GE(n.lightCount, 1) << name;

    // Every block was opened and closed: solids carry their opacity, lights a
    // colour, triangles a normal, and every texture slot was filled.
    for (int i = 1; i <= n.sphereCount; ++i) {
      // Records are numbered from 1 up to and including the count, here and in the loops that
      // follow.
      EXPECT_GT(s.spheres[i].radius, 0) << name << " sphere " << i;
      EXPECT_GT(s.spheres[i].surface.opacity, 0) << name << " sphere " << i;
      uses.Note("sphere", s.spheres[i].surface);
    }
    for (int i = 1; i <= n.planeCount; ++i) {
      const Vec3 v = s.planes[i].normal;
      // The squared length of a unit vector is 1, compared with room for float rounding, so a
      // normal left unnormalized or all zero fails.
      EXPECT_FLOAT_EQ(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f) << name << " plane " << i;
      EXPECT_GT(s.planes[i].surface.opacity, 0) << name << " plane " << i;
      uses.Note("plane", s.planes[i].surface);
    }
    for (int i = 1; i <= n.triangleCount; ++i) {
      // Seen from the camera at the origin looking along +z.
      EXPECT_LT(s.triangles[i].normal.z, 0) << name << " triangle " << i;
      EXPECT_GT(s.triangles[i].surface.opacity, 0) << name << " triangle " << i;
      uses.Note("triangle", s.triangles[i].surface);
    }
    for (int i = 1; i <= n.boxCount; ++i) {
      EXPECT_GT(s.boxes[i].surface.opacity, 0) << name << " box " << i;
      uses.Note("box", s.boxes[i].surface);
    }
    for (int i = 1; i <= n.coneCount; ++i) {
      EXPECT_GT(s.cones[i].height, 0) << name << " cone " << i;
      EXPECT_GT(s.cones[i].surface.opacity, 0) << name << " cone " << i;
      uses.Note("cone", s.cones[i].surface);
    }
    for (int i = 1; i <= n.cylinderCount; ++i) {
      EXPECT_GT(s.cylinders[i].height, 0) << name << " cylinder " << i;
      EXPECT_GT(s.cylinders[i].surface.opacity, 0) << name << " cylinder " << i;
      uses.Note("cylinder", s.cylinders[i].surface);
    }
    for (int i = 1; i <= n.lightCount; ++i) {
      const auto& c = s.lights[i].color;
      // The sum lets a light of a single channel pass, such as 0 63 0, and fails only one that
      // gives no light.
      EXPECT_GT(c[0] + c[1] + c[2], 0) << name << " light " << i;
    }
    for (int i = 1; i <= n.textureCount; ++i) {
      EXPECT_NE(s.textures[i].fileName, "") << name << " texture slot " << i;
    }
  }
  EXPECT_TRUE(sawShowcase);
  // The light is left out, as it has no surface and is never passed to Note.
  const std::set<std::string> all = {"sphere", "plane", "triangle", "box", "cone", "cylinder"};
  // Checked after the loop because no single scene has to show everything; a kind missing here
  // appears in none of them.
  EXPECT_EQ(uses.kinds, all);
  EXPECT_EQ(uses.textured, all);
  EXPECT_EQ(uses.bumped, all);
  EXPECT_TRUE(uses.transparent);
  EXPECT_TRUE(uses.mirrored);
  EXPECT_TRUE(uses.highlighted);
}

}  // namespace
}  // namespace scene
