// PacketArray: one value for each ray of a packet, in storage that starts
// undetermined. The packet's steps keep a dozen such arrays of vectors, hits
// and surfaces, whose types start their members at zero; every element a
// step reads has been written before, and zeroing every array at every call
// came to a tenth of the packet loop's time.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

#include "tracer/packet_hit.h"

namespace tracer {

template <class T>
class PacketArray {
  // Values that are copied as bytes and need no clean-up, so that storage
  // of bytes may hold them (it makes them as they are written).
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Used as the plain array it stands for.
  operator T*() { return std::launder(reinterpret_cast<T*>(bytes_)); }
  operator const T*() const { return std::launder(reinterpret_cast<const T*>(bytes_)); }

 private:
  alignas(T) std::byte bytes_[sizeof(T) * kMaxPacket];
};

}  // namespace tracer
