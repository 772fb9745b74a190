// ZeroedBytes: a fixed block of memory that starts as all zero bytes. A large
// block is mapped straight from the system's zero pages: a page costs its
// first touch only, so memory the program never touches (most of the
// conventional memory in a batch run) costs nothing, and making the emulated
// PC does not wait for a megabyte to be cleared. (calloc would not do: the
// program keeps large blocks on the heap, main.cpp says why, and calloc
// clears the part of the heap's free end a new block starts in, a hundred KB
// or more of pages touched for nothing.) Small blocks, and every block in
// the browser and in the address sanitizer's build (which checks the bounds
// of what the heap gives), come from calloc.
#pragma once

#if !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

namespace platform {

class ZeroedBytes {
 public:
  explicit ZeroedBytes(std::size_t size) : size_(size) {
#if !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
    if (size >= kMappedBytes) {
      void* mapped =
          mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      bytes_ = static_cast<std::uint8_t*>(mapped);
      mapped_ = true;
      return;
    }
#endif
    bytes_ = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (!bytes_) throw std::bad_alloc();
  }
  ~ZeroedBytes() {
#if !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
    if (mapped_) {
      munmap(bytes_, size_);
      return;
    }
#endif
    std::free(bytes_);
  }
  ZeroedBytes(const ZeroedBytes&) = delete;
  ZeroedBytes& operator=(const ZeroedBytes&) = delete;

  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
  std::uint8_t* begin() { return bytes_; }
  std::uint8_t* end() { return bytes_ + size_; }
  const std::uint8_t* begin() const { return bytes_; }
  const std::uint8_t* end() const { return bytes_ + size_; }
  operator std::span<std::uint8_t>() { return {begin(), size_}; }
  operator std::span<const std::uint8_t>() const { return {begin(), size_}; }

 private:
  // From here on a block is mapped: below, calloc's clearing costs no more
  // than the pages the block has.
  static constexpr std::size_t kMappedBytes = 128 * 1024;

  std::uint8_t* bytes_ = nullptr;
  std::size_t size_;
  bool mapped_ = false;
};

}  // namespace platform
