// Whole-program editor sessions: the program run headless with an input
// script in a fresh directory, its screenshots read back as palette indices
// and as text, as a user would see them.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/png_image.h"
#include "common/run_process.h"
#include "common/test_machine.h"
#include "console/console.h"
#include "display/palette.h"
#include "tables/tables.h"

namespace editor_test {

// A screenshot of the 320x200 editor screen, read back through the palette
// the editor runs with (the standard VGA colours and the grey ramp).
class EditorShot {
 public:
  EditorShot(test_support::PngImage png, const tables::LookupTables& tables,
             const platform::DacTable& palette)
      : png_(std::move(png)), tables_(tables), palette_(palette) {}
  int Width() const { return png_.width; }
  int Height() const { return png_.height; }
  // True when pixel (x, y) shows palette entry `index`.
  bool Is(int x, int y, int index) const {
    const std::uint8_t* p = png_.At(x, y);
    const platform::DacColor& c = palette_[static_cast<std::size_t>(index)];
    auto expand = [](std::uint8_t v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); };
    return p[0] == expand(c.red) && p[1] == expand(c.green) && p[2] == expand(c.blue);
  }
  const std::uint8_t* Rgb(int x, int y) const { return png_.At(x, y); }
  // The text drawn at (x, y) in colour fg: '?' for a cell that is no glyph.
  std::string TextAt(int x, int y, int count, int fg) const {
    std::string text;
    for (int i = 0; i < count; ++i) text.push_back(CharacterAt(x + 8 * i, y, fg));
    return text;
  }
  int Count(int index, int x1, int y1, int x2, int y2) const {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Is(x, y, index) ? 1 : 0;
    return n;
  }

 private:
  char CharacterAt(int x, int y, int fg) const {
    for (int c = 32; c <= 127; ++c) {
      bool same = true;
      for (int r = 0; r < 8 && same; ++r)
        for (int k = 0; k < 8 && same; ++k)
          same = Is(x + k, y + r, fg) == (tables_.Glyph(c, k, r) != 0);
      if (same) return static_cast<char>(c);
    }
    return '?';
  }
  test_support::PngImage png_;
  const tables::LookupTables& tables_;
  platform::DacTable palette_{};
};

class ProgramSession : public ::testing::Test {
 protected:
  ProgramSession() {
    machine_.SetGraphicsMode();
    tables::BuildGlyphTable(tables_, machine_.state.machine);
    display::SetGreyRamp(machine_.state.machine);
  }

  // Runs `retroray --headless --script script.txt --dir DIR [extra] tail`
  // in DIR, without a display.
  test_support::ProcessResult Run(const std::string& script, const std::vector<std::string>& tail,
                                  const std::vector<std::string>& extra = {}) {
    return Spawn(RETRORAY_EXECUTABLE, {"--headless"}, script, tail, extra);
  }

  // The same in a real window on a virtual X display (xvfb-run, which gives
  // the program its DISPLAY), without --headless; status -1 when xvfb-run
  // cannot be started.
  test_support::ProcessResult RunInWindow(const std::string& script,
                                          const std::vector<std::string>& tail) {
    // The system's display libraries keep allocations at exit that a
    // sanitizer build's leak check would count against the program; the
    // headless sessions check the program's own memory.
    return Spawn("/usr/bin/xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", RETRORAY_EXECUTABLE},
                 script, tail, {}, {"LSAN_OPTIONS=detect_leaks=0"});
  }

  std::filesystem::path Path(const std::string& name) const { return machine_.Dir() / name; }

  std::optional<EditorShot> Shot(const std::string& name) {
    auto png = test_support::ReadPng(Path(name));
    if (!png) return std::nullopt;
    return EditorShot(std::move(*png), tables_, machine_.pc.Dac());
  }

  test_support::TestMachine machine_;
  tables::LookupTables tables_;

 private:
  test_support::ProcessResult Spawn(const std::filesystem::path& executable,
                                    std::vector<std::string> args, const std::string& script,
                                    const std::vector<std::string>& tail,
                                    const std::vector<std::string>& extra,
                                    std::vector<std::string> environment = {}) {
    machine_.WriteFile("script.txt", script);
    for (const std::string& a :
         {std::string("--threads"), std::string("2"), std::string("--script"),
          Path("script.txt").string(), std::string("--dir"), machine_.Dir().string()})
      args.push_back(a);
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), tail.begin(), tail.end());
    test_support::ProcessOptions options;
    options.environment = std::move(environment);
    return test_support::RunProcess(executable, args, machine_.Dir(), options);
  }
};

}  // namespace editor_test
