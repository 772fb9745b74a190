// The editor frame: layout, camera value texts, text view and cursor cell,
// hover highlight and the mouse cursor on top.
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/draw.h"
#include "editor/editor_fixture.h"

namespace editor {
namespace {

class EditorScreenTest : public editor_test::EditorFixture {
 protected:
  void Draw(int mx, int my) {
    ClearScreenBuffer(state_.Canvas());
    DrawEditorScreen(state_, mx, my);
  }
  int CountIn(std::uint8_t c, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += BufferPixel(x, y) == c ? 1 : 0;
    return n;
  }
};

TEST(CameraValueText, BlankBeforeValuesThatAreNotNegative) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {{0.0f, " 0"},          {-0.0f, " 0"},  {-5.0f, "-5"}, {32767.0f, " 32767"},
                        {-32768.0f, "-32768"}, {12.0f, " 12"}, {0.5f, " 0.5"}};
  for (const auto& c : cases) EXPECT_EQ(CameraValueText(c.value), c.text) << c.value;
  EXPECT_EQ(CameraValueText(std::int16_t{0}), " 0");
  EXPECT_EQ(CameraValueText(std::int16_t{-12}), "-12");
  EXPECT_EQ(CameraValueText(std::int16_t{300}), " 300");
  EXPECT_EQ(CameraValueText(std::int16_t{-32768}), "-32768");
}

TEST_F(EditorScreenTest, LayoutWithTheCameraAtItsStart) {
  Draw(0, 199);
  EXPECT_EQ(TextAt(0, 0, 6, 15), "Camera");
  EXPECT_EQ(TextAt(160, 0, 5, 15), "Scene");
  EXPECT_EQ(TextAt(2, 10, 8, 15), "Xcam: 0 ");
  EXPECT_EQ(TextAt(2, 18, 8, 15), "Ycam: 0 ");
  EXPECT_EQ(TextAt(2, 26, 8, 15), "Zcam: 0 ");
  EXPECT_EQ(TextAt(2, 34, 8, 15), "Xang: 0 ");
  EXPECT_EQ(TextAt(2, 42, 8, 15), "Yang: 0 ");
  EXPECT_EQ(TextAt(162, 10, 4, 15), "Load");
  EXPECT_EQ(TextAt(162, 18, 4, 15), "Save");
  EXPECT_EQ(TextAt(0, 186, 6, 15), "Render");
  EXPECT_EQ(TextAt(160, 186, 7, 15), "Preview");
  // Frames, separators, and the empty column 159 between the frames.
  for (const auto& [x, y] : {std::pair{0, 8},
                             {158, 8},
                             {0, 51},
                             {158, 51},
                             {160, 8},
                             {319, 8},
                             {160, 51},
                             {319, 51},
                             {0, 30},
                             {158, 30},
                             {319, 30}})
    EXPECT_EQ(BufferPixel(x, y), 15) << x << "," << y;
  for (int y = 0; y < 200; ++y) {
    const bool separator = y == 53 || y == 184;
    EXPECT_EQ(BufferPixel(159, y) == 15, separator) << "column 159, row " << y;
  }
  EXPECT_EQ(CountIn(15, 0, 53, 319, 53), 320);
  EXPECT_EQ(CountIn(15, 0, 184, 319, 184), 320);
  // The scene panel below "Save" is empty.
  EXPECT_EQ(CountIn(15, 161, 26, 318, 49), 0);
  // The text cursor cell: a blank at line 0, column 1 is a solid light-blue cell.
  EXPECT_EQ(CountIn(9, 0, 55, 7, 62), 64);
}

TEST_F(EditorScreenTest, CameraValuesFollowTheirLabels) {
  state_.camera.Xcam = -5;
  state_.camera.Ycam = 120;
  state_.camera.Yang = -12;
  state_.camera.Xang = 255;
  Draw(0, 199);
  EXPECT_EQ(TextAt(2, 10, 8, 15), "Xcam:-5 ");
  EXPECT_EQ(TextAt(2, 18, 9, 15), "Ycam: 120");
  EXPECT_EQ(TextAt(2, 34, 9, 15), "Xang: 255");
  EXPECT_EQ(TextAt(2, 42, 8, 15), "Yang:-12");
}

TEST_F(EditorScreenTest, HighlightFollowsTheMouseRegions) {
  struct Case {
    int mx, my;
    int x, y, length;  // the element drawn in 9 on 0, or length 0 for none
  };
  const Case cases[] = {
      {159, 10, 2, 10, 7}, {0, 17, 2, 10, 7},       {80, 18, 2, 18, 7},    {80, 26, 2, 26, 7},
      {80, 41, 2, 34, 7},  {80, 49, 2, 42, 7},      {160, 10, 162, 10, 4}, {319, 25, 162, 18, 4},
      {0, 186, 0, 186, 6}, {319, 193, 160, 186, 7}, {160, 30, 0, 0, 0},    {0, 194, 0, 0, 0},
      {100, 100, 0, 0, 0}, {0, 52, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Draw(c.mx, c.my);
    // Light blue outside the text cursor cell belongs to the highlight.
    const int highlighted = CountIn(9, 0, 0, 319, 199) - CountIn(9, 0, 55, 7, 62);
    if (c.length == 0) {
      EXPECT_EQ(highlighted, 0) << c.mx << "," << c.my;
    } else {
      EXPECT_GT(highlighted, 0) << c.mx << "," << c.my;
      EXPECT_EQ(CountIn(9, c.x, c.y, c.x + 8 * c.length - 1, c.y + 7), highlighted)
          << c.mx << "," << c.my;
      EXPECT_EQ(CountIn(15, c.x, c.y, c.x + 8 * c.length - 1, c.y + 7), 0) << c.mx << "," << c.my;
    }
  }
}

TEST_F(EditorScreenTest, TextViewShowsSixteenRowsOfFortyColumns) {
  for (int i = 0; i < 256; ++i) {
    std::string line;
    for (int c = 0; c < 80; ++c) line.push_back(static_cast<char>('A' + (i + c) % 26));
    state_.sceneText.SetLine(i, line);
  }
  state_.editorState = {10, 42, 0, 1, 0};
  Draw(0, 199);
  for (int k = 0; k < 16; ++k) {
    const std::string expected = std::string(state_.sceneText.Line(10 + k).substr(41, 39)) + " ";
    EXPECT_EQ(TextAt(0, 55 + 8 * k, 40, 15), expected) << "row " << k;
  }
  // Column 319 and the row below the view stay black apart from the separator.
  EXPECT_EQ(CountIn(15, 319, 55, 319, 183), 0);
}

TEST_F(EditorScreenTest, TextCursorCellShowsTheCharacterUnderIt) {
  state_.sceneText.SetLine(3, "sphere");
  state_.editorState = {0, 1, 3, 2, 0};
  Draw(0, 199);
  const int x = 8, y = 55 + 24;
  EXPECT_EQ(CharacterAt(x, y, 15), 'p');
  EXPECT_EQ(CountIn(9, x, y, x + 7, y + 7) + CountIn(15, x, y, x + 7, y + 7), 64);
  EXPECT_GT(CountIn(9, x, y, x + 7, y + 7), 0);
  EXPECT_EQ(CountIn(9, 0, 55, 319, 182), CountIn(9, x, y, x + 7, y + 7));
}

TEST_F(EditorScreenTest, TextCursorCellOutsideTheViewOrAtColumn81) {
  struct Case {
    EditorState es;
    int blue;  // light-blue pixels anywhere on the frame
    int x, y;  // a pixel of the cell when blue > 0
  };
  const Case cases[] = {
      {{0, 42, 0, 81, 0}, 0, 0, 0},  // column 81: no cell
      // One row below the view: drawn over the separator, then the "Render"
      // cell covers its lower five rows.
      {{0, 1, 16, 1, 0}, 24, 0, 183},
      {{0, 20, 0, 10, 0}, 0, 0, 0},     // left of the view: off the screen
      {{0, 1, 0, 41, 0}, 0, 0, 0},      // right of the view: x 320 is off the screen
      {{0, 1, 0, 40, 0}, 56, 312, 55},  // the last shown column: column 319 never gets text
  };
  for (const auto& c : cases) {
    state_.editorState = c.es;
    Draw(0, 199);
    EXPECT_EQ(CountIn(9, 0, 0, 319, 199), c.blue) << c.es.CursorLine << "," << c.es.CursorColumn;
    if (c.blue > 0) {
      EXPECT_EQ(BufferPixel(c.x, c.y), 9);
    }
  }
}

TEST_F(EditorScreenTest, MouseCursorIsDrawnOverHighlightAndTextCursorCell) {
  state_.cursorImage.fill(1);  // a black 16x16 square
  Draw(0, 55);
  EXPECT_EQ(CountIn(9, 0, 55, 7, 62), 0);
  Draw(2, 10);
  EXPECT_EQ(CountIn(0, 2, 10, 17, 25), 256);
  EXPECT_GT(CountIn(9, 18, 10, 158, 17), 0);
}

}  // namespace
}  // namespace editor
