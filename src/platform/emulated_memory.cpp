// The conventional memory of the emulated PC and DOS's allocation of it:
// first fit over the free area, blocks kept in segment order.
#include "platform/emulated_pc.h"

namespace platform {
namespace {

constexpr std::uint32_t kLastSegment = EmulatedPc::kConventionalBytes / 16;  // one past the end

// The 20-bit address of segment:offset, as the 8086 forms it.
constexpr std::uint32_t Address(std::uint16_t segment, std::uint16_t offset) {
  return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;
}

}  // namespace

std::uint16_t EmulatedPc::AllocateMemory(std::uint16_t paragraphs) {
  if (paragraphs == 0) return 0;
  std::uint32_t start = kFirstFreeSegment;
  auto next = memoryBlocks_.begin();
  for (;; ++next) {
    const std::uint32_t end = next == memoryBlocks_.end() ? kLastSegment : next->segment;
    if (end >= start && end - start >= paragraphs) break;
    if (next == memoryBlocks_.end()) return 0;
    start = std::uint32_t{next->segment} + next->paragraphs;
  }
  const auto segment = static_cast<std::uint16_t>(start);
  memoryBlocks_.insert(next, MemoryBlock{segment, paragraphs});
  return segment;
}

void EmulatedPc::FreeMemory(std::uint16_t segment) {
  std::erase_if(memoryBlocks_, [segment](const MemoryBlock& b) { return b.segment == segment; });
}

std::uint8_t EmulatedPc::ReadMemory(std::uint16_t segment, std::uint16_t offset) const {
  const std::uint32_t address = Address(segment, offset);
  return address < kConventionalBytes ? memory_[address] : 0;
}

void EmulatedPc::WriteMemory(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  const std::uint32_t address = Address(segment, offset);
  if (address < kConventionalBytes) memory_[address] = value;
}

void EmulatedPc::WriteWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  WriteMemory(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
  WriteMemory(segment, static_cast<std::uint16_t>(offset + 1),
              static_cast<std::uint8_t>(value >> 8));
}

}  // namespace platform
