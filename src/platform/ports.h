// The I/O ports the program writes: the VGA DAC palette at 0x3C8 and 0x3C9.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
constexpr std::uint16_t kDacDataPort = 0x3C9;

class Ports {
 public:
  virtual ~Ports() = default;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace platform
