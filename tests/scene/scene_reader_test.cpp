// BuildScene: the blocks, the values, and the places where the count pass and
// the parse pass disagree.
#include "scene/scene_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/program_end.h"
#include "scene_files.h"

namespace scene {
namespace {

using testing::LookedIn;
using testing::SceneFolder;
using testing::TextOf;

// Vectors compared as arrays, so that a failure prints the components.
std::array<float, 3> Xyz(const Vec3& v) { return {v.x, v.y, v.z}; }

// The slot holds its name in a fixed array padded with blanks. For an unused slot the search finds
// nothing, npos + 1 wraps to 0 and the result is empty.
std::string SlotName(const TextureSlot& slot) {
  std::string name(slot.name.begin(), slot.name.end());
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

// Starts from a new Scene each time, so nothing from an earlier build can show. The tests about
// building twice call BuildScene directly for that reason. The folder supplies the files, as a
// texture line makes the build read one.
Scene Build(const std::vector<std::string>& lines, SceneFolder& folder) {
  Scene scene;
  BuildScene(TextOf(lines), scene, folder.files);
  return scene;
}

// One sphere block (the lines between its header and "end") and the record it gives.
TEST(BuildScene, SphereLinesGiveTheseFields) {
  struct Case {
    std::vector<std::string> body;
    Vec3 position;
    float radius;
    std::array<std::int16_t, 3> color;
    float opacity, specularExponent, specularStrength;
  };
  // Colours are rounded to whole numbers with halves going to the even one, and then held to 16
  // bits: 10.5 gives 10, 11.5 gives 12, -2.5 gives -2, and 99999 gives 32767. In "color 31 0" the
  // repeated last value is the 0, so both green and blue are 0.
  const Case cases[] = {
      {{"position 0 0 20", "radius 5", "opacity 0.5"}, {0, 0, 20}, 5, {0, 0, 0}, 0.5f, 0, 0},
      {{}, {0, 0, 0}, 0, {0, 0, 0}, 1, 0, 0},              // opaque by default
      {{"position 5"}, {5, 5, 5}, 0, {0, 0, 0}, 1, 0, 0},  // last value repeats
      {{"position 1 2"}, {1, 2, 2}, 0, {0, 0, 0}, 1, 0, 0},
      {{"position 1  2 3"}, {1, 0, 2}, 0, {0, 0, 0}, 1, 0, 0},  // two blanks: an empty 0
      {{"color 31 0"}, {0, 0, 0}, 0, {31, 0, 0}, 1, 0, 0},
      {{"color 10.5 11.5 -2.5"}, {0, 0, 0}, 0, {10, 12, -2}, 1, 0, 0},
      {{"color 99999 -99999 7"}, {0, 0, 0}, 0, {32767, -32768, 7}, 1, 0, 0},
      {{"specularity 8"}, {0, 0, 0}, 0, {0, 0, 0}, 1, 8, 8},
      {{"specularity 20 0.7 9"}, {0, 0, 0}, 0, {0, 0, 0}, 1, 20, 0.7f},
      {{"radius"}, {0, 0, 0}, 0, {0, 0, 0}, 1, 0, 0},  // its own keyword reads 0
      {{"radius 2 3"}, {0, 0, 0}, 2, {0, 0, 0}, 1, 0, 0},
      {{"radius 2", "radius 4"}, {0, 0, 0}, 4, {0, 0, 0}, 1, 0, 0},  // the later line wins
      {{"  RADIUS 3  ", "Position 1 2 3"}, {1, 2, 3}, 3, {0, 0, 0}, 1, 0, 0},
      {{"radius\t3", "height 9", "normal 1 1 1", "p1 4 4 4", "radius3"},
       {0, 0, 0},
       0,
       {0, 0, 0},
       1,
       0,
       0},  // not a sphere's lines
      {{"radius abc", "opacity 1e-1"}, {0, 0, 0}, 0, {0, 0, 0}, 0.1f, 0, 0},
      {{"opacity"}, {0, 0, 0}, 0, {0, 0, 0}, 0, 0, 0},
  };
  // The body goes between a header and an "end" of its own, so a row can be empty and still make a
  // sphere with the default values.
  for (const auto& c : cases) {
    SceneFolder folder;
    std::vector<std::string> lines{"sphere"};
    lines.insert(lines.end(), c.body.begin(), c.body.end());
    lines.push_back("end");
    const Scene scene = Build(lines, folder);
    // The leading :: is needed, because inside this namespace a plain "testing" means
    // scene::testing.
    const std::string row = ::testing::PrintToString(c.body);
    // Fatal, because record 1 exists only if the header was counted.
    ASSERT_EQ(scene.counts.sphereCount, 1) << row;
    const Sphere& s = scene.spheres[1];
    EXPECT_EQ(Xyz(s.position), Xyz(c.position)) << row;
    EXPECT_EQ(s.radius, c.radius) << row;
    EXPECT_EQ(s.surface.color, c.color) << row;
    EXPECT_EQ(s.surface.opacity, c.opacity) << row;
    EXPECT_EQ(s.surface.specularExponent, c.specularExponent) << row;
    EXPECT_EQ(s.surface.specularStrength, c.specularStrength) << row;
    // Slot 0 stands for no texture, since slots are counted from 1.
    EXPECT_EQ(s.surface.textureSlot, 0) << row;
  }
}

TEST(BuildScene, HeadersAndEndsInAnyCase) {
  SceneFolder folder;
  // A header has to stand alone on its line apart from blanks, while "end" may be followed by
  // other words. If "end of the second sphere" did not close its block, the third radius would
  // overwrite the second.
  const Scene scene = Build({"  SPHERE  ", "radius 1", "END", "Sphere", "radius 2",
                             "end of the second sphere", "sphere", "radius 3", "  eNd  "},
                            folder);
  ASSERT_EQ(scene.counts.sphereCount, 3);
  EXPECT_EQ(scene.spheres[1].radius, 1);
  EXPECT_EQ(scene.spheres[2].radius, 2);
  EXPECT_EQ(scene.spheres[3].radius, 3);
}

TEST(BuildScene, EveryKindReadsItsLines) {
  SceneFolder folder;
  // One block of each kind besides the sphere, each with properties that differ from block to
  // block, so a line read into the wrong table or field shows. The light also gets lines that
  // belong to surfaces and solids, and these must not disturb its position or colour.
  const Scene scene = Build({"plane",
                             "normal 0 2 0",
                             "d -3.5",
                             "color 1 2 3",
                             "reflectivity 0.25",
                             "end",
                             "triangle",
                             "p1 0 0 5",
                             "p2 1 0 5",
                             "p3 0 1 5",
                             "bumpity 2",
                             "end",
                             "box",
                             "p1 -1 -2 -3",
                             "p2 4 5 6",
                             "opacity 0.3",
                             "end",
                             "cone",
                             "position 1 2 3",
                             "radius 4",
                             "height 5",
                             "specularity 10 0.5",
                             "end",
                             "cylinder",
                             "position 6 7 8",
                             "radius 9",
                             "height 10",
                             "color 5",
                             "end",
                             "light",
                             "position -10 20 -30",
                             "color 32 64 32",
                             "opacity 0.5",
                             "radius 3",
                             "end"},
                            folder);
  const ObjectCounts& n = scene.counts;
  // Six blocks, six records. The separate checks below then make sure that each kind has one of
  // them.
  EXPECT_EQ(
      n.planeCount + n.triangleCount + n.boxCount + n.coneCount + n.cylinderCount + n.lightCount,
      6);
  ASSERT_EQ(n.planeCount, 1);
  EXPECT_EQ(Xyz(scene.planes[1].normal), Xyz(Vec3{0, 2, 0}));  // as written
  // The constant is a whole number: -3.5 lies halfway between -3 and -4 and goes to the even one.
  EXPECT_EQ(scene.planes[1].d, -4);
  EXPECT_EQ(scene.planes[1].surface.color, (std::array<std::int16_t, 3>{1, 2, 3}));
  EXPECT_EQ(scene.planes[1].surface.reflectivity, 0.25f);
  ASSERT_EQ(n.triangleCount, 1);
  EXPECT_EQ(Xyz(scene.triangles[1].p3), Xyz(Vec3{0, 1, 5}));
  EXPECT_EQ(scene.triangles[1].surface.bumpity, 2);
  ASSERT_EQ(n.boxCount, 1);
  EXPECT_EQ(Xyz(scene.boxes[1].p1), Xyz(Vec3{-1, -2, -3}));
  EXPECT_EQ(Xyz(scene.boxes[1].p2), Xyz(Vec3{4, 5, 6}));
  EXPECT_EQ(scene.boxes[1].surface.opacity, 0.3f);
  ASSERT_EQ(n.coneCount, 1);
  EXPECT_EQ(Xyz(scene.cones[1].position), Xyz(Vec3{1, 2, 3}));
  EXPECT_EQ(scene.cones[1].radius, 4);
  EXPECT_EQ(scene.cones[1].height, 5);
  EXPECT_EQ(scene.cones[1].surface.specularStrength, 0.5f);
  ASSERT_EQ(n.cylinderCount, 1);
  EXPECT_EQ(Xyz(scene.cylinders[1].position), Xyz(Vec3{6, 7, 8}));
  EXPECT_EQ(scene.cylinders[1].height, 10);
  // The single value 5 repeats for green and blue, as it does for a position.
  EXPECT_EQ(scene.cylinders[1].surface.color, (std::array<std::int16_t, 3>{5, 5, 5}));
  // This block has no opacity line, so it keeps the opaque default that is set when a block is
  // opened.
  EXPECT_EQ(scene.cylinders[1].surface.opacity, 1.0f);
  ASSERT_EQ(n.lightCount, 1);
  EXPECT_EQ(Xyz(scene.lights[1].position), Xyz(Vec3{-10, 20, -30}));
  EXPECT_EQ(scene.lights[1].color, (std::array<std::int16_t, 3>{32, 64, 32}));
}

TEST(BuildScene, PlaneConstantRoundsHalvesToEven) {
  struct Case {
    const char* word;
    std::int16_t d;
  };
  // 2.5 goes down to 2 and 3.5 up to 4, so halves are neither cut off nor always rounded up. 2.51
  // is past the half and gives 3. 1e6 does not fit in 16 bits and stops at 32767 instead of
  // wrapping.
  const Case cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.51", 3}, {"1e6", 32767}};
  for (const auto& c : cases) {
    SceneFolder folder;
    const Scene scene = Build({"plane", std::string("d ") + c.word, "end"}, folder);
    EXPECT_EQ(scene.planes[1].d, c.d) << c.word;
  }
}

TEST(BuildScene, TriangleNormalFollowsTheCornerOrder) {
  SceneFolder folder;
  // With e1 = p2 - p1 and e2 = p3 - p1 the normal is e2 x e1, brought to length 1. The first
  // triangle has e1 = (1,0,0) and e2 = (0,1,0), which gives (0,0,-1). The second has its last two
  // corners the other way round, so its normal points the other way: (0,0,9) becomes (0,0,1).
  const Scene scene =
      Build({"triangle", "p1 0 0 5", "p2 1 0 5", "p3 0 1 5", "end", "triangle", "p1 0 0 5",
             "p2 0 3 5", "p3 3 0 5", "end", "triangle", "p1 1 2 3", "p2 1 2 4", "p3 1 4 3", "end"},
            folder);
  EXPECT_EQ(Xyz(scene.triangles[1].normal), Xyz(Vec3{0, 0, -1}));
  // d is the normal times a corner: (0,0,-1) times (0,0,5) is -5. It changes sign with the normal,
  // so both must come from the same corner order.
  EXPECT_EQ(scene.triangles[1].d, -5);
  EXPECT_EQ(Xyz(scene.triangles[2].normal), Xyz(Vec3{0, 0, 1}));
  EXPECT_EQ(scene.triangles[2].d, 5);
  // e1 = (0,0,1), e2 = (0,2,0): n = e2 x e1 = (2, 0, 0).
  EXPECT_EQ(Xyz(scene.triangles[3].normal), Xyz(Vec3{1, 0, 0}));
  EXPECT_EQ(scene.triangles[3].d, 1);
}

TEST(BuildScene, TriangleWithoutAreaGetsANormalThatHitsNothing) {
  SceneFolder folder;
  // Three ways to have no usable area. The first has its corners on one line. The second gives
  // only p1, so p2 and p3 stay 0 0 0 and both edges are the same. The third has edges so long that
  // their product, about 9e76, does not fit in a float.
  const Scene scene =
      Build({"triangle", "p1 0 0 5", "p2 1 1 5", "p3 2 2 5", "end", "triangle", "p1 3 3 3", "end",
             "triangle", "p1 0 0 0", "p2 3e38 0 0", "p3 0 3e38 0", "end"},
            folder);
  ASSERT_EQ(scene.counts.triangleCount, 3);
  for (int i = 1; i <= 3; ++i) {
    // Scaling such a normal to length 1 would divide by zero or by infinity. The record has to
    // hold plain zeros instead, with no value that is not a number.
    EXPECT_EQ(Xyz(scene.triangles[i].normal), Xyz(Vec3{0, 0, 0})) << i;
    EXPECT_EQ(scene.triangles[i].d, 0) << i;
  }
}

TEST(BuildScene, AHeaderWithMoreWordsIsCountedButOpensNoBlock) {
  // Wherever the stray header stands, the two real blocks fill records 1 and 2
  // and record 3 stays all zero.
  const std::vector<std::vector<std::string>> texts = {
      {"sphere 9", "sphere", "radius 1", "end", "sphere", "radius 2", "end"},
      {"sphere", "radius 1", "end", "sphere 9", "sphere", "radius 2", "end"},
      {"sphere", "radius 1", "end", "sphere", "radius 2", "end", "sphere is here"},
  };
  // The count pass goes by the first word and finds three spheres, while the parse pass opens a
  // block only for a header that stands alone and finds two. Records are filled in the order the
  // blocks open, so the spare one is the last in every arrangement.
  for (const auto& lines : texts) {
    SceneFolder folder;
    const Scene scene = Build(lines, folder);
    const std::string row = ::testing::PrintToString(lines);
    ASSERT_EQ(scene.counts.sphereCount, 3) << row;
    EXPECT_EQ(scene.spheres[1].radius, 1) << row;
    EXPECT_EQ(scene.spheres[2].radius, 2) << row;
    EXPECT_EQ(scene.spheres[3].radius, 0) << row;
    // The opacity tells the two cases apart: a block that was opened, even an empty one, has 1,
    // and a record no block was opened for has 0.
    EXPECT_EQ(scene.spheres[3].surface.opacity, 0) << row;
  }
}

TEST(BuildScene, HeadersAreLookedForOnLinesUpTo254) {
  SceneFolder folder;
  // A full text, so the indices below are the real last lines.
  std::vector<std::string> lines(256);
  // The last index at which a header still opens a block.
  lines[254] = "sphere";
  lines[255] = "radius 4";  // read as the block's line: the text ends, the block closes
  Scene scene = Build(lines, folder);
  ASSERT_EQ(scene.counts.sphereCount, 1);
  EXPECT_EQ(scene.spheres[1].radius, 4);
  EXPECT_EQ(scene.spheres[1].surface.opacity, 1);

  // The same scene moved down by one line. The header is now on the last line, so it adds to the
  // count but its record stays as it was zeroed.
  lines[254] = "";
  lines[255] = "sphere";  // counted, never opened
  scene = Build(lines, folder);
  ASSERT_EQ(scene.counts.sphereCount, 1);
  // Opacity 0 and not the default 1 shows that the block was not opened.
  EXPECT_EQ(scene.spheres[1].surface.opacity, 0);
}

TEST(BuildScene, ABlockOpenAtTheEndOfTheTextKeepsWhatWasRead) {
  SceneFolder folder;
  // The block has no "end", and blank lines at 253 and 254 lie between its corners. Blank lines do
  // not close a block, so the third corner on the very last line still belongs to it.
  std::vector<std::string> lines(256);
  lines[250] = "triangle";
  lines[251] = "p1 0 0 5";
  lines[252] = "p2 1 0 5";
  lines[255] = "p3 0 1 5";
  const Scene scene = Build(lines, folder);
  ASSERT_EQ(scene.counts.triangleCount, 1);
  EXPECT_EQ(Xyz(scene.triangles[1].p3), Xyz(Vec3{0, 1, 5}));
  // The normal is worked out when the block closes, not while its lines are read. It is right here
  // only if the end of the text closes the block as an "end" would.
  EXPECT_EQ(Xyz(scene.triangles[1].normal), Xyz(Vec3{0, 0, -1}));
  EXPECT_EQ(scene.triangles[1].surface.opacity, 1);
}

TEST(BuildScene, ABlockWithoutEndSwallowsTheFollowingBlocks) {
  SceneFolder folder;
  // The sphere stays open until the first "end", so the plane's header opens nothing. "normal" is
  // no sphere property and is dropped, "color" and the second "radius" are taken.
  const Scene scene = Build({"sphere", "radius 1", "plane", "normal 0 1 0", "color 9 9 9",
                             "radius 7", "end", "sphere", "radius 3", "end"},
                            folder);
  // The count pass does not know about open blocks and counts the swallowed plane too, which
  // leaves it an empty record.
  ASSERT_EQ(scene.counts.sphereCount, 2);
  ASSERT_EQ(scene.counts.planeCount, 1);
  // The plane's lines went to the open sphere where a sphere accepts them.
  EXPECT_EQ(scene.spheres[1].radius, 7);
  EXPECT_EQ(scene.spheres[1].surface.color, (std::array<std::int16_t, 3>{9, 9, 9}));
  // The "end" closed the first sphere, so reading is back in step and the next block gets record
  // 2.
  EXPECT_EQ(scene.spheres[2].radius, 3);
  EXPECT_EQ(Xyz(scene.planes[1].normal), Xyz(Vec3{0, 0, 0}));
  // Nothing opened the plane, so not even the default opacity was set.
  EXPECT_EQ(scene.planes[1].surface.opacity, 0);
}

TEST(BuildScene, LinesOutsideBlocksAreIgnored) {
  SceneFolder folder;
  // "a sphere in front" begins with "a", so it is neither counted nor opened. The radius and
  // colour before the header, and each "end" without a block, must leave no trace in the sphere
  // that follows.
  const Scene scene = Build(
      {"a sphere in front", "radius 9", "end", "color 1 2 3", "sphere", "radius 2", "end", "end"},
      folder);
  ASSERT_EQ(scene.counts.sphereCount, 1);
  EXPECT_EQ(scene.spheres[1].radius, 2);
  EXPECT_EQ(scene.spheres[1].surface.color, (std::array<std::int16_t, 3>{0, 0, 0}));
}

TEST(BuildScene, EmptyTextCountsNothingAndKeepsTheTables) {
  SceneFolder folder;
  Scene scene;
  BuildScene(TextOf({"sphere", "radius 5", "end"}), scene, folder.files);
  // The second build uses the same Scene on purpose, to show what a text without objects leaves of
  // the first.
  BuildScene(SceneText{}, scene, folder.files);
  EXPECT_EQ(scene.counts.sphereCount, 0);
  EXPECT_EQ(scene.counts.textureCount, 0);
  // Nothing reads a table whose count is 0, and it is left as it was.
  ASSERT_EQ(scene.spheres.size(), 2u);
  EXPECT_EQ(scene.spheres[1].radius, 5);
}

TEST(BuildScene, ARebuildStartsFromZeroedRecords) {
  SceneFolder folder;
  Scene scene;
  BuildScene(TextOf({"sphere", "radius 5", "color 1 1 1", "end"}), scene, folder.files);
  // Both sphere blocks are empty, so a value in record 1 could only be left over from the first
  // build.
  BuildScene(TextOf({"sphere", "end", "sphere", "end"}), scene, folder.files);
  // Two spheres make three entries, because index 0 is not used for a sphere.
  ASSERT_EQ(scene.spheres.size(), 3u);
  EXPECT_EQ(scene.spheres[1].radius, 0);
  EXPECT_EQ(scene.spheres[1].surface.color, (std::array<std::int16_t, 3>{0, 0, 0}));
}

TEST(BuildScene, TexturesAreCountedByNameAndSharedByFile) {
  SceneFolder folder;
  folder.WriteTexture("marble.bsv", 100);
  folder.WriteTexture("wood.bsv", 50);
  folder.WriteTexture("wood.img", 20);
  // Names are compared without regard to case, and one without an extension gets ".bsv" when its
  // file is looked for. "marble" and "marble.bsv" are therefore two names for the count but one
  // file, which is loaded into one slot.
  const Scene scene =
      Build({"sphere", "texture marble", "end", "box", "texture MARBLE", "end", "cone",
             "texture marble.bsv", "end", "plane", "texture Marble", "end", "triangle",
             "texture wood.img", "end", "cylinder", "texture wood", "end"},
            folder);
  // marble, marble.bsv, wood.img and wood are four names but three files.
  EXPECT_EQ(scene.counts.textureCount, 4);
  // Sized by the count of names plus the unused index 0, so there is always room for the files,
  // which can be fewer.
  ASSERT_EQ(scene.textures.size(), 5u);
  EXPECT_EQ(scene.spheres[1].surface.textureSlot, 1);
  EXPECT_EQ(scene.boxes[1].surface.textureSlot, 1);
  EXPECT_EQ(scene.cones[1].surface.textureSlot, 1);
  EXPECT_EQ(scene.planes[1].surface.textureSlot, 1);
  // Slots are given out in the order in which the files are first used. The triangle stands before
  // the cylinder in the text, so wood.img gets 2 and wood.bsv 3.
  EXPECT_EQ(scene.triangles[1].surface.textureSlot, 2);
  EXPECT_EQ(scene.cylinders[1].surface.textureSlot, 3);
  EXPECT_EQ(SlotName(scene.textures[1]), "marble.bsv");
  EXPECT_EQ(SlotName(scene.textures[2]), "wood.img");
  EXPECT_EQ(SlotName(scene.textures[3]), "wood.bsv");
  // Four slots were made and three files loaded, so the last slot keeps an empty name and zero
  // texels.
  EXPECT_EQ(SlotName(scene.textures[4]), "");
  EXPECT_EQ(scene.textures[1].texels[0], 100);
  EXPECT_EQ(scene.textures[1].texels[4096], 101);   // green plane
  EXPECT_EQ(scene.textures[1].texels[12287], 102);  // last blue texel
  // The two wood files hold different values, which shows that the extension decides which one is
  // read.
  EXPECT_EQ(scene.textures[2].texels[0], 20);
  EXPECT_EQ(scene.textures[3].texels[0], 50);
  EXPECT_EQ(scene.textures[4].texels[0], 0);
}

TEST(BuildScene, TextureLinesOutsideBlocksAreCountedButFillNoSlot) {
  SceneFolder folder;
  folder.WriteTexture("wood.bsv", 7);
  // "nothere" has no file. The build gets through only because a texture line outside a block is
  // not loaded, and the one inside the light is ignored as well.
  const Scene scene = Build({"texture nothere", "light", "texture wood", "end", "sphere",
                             "texture wood", "end", "texture wood"},
                            folder);
  // The two distinct names are "nothere" and "wood". The repeated "wood" adds nothing.
  EXPECT_EQ(scene.counts.textureCount, 2);
  EXPECT_EQ(scene.spheres[1].surface.textureSlot, 1);
  EXPECT_EQ(SlotName(scene.textures[1]), "wood.bsv");
  EXPECT_EQ(SlotName(scene.textures[2]), "");
}

TEST(BuildScene, TextureAloneUsesTheNameTexture) {
  SceneFolder folder;
  // With no name after it, the keyword is itself the last word on the line and is read as the
  // name, much as "radius" alone reads its own keyword as a number.
  folder.WriteTexture("texture.bsv", 3);
  const Scene scene = Build({"sphere", "texture", "end"}, folder);
  EXPECT_EQ(scene.spheres[1].surface.textureSlot, 1);
  EXPECT_EQ(SlotName(scene.textures[1]), "texture.bsv");
}

TEST(BuildScene, LongTextureNamesKeepTwelveCharactersAndShareTheirSlot) {
  SceneFolder folder;
  // The two names agree in far more than their first twelve characters. They must still be told
  // apart, so the files hold different values.
  folder.WriteTexture("longtexturename.bsv", 9);
  folder.WriteTexture("longtexturenames.bsv", 8);
  const Scene scene =
      Build({"sphere", "texture longtexturename", "end", "box", "texture longtexturename", "end",
             "cone", "texture longtexturenames", "end"},
            folder);
  EXPECT_EQ(scene.counts.textureCount, 2);
  // The sphere and the box give the same long name and share a slot. A comparison with the twelve
  // characters kept in the slot would never match the full name and would load the file twice.
  EXPECT_EQ(scene.spheres[1].surface.textureSlot, 1);
  EXPECT_EQ(scene.boxes[1].surface.textureSlot, 1);
  EXPECT_EQ(scene.cones[1].surface.textureSlot, 2);
  EXPECT_EQ(SlotName(scene.textures[1]), "longtexturen");
  // The 8 comes from the second file, so the full name was used to open it and not the shortened
  // one.
  EXPECT_EQ(scene.textures[2].texels[0], 8);
}

TEST(BuildScene, TexturesAreReadAgainAtEveryBuild) {
  SceneFolder folder;
  folder.WriteTexture("marble.bsv", 1);
  Scene scene;
  const SceneText text = TextOf({"sphere", "texture marble", "end"});
  BuildScene(text, scene, folder.files);
  EXPECT_EQ(scene.textures[1].texels[0], 1);
  // Replaces the file between two builds of the same text, so a texture kept from the first build
  // would show up as a 1.
  folder.WriteBsv("marble.bsv", 2, {77});  // shorter: the rest of the slot is zero again
  BuildScene(text, scene, folder.files);
  EXPECT_EQ(scene.textures[1].texels[0], 77);
  EXPECT_EQ(scene.textures[1].texels[1], 0);
}

TEST(BuildScene, AMissingTextureEndsTheProgram) {
  SceneFolder folder;
  Scene scene;
  ::testing::internal::CaptureStderr();
  try {
    // The capital in "Granite" is there for the message, which gives the name in lower case with
    // the extension added.
    BuildScene(TextOf({"sphere", "texture Granite", "end"}), scene, folder.files);
    // Records the failure and goes on. A fatal one would leave the test before the captured error
    // output is collected below.
    ADD_FAILURE() << "no ProgramEnd";
  } catch (const platform::ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  // The second line lists the folders searched, in order, so that a user can see where the file
  // should have been.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "File not found: granite.bsv\nretroray: looked in: " + LookedIn(folder) + "\n");
}

TEST(CountObjects, CountsFirstWordsEverywhere) {
  // Whole first words count, in any case and with anything after them: "cone 1" and "LIGHT here"
  // are counted, "lights" is another word and is not. A texture's name is the second word alone,
  // so "texture a b" names "a" once more.
  const SceneText text =
      TextOf({"sphere", "light", "cone 1", "cylinder", "box", "triangle", "plane", "end", "lights",
              "LIGHT here", "texture a", "texture a b", "texture  a", "texture"});
  // The count pass by itself needs no files, so the textures named here do not have to exist.
  const ObjectCounts n = CountObjects(text);
  EXPECT_EQ(n.sphereCount, 1);
  EXPECT_EQ(n.lightCount, 2);
  EXPECT_EQ(n.coneCount, 1);
  EXPECT_EQ(n.cylinderCount, 1);
  EXPECT_EQ(n.boxCount, 1);
  EXPECT_EQ(n.triangleCount, 1);
  EXPECT_EQ(n.planeCount, 1);
  // "a", "" (two blanks) and "texture" are the distinct names.
  EXPECT_EQ(n.textureCount, 3);
}

}  // namespace
}  // namespace scene
