// Opening inputs and reporting outputs for bsvtool.
#include "host_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host_ordinary_file.h"

namespace bsvtool {

int OpenInput(const std::filesystem::path& path) {
  const platform::OrdinaryFile opened = platform::OpenOrdinaryFile(path, O_RDONLY);
  if (opened.fd >= 0) return opened.fd;
  // A name that is there but no ordinary file reports as missing from the
  // opener; say which it is.
  std::error_code ec;
  if (opened.error == ENOENT && std::filesystem::exists(path, ec)) {
    throw NameError(path.string() + ": not an ordinary file");
  }
  throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(opened.error));
}

std::vector<char> ReadAtMost(const std::filesystem::path& path, std::size_t limit) {
  const int fd = OpenInput(path);
  std::vector<char> bytes(limit);
  std::size_t have = 0;
  while (have < limit) {
    const ssize_t n = read(fd, bytes.data() + have, limit - have);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      throw std::runtime_error(path.string() + ": " + std::strerror(error));
    }
    have += static_cast<std::size_t>(n);
  }
  close(fd);
  bytes.resize(have);
  return bytes;
}

void ThrowFileError(const platform::FileReplacement& file, bool refused) {
  const std::string message = file.Name() + ": " + file.Error();
  if (refused) throw NameError(message);
  throw std::runtime_error(message);
}

}  // namespace bsvtool
