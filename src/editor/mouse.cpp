// Mouse access. The driver is reached through the platform's interrupt 0x33
// operation, which takes and returns the four registers the way the program's
// small calling routine would; no machine code is built or run.
#include "editor/mouse.h"

#include "console/console.h"

namespace editor {

void MouseCall(platform::Machine& m, std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
               std::int16_t& dx) {
  auto rax = static_cast<std::uint16_t>(ax);
  auto rbx = static_cast<std::uint16_t>(bx);
  auto rcx = static_cast<std::uint16_t>(cx);
  auto rdx = static_cast<std::uint16_t>(dx);
  m.mouse.Interrupt33(rax, rbx, rcx, rdx);
  ax = static_cast<std::int16_t>(rax);
  bx = static_cast<std::int16_t>(rbx);
  cx = static_cast<std::int16_t>(rcx);
  dx = static_cast<std::int16_t>(rdx);
}

std::int16_t MouseInit(platform::Machine& m) {
  console::ClearScreen(m);
  return MouseReset(m);
}

std::int16_t MouseReset(platform::Machine& m) {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  MouseCall(m, ax, bx, cx, dx);
  return ax;
}

MouseState MouseStatus(platform::Machine& m) {
  std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  MouseCall(m, ax, bx, cx, dx);
  MouseState s;
  s.left = (bx & 1) != 0 ? -1 : 0;
  s.right = (bx & 2) != 0 ? -1 : 0;
  // The driver counts two horizontal positions per pixel in this mode.
  s.x = static_cast<std::int16_t>(cx / 2);
  s.y = dx;
  return s;
}

}  // namespace editor
