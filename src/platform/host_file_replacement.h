// Replacing a host file without ever losing it: the new content goes into a
// temporary file beside the old one, reaches the disk, and is renamed over the
// old name in one step. The name holds the old file whole or the new one
// whole, whatever fails and wherever the program is stopped.
#pragma once

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts writing a new file for `path`. A symbolic link is followed to the
  // file it names, which is replaced; the link stays. False, with nothing
  // made, when the name is no ordinary file (a folder, FIFO, device, socket),
  // an ordinary file this user may not write, or the folder takes no new file.
  bool Begin(const std::filesystem::path& path);
  // The stream to write the new content to, while a replacement is under way.
  std::FILE* Stream() const { return stream_; }
  // Puts the new file in place of the old one; true when it is there, whole
  // and on disk. On false the old file is untouched and the temporary file
  // gone.
  bool Commit();
  // Drops the new content: the temporary file goes, the old file stays.
  void Abandon();

 private:
  void Finish();

  std::FILE* stream_ = nullptr;
  std::string tempPath_;
  std::filesystem::path target_;
  sigset_t savedMask_{};
  bool holdingSignals_ = false;
};

}  // namespace platform
