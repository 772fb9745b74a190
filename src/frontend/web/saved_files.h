// The DOS files of the page: the host file layer over the page's file system,
// telling the page about every change so it can keep the files across reloads
// and offer the last saved one for download.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/host_dos_files.h"

namespace frontend {

class SavedFiles final : public platform::DosFiles {
 public:
  // `folder` is the files' DOS current directory, the one the page keeps.
  SavedFiles(platform::HostDosFiles& files, std::filesystem::path folder)
      : files_(files), folder_(std::move(folder)) {}

  bool OpenForBytes(std::string_view name) override;
  std::uint32_t FileSize() override { return files_.FileSize(); }
  void DeleteFile(std::string_view name) override;
  bool OpenForReading(std::string_view name) override;
  std::string ReadLine() override { return files_.ReadLine(); }
  bool AtEnd() override { return files_.AtEnd(); }
  bool OpenForWriting(std::string_view name) override;
  bool WriteLine(std::string_view text) override;
  void OpenForReadingBytes(std::string_view name) override;
  std::size_t ReadBytes(std::span<std::uint8_t> dest) override { return files_.ReadBytes(dest); }
  bool CloseFile() override;

  // Called when a scene file has been read to its close, or saved whole: the
  // text the editor holds then is the one the folder holds.
  std::function<void()> sceneFileDone;

 private:
  platform::HostDosFiles& files_;
  std::filesystem::path folder_;
  std::string writing_;  // host path of the file open for writing lines, if any
  bool writeFailed_ = false;
  bool readingLines_ = false;
};

}  // namespace frontend
