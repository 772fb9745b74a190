// The progress line's text and when it is drawn, on a clock the test moves.
#include "frontend/common/progress_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace frontend {
namespace {

TEST(ProgressText, PercentElapsedAndLeft) {
  struct Case {
    double fraction, elapsed;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 0.4, "rendering   0%  0:00 elapsed"},
      {0.005, 3, "rendering   0%  0:03 elapsed"},  // too early to tell what is left
      {0.25, 10, "rendering  25%  0:10 elapsed, 0:30 left"},
      {0.5, 61, "rendering  50%  1:01 elapsed, 1:01 left"},
      {0.999, 5, "rendering  99%  0:05 elapsed, 0:00 left"},
      {1.0, 3700, "rendering 100%  1:01:40 elapsed, 0:00 left"},
      {1.5, 1, "rendering 100%  0:01 elapsed, 0:00 left"},
      {NAN, 1, "rendering   0%  0:01 elapsed"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressText("rendering", c.fraction, c.elapsed), c.text);
}

// What the line wrote to a temporary file.
std::string Written(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text.push_back(static_cast<char>(c));
  return text;
}

TEST(ProgressLineDrawing, AfterASecondAFewTimesASecondThenCleared) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  double now = 100;
  {
    ProgressLine line(f, true, "exporting", [&] { return now; });
    line.Start();
    now = 100.5;
    line.Update(0.1);
    EXPECT_EQ(Written(f), "") << "nothing within the first second";
    now = 101.2;
    line.Update(0.5);
    now = 101.25;
    line.Update(0.51);  // too soon after the last redraw
    now = 102.0;
    line.Update(1.0);
    line.Finish();
    line.Finish();  // once cleared, nothing more
  }
  const std::string first = "exporting  50%  0:01 elapsed, 0:01 left";
  const std::string second = "exporting 100%  0:02 elapsed, 0:00 left";
  std::fseek(f, 0, SEEK_SET);
  EXPECT_EQ(Written(f),
            "\r" + first + "\r" + second + "\r" + std::string(second.size(), ' ') + "\r");
  std::fclose(f);
}

TEST(ProgressLineDrawing, DisabledWritesNothing) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  double now = 0;
  {
    ProgressLine line(f, false, "rendering", [&] { return now; });
    now = 5;
    line.Update(0.5);
  }
  EXPECT_EQ(Written(f), "");
  std::fclose(f);
}

}  // namespace
}  // namespace frontend
