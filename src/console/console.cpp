// Console services: keyboard, VGA graphics and text modes, the BIOS teletype
// and the end of the program, each one platform call.
#include "console/console.h"

#include "platform/program_end.h"

namespace console {

std::optional<std::uint8_t> PollKey(platform::Machine& m) { return m.keyboard.PollKey(); }

std::optional<std::uint8_t> PollKeyIdle(platform::Machine& m) { return m.keyboard.PollKeyIdle(); }

std::uint8_t WaitForKey(platform::Machine& m) {
  for (;;) {
    if (const auto key = m.keyboard.PollKeyIdle()) return *key;
  }
}

namespace {

Key CompleteKey(platform::Machine& m, std::uint8_t first) {
  if (first != 0) return Key{false, first};
  // The scan code is queued together with its 0; a missing one reads as scan
  // code 0, which no key uses.
  return Key{true, m.keyboard.PollKey().value_or(0)};
}

}  // namespace

std::optional<Key> PollWholeKeyNow(platform::Machine& m) {
  const auto first = m.keyboard.PollKey();
  if (!first) return std::nullopt;
  return CompleteKey(m, *first);
}

std::optional<Key> ReadKey(platform::Machine& m) {
  const auto first = m.keyboard.PollKeyIdle();
  if (!first) return std::nullopt;
  return CompleteKey(m, *first);
}

std::optional<Key> ReadEditorCycleKey(platform::Machine& m) {
  const auto first = m.keyboard.PollKeyEditorCycle();
  if (!first) return std::nullopt;
  return CompleteKey(m, *first);
}

Key WaitForWholeKey(platform::Machine& m) { return CompleteKey(m, WaitForKey(m)); }

void SetGraphicsMode(platform::Machine& m) {
  platform::RegisterBlock regs;
  regs.ax = 0x0013;
  m.video.Interrupt10(regs, false);
}

void SetTextMode(platform::Machine& m) {
  platform::RegisterBlock regs;
  regs.ax = 0x0003;
  m.video.Interrupt10(regs, false);
}

void ClearScreen(platform::Machine& m) {
  // Offsets 0 to 63,999 set to 0 as one run of words: the bytes the program's
  // loop of byte stores sets, in one call instead of 64,000.
  m.video.FillA000Words(0, 0, 320 * 200 / 2);
}

void PrintAt(platform::Machine& m, char c) { m.video.PrintAt(c); }

std::uint8_t ReadPixel(platform::Machine& m, int x, int y) {
  return m.video.ReadA000(static_cast<std::uint16_t>(320 * y + x));
}

std::uint8_t ReadFrameBuffer(platform::Machine& m, std::uint16_t offset) {
  return m.video.ReadA000(offset);
}

void WriteFrameBuffer(platform::Machine& m, std::uint16_t offset, std::uint8_t value) {
  m.video.WriteA000(offset, value);
}

void PrintLine(platform::Machine& m, std::string_view text) { m.video.PrintLine(text); }

void EndProgram(platform::Machine& m, int status) {
  m.files.CloseFile();
  throw platform::ProgramEnd{status};
}

}  // namespace console
