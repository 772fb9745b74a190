// The steps of a safe replacement: follow the name to the file it stands for,
// make a temporary file in the same folder with the old file's permissions,
// write, flush it to the disk, rename it over the old name.
#include "platform/host_file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/end_signals.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;
// The temporary file is named after the file it replaces, "." and the name
// and six random characters, so that one left behind (only a power cut or a
// SIGKILL can do that) says what it was; a long name is cut so that the
// temporary name still fits the host's limit of 255 bytes.
constexpr std::size_t kMaxTempStem = 200;

// The file `path` stands for once symbolic links in its last part are
// followed: the name itself when it is no link, or the place a dangling link
// points to, where the new file is then made. Nothing on a loop of links or a
// link that cannot be read.
std::optional<fs::path> FollowLinks(fs::path path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::string text(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) >= text.size()) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    const fs::path next(text);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Why a name that is no ordinary file is refused.
const char* NotOrdinary(mode_t mode) {
  return S_ISDIR(mode) ? "a folder, not an ordinary file" : "not an ordinary file";
}

// The signals that end a program when someone asks it to (a closed terminal,
// Ctrl-C, Ctrl-\, kill). The program's entry point has them taken by the end
// watcher (end_signals.h), which removes the temporary file. Where there is no
// watcher (a test, a tool that has none) they are held in the writing thread
// while a replacement is under way, so the program ends the moment it is done,
// with the new file whole in place. Only what cannot be held (SIGKILL, a power
// cut) can stop a save halfway, and then the old file is still whole.
sigset_t HeldSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&set, sig);
  return set;
}

// The permission bits a new file gets, as any file the user makes: 0666 less
// the umask. Reading the umask means setting it; no other thread makes files
// while the program saves, so the moment it reads 0 harms nothing.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Moves the file's content to the disk. The rename is in the folder's entry:
// the folder is flushed too, so the new name survives a power cut. A folder
// that cannot be flushed changes nothing about the save, which is complete
// under its name already and cannot be taken back; so its result is not
// acted on.
void FlushFolder(const fs::path& folder, const FileReplacement::SyncCalls& calls) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (calls.sync(fd) != 0) {
    // See above: the file is in place either way.
  }
  close(fd);
}

}  // namespace

FileReplacement::SyncCalls FileReplacement::HostSyncCalls() {
  return {[](int fd) { return fsync(fd); },
          [](const char* from, const char* to) { return std::rename(from, to); }};
}

void FileReplacement::Fail(std::string_view reason) {
  if (!failed_) error_ = reason;
  failed_ = true;
}

void FileReplacement::FailWithErrno(int error) { Fail(std::strerror(error)); }

bool FileReplacement::BeginOutput(const fs::path& name) {
  if (name != "-") return Begin(name);
  Abandon();
  error_.clear();
  failed_ = false;
  name_ = "standard output";
  toStandardOutput_ = true;
  stream_ = stdout;
  return true;
}

bool FileReplacement::Begin(const fs::path& path) {
  Abandon();
  error_.clear();
  failed_ = false;
  name_ = path.string();
  // What the name reaches, as the system follows it: this also sees through
  // the links of /proc (/dev/stdout to a pipe or a terminal), which read as
  // names that lead nowhere and would otherwise seem a place for a new file.
  struct stat reached {};
  if (stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
    Fail(NotOrdinary(reached.st_mode));
    return false;
  }
  const std::optional<fs::path> target = FollowLinks(path);
  if (!target) {
    FailWithErrno(errno);
    return false;
  }
  struct stat old {};
  const bool replacing = lstat(target->c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) {
    FailWithErrno(errno);
    return false;
  }
  if (replacing) {
    if (!S_ISREG(old.st_mode)) {
      Fail(NotOrdinary(old.st_mode));
      return false;
    }
    // A file the user may not write is not replaced, although its folder
    // would let a rename do it: whoever made it read-only meant it to stay.
    if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) {
      FailWithErrno(errno);
      return false;
    }
  }

  const fs::path folder = target->parent_path();
  std::string tempName(1, '.');
  tempName.append(target->filename().string(), 0, kMaxTempStem).append(".XXXXXX");
  tempPath_ = (folder.empty() ? fs::path(".") : folder) / tempName;
  const sigset_t held = HeldSignals();
  holdingSignals_ = pthread_sigmask(SIG_BLOCK, &held, &savedMask_) == 0;
  int fd = -1;
  {
    const auto hold = EndSignals::Hold();
    fd = mkostemp(tempPath_.data(), O_CLOEXEC);
    if (fd >= 0) tempId_ = EndSignals::AddTemporary(tempPath_);
  }
  if (fd < 0) {
    FailWithErrno(errno);
    tempPath_.clear();
    Finish();
    return false;
  }

  mode_t mode = NewFileMode();
  if (replacing) {
    mode = old.st_mode & 07777;
    // The replacement keeps the old file's owner and group where this user
    // may give them (root may; others only a group they belong to). Where it
    // may not, the file becomes the saving user's, with the old permissions.
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
      if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither could be kept; the saving user's own group stays.
      }
    }
  }
  if (fchmod(fd, mode) != 0 || (stream_ = fdopen(fd, "wb")) == nullptr) {
    FailWithErrno(errno);
    close(fd);
    const std::string reason = error_;
    Abandon();
    error_ = reason;
    failed_ = true;
    return false;
  }
  target_ = *target;
  return true;
}

bool FileReplacement::Write(std::span<const std::uint8_t> bytes) {
  if (stream_ == nullptr) {
    Fail("nothing open to write");
    return false;
  }
  if (failed_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    FailWithErrno(errno);
    return false;
  }
  return true;
}

bool FileReplacement::Write(std::string_view text) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool FileReplacement::Commit() {
  if (stream_ == nullptr) {
    Fail("nothing open to write");
    return false;
  }
  if (toStandardOutput_) {
    // A stream: flushed and left open for whatever else the program says.
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) FailWithErrno(errno);
    std::clearerr(stream_);
    stream_ = nullptr;
    toStandardOutput_ = false;
    return !failed_;
  }
  // Every write, the flush, the sync and the close must succeed; a full disk
  // shows at any of them.
  if (!failed_ && (std::fflush(stream_) != 0 || std::ferror(stream_) != 0)) FailWithErrno(errno);
  if (!failed_ && calls_.sync(fileno(stream_)) != 0) FailWithErrno(errno);
  if (std::fclose(stream_) != 0) FailWithErrno(errno);
  stream_ = nullptr;
  if (!failed_) {
    const auto hold = EndSignals::Hold();
    if (calls_.rename(tempPath_.c_str(), target_.c_str()) == 0) {
      EndSignals::DropTemporary(tempId_);
      tempPath_.clear();
    } else {
      FailWithErrno(errno);
    }
  }
  if (!failed_) {
    FlushFolder(target_.parent_path(), calls_);
    Finish();
    return true;
  }
  const std::string reason = error_;
  Abandon();
  error_ = reason;
  failed_ = true;
  return false;
}

void FileReplacement::Abandon() {
  if (toStandardOutput_) {
    // What went out is gone; the rest is not sent.
    stream_ = nullptr;
    toStandardOutput_ = false;
  }
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  if (!tempPath_.empty()) {
    const auto hold = EndSignals::Hold();
    if (unlink(tempPath_.c_str()) != 0) {
      // A file this program just made in a folder it could write: removing it
      // fails only if someone else already did. The old file is untouched.
    }
    EndSignals::DropTemporary(tempId_);
  }
  tempPath_.clear();
  Finish();
}

void FileReplacement::Finish() {
  target_.clear();
  if (holdingSignals_) pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  holdingSignals_ = false;
}

}  // namespace platform
