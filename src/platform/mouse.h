// The resident mouse driver, software interrupt 0x33.
#pragma once

#include <cstdint>

namespace platform {

class MouseDriver {
 public:
  virtual ~MouseDriver() = default;
  // Function 0 (reset: ax = 0xFFFF when installed, bx = buttons) and function 3
  // (status: bx bit 0 left, bit 1 right; cx 0..639; dx 0..199). Registers in
  // and out, as the driver leaves them.
  virtual void Interrupt33(std::uint16_t& ax, std::uint16_t& bx, std::uint16_t& cx,
                           std::uint16_t& dx) = 0;
};

}  // namespace platform
