// Opening only ordinary files: a look at the name before it is opened, an open
// that cannot wait, and a second look at what was opened.
#include "platform/host_ordinary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

OrdinaryFile Failed(int fd, int error) {
  if (fd >= 0) close(fd);
  return {-1, error};
}

}  // namespace

OrdinaryFile OpenOrdinaryFile(const std::filesystem::path& path, int access) {
  // Looked at first, so that a device or a FIFO is never opened at all:
  // opening some devices does something, and opening a FIFO waits for the
  // other end.
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) return Failed(-1, errno);
  if (!S_ISREG(before.st_mode)) return Failed(-1, ENOENT);

  // Opened without waiting and looked at again on the descriptor, because the
  // name may have been swapped for something else in between.
  const bool sizeOnly = access == O_PATH;
  const int flags = sizeOnly ? O_PATH | O_CLOEXEC : access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Failed(-1, errno);
  struct stat opened {};
  if (fstat(fd, &opened) != 0) return Failed(fd, errno);
  if (!S_ISREG(opened.st_mode)) return Failed(fd, ENOENT);

  // Reads of an ordinary file never wait anyway; the flag goes so that the
  // descriptor behaves as any other.
  if (!sizeOnly) {
    const int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return Failed(fd, errno);
  }
  return {fd, 0};
}

bool IsOrdinaryFile(const std::filesystem::path& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace platform
