// ZeroedBytes: a fixed block of memory that starts as all zero bytes. It comes
// from calloc, which takes a large block straight from the system's zero
// pages: a page costs its first touch only, so memory the program never
// touches (most of the conventional memory in a batch run) costs nothing, and
// making the emulated PC does not wait for a megabyte to be cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>

namespace platform {

class ZeroedBytes {
 public:
  explicit ZeroedBytes(std::size_t size)
      : bytes_(static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1))), size_(size) {
    if (!bytes_) throw std::bad_alloc();
  }

  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
  std::uint8_t* begin() { return bytes_.get(); }
  std::uint8_t* end() { return bytes_.get() + size_; }
  const std::uint8_t* begin() const { return bytes_.get(); }
  const std::uint8_t* end() const { return bytes_.get() + size_; }
  operator std::span<std::uint8_t>() { return {begin(), size_}; }
  operator std::span<const std::uint8_t>() const { return {begin(), size_}; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], Free> bytes_;
  std::size_t size_;
};

}  // namespace platform
