// Opening host files so that only ordinary files are ever read: a FIFO, a
// device, a socket or a folder under a DOS name counts as no file at all, and
// opening one never waits or wakes a device.
#pragma once

#include <filesystem>

namespace platform {

// An open descriptor (close-on-exec), or -1 and the reason as an errno value.
struct OrdinaryFile {
  int fd = -1;
  int error = 0;
};

// Opens `path`, following symbolic links, with O_RDONLY or O_PATH (size
// only) as `access`, when it names an ordinary file. Anything else reports
// ENOENT, as a missing file does.
OrdinaryFile OpenOrdinaryFile(const std::filesystem::path& path, int access);

// True when `path`, links followed, is an ordinary file.
bool IsOrdinaryFile(const std::filesystem::path& path);

// True when both names, links followed, reach the same file (the same device
// and inode), however they are spelt.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace platform
