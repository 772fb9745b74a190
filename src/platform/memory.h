// The PC's conventional memory as the program reaches it: blocks allocated and
// released through DOS, addressed by segment and offset, for the buffers the
// program hands to the BIOS in es:di.
#pragma once

#include <cstdint>

namespace platform {

class Memory {
 public:
  virtual ~Memory() = default;
  // DOS allocate memory: a block of `paragraphs` 16-byte paragraphs starting
  // at offset 0 of the returned segment; 0 when no free block is that large.
  virtual std::uint16_t AllocateMemory(std::uint16_t paragraphs) = 0;
  // DOS free memory: releases the block at `segment` (its bytes stay as they
  // were); a segment that starts no block is ignored.
  virtual void FreeMemory(std::uint16_t segment) = 0;
  // The byte at segment:offset. Outside the conventional memory reads give 0
  // and writes are dropped.
  virtual std::uint8_t ReadMemory(std::uint16_t segment, std::uint16_t offset) const = 0;
  virtual void WriteMemory(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) = 0;
};

}  // namespace platform
