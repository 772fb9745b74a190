// The resident mouse driver of the emulated PC, interrupt 0x33: function 0
// (reset) and function 3 (buttons and position). The horizontal range is
// 0..639, two positions per pixel of the 320x200 mode; the vertical 0..199.
#include <algorithm>

#include "platform/emulated_pc.h"

namespace platform {

void EmulatedPc::SetMouseDriverPosition(int x, int y) {
  mouseX_ = std::clamp(x, 0, kMouseMaxX);
  mouseY_ = std::clamp(y, 0, kMouseMaxY);
}

void EmulatedPc::SetMouseButtons(bool left, bool right) {
  leftHeld_ = left;
  rightHeld_ = right;
}

void EmulatedPc::Interrupt33(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx,
                             std::uint16_t& dx) {
  // With no driver the interrupt returns at once and changes nothing.
  if (!mouseInstalled_) return;
  switch (ax) {
    case 0:
      // Reset: installed, two buttons; the pointer goes to the screen centre,
      // as the driver does on reset.
      ax = 0xFFFF;
      bx = 2;
      mouseX_ = (kMouseMaxX + 1) / 2;
      mouseY_ = (kMouseMaxY + 1) / 2;
      return;
    case 3: {
      const bool left = leftHeld_ || pendingClick_;
      pendingClick_ = false;
      bx = static_cast<std::uint16_t>((left ? 1 : 0) | (rightHeld_ ? 2 : 0));
      cx = static_cast<std::uint16_t>(mouseX_);
      dx = static_cast<std::uint16_t>(mouseY_);
      return;
    }
    default:
      return;
  }
}

}  // namespace platform
