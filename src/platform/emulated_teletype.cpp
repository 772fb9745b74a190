// The BIOS teletype of the emulated PC: characters drawn with the 8x8 font in
// mode 0x13, 40 columns by 25 rows, colour 15 on colour 0.
#include <algorithm>
#include <cstdio>

#include "platform/emulated_pc.h"
#include "platform/font8x8.h"

namespace platform {
namespace {

constexpr std::uint8_t kTextColor = 15;
constexpr int kColumns = EmulatedPc::kVgaWidth / 8;
constexpr int kRows = EmulatedPc::kVgaHeight / 8;

}  // namespace

void EmulatedPc::DrawGlyph(char c, int column, int row) {
  const int code = static_cast<unsigned char>(c);
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t bits = FontRow(code, y);
    std::uint8_t* line = &frameBuffer_[(row * 8 + y) * kVgaWidth + column * 8];
    for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? kTextColor : 0;
  }
}

// Text and VESA modes show nothing of it here: the text screen is never
// presented, and the teletype is not used in the high-colour mode.
void EmulatedPc::PrintAt(char c) {
  if (mode_ == VideoMode::kVga13) DrawGlyph(c, 0, 0);
}

void EmulatedPc::NewTextLine() {
  if (++textRow_ < kRows) return;
  // Past the last row the screen scrolls up by one text row.
  const int rowBytes = 8 * kVgaWidth;
  std::copy(frameBuffer_.begin() + rowBytes, frameBuffer_.end(), frameBuffer_.begin());
  std::fill(frameBuffer_.end() - rowBytes, frameBuffer_.end(), std::uint8_t{0});
  textRow_ = kRows - 1;
}

void EmulatedPc::PrintLine(std::string_view text) {
  printedLines_.emplace_back(text);
  if (echoLines_) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
  if (mode_ != VideoMode::kVga13) return;
  int column = 0;
  for (const char c : text) {
    if (column == kColumns) {
      NewTextLine();
      column = 0;
    }
    DrawGlyph(c, column++, textRow_);
  }
  NewTextLine();
}

}  // namespace platform
