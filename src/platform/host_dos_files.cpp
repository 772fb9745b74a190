// DOS files on the host file system. A DOS name is a path relative to the DOS
// current directory (or from the root when it starts with a separator); `\` and
// `/` both separate its parts. Names are only ever opened: nothing in them is
// expanded, globbed or handed to a shell. Names are taken as typed, as on the
// PC: "..", a path from the root and symbolic links go where they point. What
// a name reaches is only ever an ordinary file: a folder, FIFO, device or
// socket is never read, written or deleted, and counts as no file.
#include "platform/host_dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/escaped_text.h"
#include "platform/host_ordinary_file.h"
#include "platform/program_end.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool IsValidDosName(std::string_view name) {
  return !name.empty() && !RefusedDosNameCharacter(name);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool IsDirectory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// The name itself is an ordinary file: not a link, whatever it points to.
bool IsOrdinaryEntry(const fs::path& p) {
  struct stat st {};
  return lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of `dir` whose name equals `part` without regard to case. When the
// host holds several (FILE.BSV and file.bsv), the first in byte order is taken
// so that the choice never depends on the order the directory lists them.
std::optional<fs::path> FindIgnoringCase(const fs::path& dir, std::string_view part) {
  std::optional<std::string> best;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string entry = it->path().filename().string();
    if (EqualsIgnoringCase(entry, part) && (!best || entry < *best)) best = std::move(entry);
  }
  if (!best) return std::nullopt;
  return dir / *best;
}

// Resolves `name` part by part below `base`. A part that exists as written is
// taken as written; otherwise a case-insensitive match is looked for; a part
// that matches nothing is kept as given, so that a new file gets the name the
// user typed.
std::optional<fs::path> Resolve(const fs::path& base, std::string_view name) {
  if (!IsValidDosName(name)) return std::nullopt;
  std::string text(name);
  std::replace(text.begin(), text.end(), '\\', '/');
  fs::path current = text.front() == '/' ? fs::path("/") : base;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t stop = text.find('/', start);
    if (stop == std::string::npos) stop = text.size();
    const std::string_view part(text.data() + start, stop - start);
    start = stop + 1;
    if (part.empty()) continue;
    fs::path next = current / fs::path(std::string(part));
    if (part != "." && part != ".." && !Exists(next)) {
      if (auto found = FindIgnoringCase(current, part)) next = std::move(*found);
    }
    current = std::move(next);
  }
  return current;
}

bool HasDirectoryPart(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos;
}

[[noreturn]] void FatalFileError(std::string_view message, std::string_view name,
                                 std::string_view lookedIn = {}) {
  // The file layer's own message, then the host's word on where it looked.
  std::cerr << message << ": " << EscapedText(name) << '\n';
  if (!lookedIn.empty()) std::cerr << "retroray: looked in: " << EscapedText(lookedIn) << '\n';
  throw ProgramEnd{1};
}

// A folder for a message: absolute where the working folder is known, as it
// stands where it is not (deleted under the running program).
std::string Absolute(const fs::path& folder) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  return (ec ? folder : absolute).lexically_normal().string();
}

// A line longer than this keeps only its first characters (the rest of the
// line is still consumed): no text the program holds is longer, and a file
// without line ends must not make one read take all memory.
constexpr std::size_t kMaxLineLength = 32767;

}  // namespace

// The characters DOS refuses in a name that also mean something on the host:
// wildcards, redirection, quotes and the drive separator. There are no drives
// here, so "A:NAME" is refused rather than guessed at.
std::optional<char> RefusedDosNameCharacter(std::string_view name) {
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return c;
    if (std::string_view("*?\"<>|:").find(c) != std::string_view::npos) return c;
  }
  return std::nullopt;
}

HostDosFiles::HostDosFiles(fs::path currentDir, fs::path dataDir)
    : currentDir_(std::move(currentDir)), dataDir_(std::move(dataDir)) {}

// A save still open here was never finished: it is dropped, the old file kept.
HostDosFiles::~HostDosFiles() { Drop(); }

std::optional<fs::path> HostDosFiles::HostPath(std::string_view name) const {
  return Resolve(currentDir_, name);
}

// Opening a file closes the one before. A save that was never closed is
// dropped rather than put in place: its lines may be incomplete.
void HostDosFiles::Drop() {
  if (mode_ == Mode::kWriteLines) {
    replacement_.Abandon();
    file_ = nullptr;
    mode_ = Mode::kNone;
  }
  CloseFile();
}

// 0 when the file is open, else the reason as an errno value.
int HostDosFiles::OpenStream(const fs::path& path, Mode mode) {
  Drop();
  const OrdinaryFile opened = OpenOrdinaryFile(path, O_RDONLY);
  if (opened.fd < 0) return opened.error;
  file_ = fdopen(opened.fd, "rb");
  if (file_ == nullptr) {
    const int error = errno;
    close(opened.fd);
    return error;
  }
  fd_ = opened.fd;
  mode_ = mode;
  return 0;
}

// Only looks: a missing file is not created (the callers take it as no file),
// so a load or save that goes no further leaves no file behind. A file that
// cannot be read still has its size told, so that a save asks before it
// replaces a write-only file with content.
bool HostDosFiles::OpenForBytes(std::string_view name) {
  Drop();
  const auto path = HostPath(name);
  if (!path) return false;
  if (OpenStream(*path, Mode::kBytes) == 0) return true;
  const OrdinaryFile sizeOnly = OpenOrdinaryFile(*path, O_PATH);
  if (sizeOnly.fd < 0) return false;
  fd_ = sizeOnly.fd;
  mode_ = Mode::kBytes;
  return true;
}

std::uint32_t HostDosFiles::FileSize() {
  struct stat st {};
  if (fd_ < 0 || mode_ == Mode::kWriteLines || fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  // The DOS length field is 32 bits; a larger host file reports the largest length.
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  const auto size = static_cast<std::uintmax_t>(st.st_size);
  return size > kMax ? kMax : static_cast<std::uint32_t>(size);
}

// Only an ordinary file is deleted. A symbolic link is left alone, and so is
// the file it points to: the empty file a load deletes is one in the folder
// named, never one reached through a link.
void HostDosFiles::DeleteFile(std::string_view name) {
  const auto path = HostPath(name);
  if (!path || !IsOrdinaryEntry(*path)) return;
  if (unlink(path->c_str()) != 0) {
    // Already gone is what was asked for; a file the folder will not let go
    // of stays, as the load that asked goes on without it either way.
  }
}

bool HostDosFiles::OpenForReading(std::string_view name) {
  Drop();
  const auto path = HostPath(name);
  return path && OpenStream(*path, Mode::kReadLines) == 0;
}

// A line ends at CR LF, at LF alone or at CR alone, so files written by other
// systems read as the same lines. The stream is this object's alone, used by
// one thread at a time: its characters are read without taking its lock for
// each (which a program with threads otherwise does).
std::string HostDosFiles::ReadLine() {
  std::string line;
  lastLineLength_ = 0;
  if (file_ == nullptr || mode_ != Mode::kReadLines) return line;
  for (int c = getc_unlocked(file_); c != EOF; c = getc_unlocked(file_)) {
    if (c == '\n') break;
    if (c == '\r') {
      const int next = getc_unlocked(file_);
      if (next != '\n' && next != EOF) std::ungetc(next, file_);
      break;
    }
    ++lastLineLength_;
    if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(c));
  }
  return line;
}

bool HostDosFiles::AtEnd() {
  if (file_ == nullptr || mode_ != Mode::kReadLines) return true;
  const int c = getc_unlocked(file_);
  if (c == EOF) return true;
  std::ungetc(c, file_);
  return false;
}

// The lines go to a new file beside the old one, which CloseFile puts in its
// place; until then the old file is as it was.
bool HostDosFiles::OpenForWriting(std::string_view name) {
  Drop();
  const auto path = HostPath(name);
  if (!path || !replacement_.Begin(*path)) return false;
  file_ = replacement_.Stream();
  mode_ = Mode::kWriteLines;
  return true;
}

bool HostDosFiles::WriteLine(std::string_view text) {
  if (file_ == nullptr || mode_ != Mode::kWriteLines) return false;
  return std::fwrite(text.data(), 1, text.size(), file_) == text.size() &&
         std::fwrite("\r\n", 1, 2, file_) == 2;
}

std::optional<fs::path> HostDosFiles::ReadBytesPath(std::string_view name) const {
  auto path = HostPath(name);
  if (!path) return std::nullopt;
  // The fixed images and the shipped textures come with the program. A name
  // that is no ordinary file here counts as not found, here and there.
  if (!IsOrdinaryFile(*path) && !HasDirectoryPart(name)) {
    if (auto shipped = Resolve(dataDir_, name); shipped && IsOrdinaryFile(*shipped)) path = shipped;
  }
  return path;
}

bool HostDosFiles::CanReadBytes(std::string_view name) const {
  const auto path = ReadBytesPath(name);
  return path && IsOrdinaryFile(*path);
}

void HostDosFiles::OpenForReadingBytes(std::string_view name) {
  Drop();
  const auto path = ReadBytesPath(name);
  if (!path) FatalFileError("Bad file name", name);
  const int error = OpenStream(*path, Mode::kReadBytes);
  if (error == ENOENT || error == ENOTDIR) {
    // The message stays as the program has always given it; the folders it
    // was looked for in follow on a line of their own.
    std::string where = Absolute(currentDir_);
    if (!HasDirectoryPart(name)) where += ", " + Absolute(dataDir_);
    FatalFileError(IsDirectory(path->parent_path()) ? "File not found" : "Path not found", name,
                   where);
  }
  if (error != 0) FatalFileError("Access denied", name);
}

std::size_t HostDosFiles::ReadBytes(std::span<std::uint8_t> dest) {
  if (file_ == nullptr || (mode_ != Mode::kReadBytes && mode_ != Mode::kBytes)) return 0;
  return std::fread(dest.data(), 1, dest.size(), file_);
}

bool HostDosFiles::CloseFile() {
  bool done = true;
  if (mode_ == Mode::kWriteLines) {
    done = replacement_.Commit();
  } else if (file_ != nullptr) {
    std::fclose(file_);
  } else if (fd_ >= 0) {
    close(fd_);
  }
  file_ = nullptr;
  fd_ = -1;
  mode_ = Mode::kNone;
  return done;
}

}  // namespace platform
