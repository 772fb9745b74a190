// Reading a small host text file whole (a camera path), with a bound, so that
// a file without end (/dev/zero) cannot fill the memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace frontend {

// The file's bytes; nothing, and why ("NAME: cannot read ..."), when it
// cannot be read or is longer than `maxBytes`. A FIFO is read to its end.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes,
                                        std::string& error);

}  // namespace frontend
