// The DOS files of the page: the host file layer over the page's file system,
// telling the page about every change so it can keep the files across reloads
// and offer the last saved one for download.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/host_dos_files.h"

namespace frontend {

class SavedFiles final : public platform::DosFiles {
 public:
  explicit SavedFiles(platform::HostDosFiles& files) : files_(files) {}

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

 private:
  platform::HostDosFiles& files_;
  std::string writing_;  // host path of the file open for writing lines, if any
  bool writeFailed_ = false;
};

}  // namespace frontend
