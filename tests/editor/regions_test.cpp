// The mouse regions of the editor screen, shared by the highlight and the clicks.
#include <gtest/gtest.h>

#include "editor/editor_regions.h"

namespace editor {
namespace {

// Edges are inclusive. The five camera lines take eight rows each from y = 10 to 49, for x 0 to
// 159, and the right half holds Load in rows 10 to 17 and Save in 18 to 25. The text area spans
// the full width from 55 to 183; rows 186 to 193 are split at x = 160 into Render and Preview.
TEST(RegionAt, CoversTheButtonsCameraLinesAndTextArea) {
  struct Case {
    int x, y;
    Region region;
  };
  // The points sit on either side of the edges, and x = -1 and x = 320 check that positions off
  // the screen hit nothing.
  const Case cases[] = {
      {0, 10, Region::kXcam},        {159, 10, Region::kXcam},    {159, 17, Region::kXcam},
      {0, 18, Region::kYcam},        {80, 33, Region::kZcam},     {80, 34, Region::kXang},
      {80, 49, Region::kYang},       {160, 10, Region::kLoad},    {319, 17, Region::kLoad},
      {160, 18, Region::kSave},      {319, 25, Region::kSave},    {160, 26, Region::kNone},
      {160, 30, Region::kNone},      {319, 49, Region::kNone},    {0, 9, Region::kNone},
      {0, 50, Region::kNone},        {0, 54, Region::kNone},      {0, 55, Region::kTextArea},
      {319, 183, Region::kTextArea}, {0, 184, Region::kNone},     {0, 185, Region::kNone},
      {0, 186, Region::kRender},     {159, 193, Region::kRender}, {160, 186, Region::kPreview},
      {319, 193, Region::kPreview},  {0, 194, Region::kNone},     {0, 199, Region::kNone},
      {0, 0, Region::kNone},         {-1, 10, Region::kNone},     {320, 10, Region::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RegionAt(c.x, c.y), c.region) << "x=" << c.x << " y=" << c.y;
  }
}

}  // namespace
}  // namespace editor
