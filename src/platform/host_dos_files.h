// DOS files on the host: a host directory stands for the DOS current directory,
// names match without regard to case, text lines are written with CR LF, at
// most one file is open at a time, and only ordinary files are ever opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/host_file_replacement.h"

namespace platform {

// The first character of `name` that no DOS name may hold (a control
// character, a wildcard, a quote, redirection or the drive separator), or
// nothing when every character may stand in one.
std::optional<char> RefusedDosNameCharacter(std::string_view name);

class HostDosFiles final : public DosFiles {
 public:
  // `currentDir` is the DOS current directory. `dataDir` is where the fixed
  // images and the shipped textures live: a plain name that is not found in
  // the current directory is looked for there when opened for reading bytes.
  HostDosFiles(std::filesystem::path currentDir, std::filesystem::path dataDir);
  ~HostDosFiles() override;
  HostDosFiles(const HostDosFiles&) = delete;
  HostDosFiles& operator=(const HostDosFiles&) = delete;

  bool OpenForBytes(std::string_view name) override;
  std::uint32_t FileSize() override;
  void DeleteFile(std::string_view name) override;
  bool OpenForReading(std::string_view name) override;
  std::string ReadLine() override;
  bool AtEnd() override;
  // The length in the file of the line ReadLine last gave, which keeps only
  // the start of a very long one.
  std::size_t LastLineLength() const { return lastLineLength_; }
  bool OpenForWriting(std::string_view name) override;
  bool WriteLine(std::string_view text) override;
  void OpenForReadingBytes(std::string_view name) override;
  std::size_t ReadBytes(std::span<std::uint8_t> dest) override;
  bool CloseFile() override;

  // The host path a DOS name stands for in the current directory (each part
  // matched without regard to case; parts that match nothing kept as given),
  // or nothing for a name that is not a valid DOS name.
  std::optional<std::filesystem::path> HostPath(std::string_view name) const;
  // Whether OpenForReadingBytes would find a file of that name (in the current
  // directory, or for a plain name in the data folder).
  bool CanReadBytes(std::string_view name) const;

 private:
  enum class Mode { kNone, kBytes, kReadLines, kWriteLines, kReadBytes };

  int OpenStream(const std::filesystem::path& path, Mode mode);
  // The file OpenForReadingBytes opens for `name`, which may not exist.
  std::optional<std::filesystem::path> ReadBytesPath(std::string_view name) const;
  void Drop();

  std::filesystem::path currentDir_;
  std::filesystem::path dataDir_;
  // The open file: a descriptor, with a stream over it for reading, or the
  // stream of a save under way (which owns its own descriptor).
  int fd_ = -1;
  std::FILE* file_ = nullptr;
  Mode mode_ = Mode::kNone;
  std::size_t lastLineLength_ = 0;
  FileReplacement replacement_;
};

}  // namespace platform
