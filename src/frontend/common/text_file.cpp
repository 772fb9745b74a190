// The bounded read of a whole text file.
#include "frontend/common/text_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frontend {

// Reads blocks of up to 64 KB until read returns 0, never asking for the size first, so a FIFO is
// bounded by the same running count as an ordinary file.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, std::size_t maxBytes,
                                        std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path.string() + ": cannot read the file: " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A folder opens like a file but cannot be read (EISDIR).
      error = path.string() + ": cannot read the file: " + std::strerror(errno);
      // Closed only after the message is built, since close may change errno.
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before the append, so text never outgrows the bound; exactly maxBytes still passes.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
      // The shift rounds down to whole MB: 1572864 bytes shows as 1.
      error = path.string() + ": longer than " + std::to_string(maxBytes >> 20) +
              " MB, more than any text file it should be";
      close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace frontend
