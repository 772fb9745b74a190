// The one writer of every file the program makes (saves, screenshots,
// exports, the image tool's outputs): the new content goes into a temporary
// file beside the old one, every write checked, reaches the disk, and is
// renamed over the old name in one step. The name holds the old file whole or
// the new one whole, whatever fails, wherever the program is stopped and
// however many writers race for it (the last rename wins). Only ordinary
// files are ever replaced: a folder, FIFO, device or socket is refused before
// anything is opened. Standard output ("-" for a host option's file) is the
// one exception: written as a stream, as it comes.
#pragma once

#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

class FileReplacement {
 public:
  // The host calls that make a finished file durable, in the order they are
  // made: the file's data to the disk, the rename, the folder to the disk.
  // Apart so that a test can watch (or slow) them.
  struct SyncCalls {
    std::function<int(int fd)> sync;
    std::function<int(const char* from, const char* to)> rename;
  };
  static SyncCalls HostSyncCalls();

  FileReplacement() : calls_(HostSyncCalls()) {}
  explicit FileReplacement(SyncCalls calls) : calls_(std::move(calls)) {}
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts writing a new file for `path`. A symbolic link is followed to the
  // file it names, which is replaced; the link stays. False, with nothing
  // made and the reason in Error(), when the name is no ordinary file (a
  // folder, FIFO, device, socket, a loop of links), an ordinary file this
  // user may not write, or the folder takes no new file.
  bool Begin(const std::filesystem::path& path);
  // The same for a file named on the host's command line, where "-" is
  // standard output, written as a stream.
  bool BeginOutput(const std::filesystem::path& name);
  // The name for messages: the path as given, or "standard output".
  const std::string& Name() const { return name_; }

  // Appends bytes; false (the reason in Error()) once any write has failed.
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view text);
  // The stream the writes go to, while a replacement is under way.
  std::FILE* Stream() const { return stream_; }

  // Puts the new file in place of the old one; true when it is there, whole
  // and on disk. On false the old file is untouched, the temporary file gone
  // and the reason in Error(). For standard output: everything flushed.
  bool Commit();
  // Drops the new content: the temporary file goes, the old file stays.
  void Abandon();

  // Why the last Begin, Write or Commit failed ("not an ordinary file", "No
  // space left on device", "Broken pipe").
  const std::string& Error() const { return error_; }

 private:
  void Fail(std::string_view reason);
  void FailWithErrno(int error);
  void Finish();

  SyncCalls calls_;
  std::FILE* stream_ = nullptr;
  bool toStandardOutput_ = false;
  bool failed_ = false;
  std::string name_;
  std::string error_;
  std::string tempPath_;
  int tempId_ = 0;  // its entry in the temporaries an ending program removes
  std::filesystem::path target_;
  sigset_t savedMask_{};
  bool holdingSignals_ = false;
};

}  // namespace platform
