// Reading a fuzz input piece by piece. Reads past the end give 0, so every
// input, however short, is a complete one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  bool Empty() const { return pos_ >= bytes_.size(); }
  std::uint8_t Byte() { return Empty() ? 0 : bytes_[pos_++]; }
  // Little-endian.
  std::uint16_t Word() {
    const std::uint8_t lo = Byte();
    return static_cast<std::uint16_t>(lo | (Byte() << 8));
  }
  // The next `count` bytes, fewer when the input ends first.
  std::span<const std::uint8_t> Take(std::size_t count) {
    const std::size_t n = count < bytes_.size() - pos_ ? count : bytes_.size() - pos_;
    const auto piece = bytes_.subspan(pos_, n);
    pos_ += n;
    return piece;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

inline std::string_view AsText(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace fuzz
