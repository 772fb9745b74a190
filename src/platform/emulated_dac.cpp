// DAC write cycle: port 0x3C8 takes the index, then three writes to 0x3C9 give
// red, green and blue (6 bits each; the upper two bits are ignored); after blue
// the index moves on by one, wrapping from 255 to 0.
#include "platform/emulated_pc.h"

namespace platform {

void EmulatedPc::Out(std::uint16_t port, std::uint8_t value) {
  if (recordPorts_) portWrites_.push_back({port, value});
  if (port == kDacWriteIndexPort) {
    dacIndex_ = value;
    dacComponent_ = 0;
    return;
  }
  if (port != kDacDataPort) return;  // no other port has anything behind it here
  DacColor& entry = dac_[dacIndex_];
  const std::uint8_t level = value & 0x3F;
  switch (dacComponent_) {
    case 0:
      entry.red = level;
      break;
    case 1:
      entry.green = level;
      break;
    default:
      entry.blue = level;
      break;
  }
  if (++dacComponent_ == 3) {
    dacComponent_ = 0;
    ++dacIndex_;  // std::uint8_t: wraps to 0 after 255
  }
}

}  // namespace platform
