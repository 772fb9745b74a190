// bsvtool's own files on the host: inputs read only from ordinary files and
// only as far as their format can reach, outputs through the program's one
// writer (a temporary beside the old file, renamed over it when whole).
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host_file_replacement.h"

namespace bsvtool {

// A name that is no ordinary file, or a writer that cannot make its file:
// the command line asked for something that cannot be done (status 2, where
// a file that is there but wrong gives 1).
struct NameError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An ordinary file opened for reading (a FIFO, device, socket or folder is
// refused without being opened); throws NameError.
int OpenInput(const std::filesystem::path& path);

// At most `limit` bytes of the file at `path`; throws NameError for a name
// that is no ordinary file, std::runtime_error for a read that fails.
std::vector<char> ReadAtMost(const std::filesystem::path& path, std::size_t limit);

// "NAME: reason" of a writer that failed: a NameError when it was `refused`
// at its Begin, else a std::runtime_error.
[[noreturn]] void ThrowFileError(const platform::FileReplacement& file, bool refused);

}  // namespace bsvtool
